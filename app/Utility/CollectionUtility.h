// Small operations on arrays, lists, sets and dictionaries, public for the scripts. Arrays and lists
// are std::vector; an absent collection is a null pointer, so the operations whose result depends on
// absence take pointers. Inputs outside an operation's domain get a quiet answer: Random of an empty
// array is T's default, Swap outside the list does nothing, Resize to a negative length is empty.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/EngineRandom.h"

namespace app {

class CollectionUtility {
public:
    template <typename T>
    static void Swap(std::vector<T>& dest, int32_t left, int32_t right) {
        if (!InRange(dest, left) || !InRange(dest, right)) return;
        std::swap(dest[static_cast<size_t>(left)], dest[static_cast<size_t>(right)]);
    }

    template <typename T>
    static bool Contains(const std::vector<T>& array, const T& value) {
        return std::find(array.begin(), array.end(), value) != array.end();
    }

    // Any counted collection; true when absent or empty.
    template <typename C>
    static bool NullOrEmpty(const C* collection) {
        return collection == nullptr || collection->size() == 0;
    }

    // Both absent: true; one absent: false; else equal lengths and equal elements in index order.
    template <typename T>
    static bool ArrayEqual(const std::vector<T>* x, const std::vector<T>* y) {
        if (x == nullptr || y == nullptr) return x == y;
        if (x->size() != y->size()) return false;
        for (size_t i = 0; i < x->size(); ++i)
            if (!((*x)[i] == (*y)[i])) return false;
        return true;
    }

    // XOR of the element hashes: order does not matter and equal pairs cancel; 0 when absent or empty.
    template <typename T>
    static int32_t ArrayHash(const std::vector<T>* x) {
        if (x == nullptr) return 0;
        uint32_t hash = 0;
        for (const T& v : *x) hash ^= static_cast<uint32_t>(std::hash<T>{}(v));
        return static_cast<int32_t>(hash);
    }

    // A new dictionary of the same kind (default key comparison) holding every pair of src.
    template <typename Map>
    static Map Clone(const Map& src) {
        Map out;
        for (const auto& pair : src) out.insert(pair);
        return out;
    }

    // Empties dst, then adds every pair of src; returns dst. Copying a dictionary onto itself keeps it.
    template <typename Map>
    static Map& Copy(Map& dst, const Map& src) {
        if (&dst == &src) return dst;
        dst.clear();
        for (const auto& pair : src) dst.insert(pair);
        return dst;
    }

    // Adds to less what dst has and src lacks, then to more what src has and dst lacks; neither
    // output is emptied first.
    template <typename Set>
    static void Different(const Set& src, const Set& dst, Set& more, Set& less) {
        for (const auto& v : dst)
            if (src.find(v) == src.end()) less.insert(v);
        for (const auto& v : src)
            if (dst.find(v) == dst.end()) more.insert(v);
    }

    template <typename Set>
    static Set Except(const Set& first, const Set& second) {
        Set out;
        for (const auto& v : first)
            if (second.find(v) == second.end()) out.insert(v);
        return out;
    }

    // Adds every element of src (a collection or an array) to dest by dest's own rule, when both
    // are present. A collection inserted into itself adds each of its elements once.
    template <typename Dest, typename Src>
    static void Insert(Dest* dest, const Src* src) {
        if (dest == nullptr || src == nullptr) return;
        if (static_cast<const void*>(dest) == static_cast<const void*>(src)) {
            const Src snapshot = *src;
            for (const auto& v : snapshot) Add(*dest, v);
            return;
        }
        for (const auto& v : *src) Add(*dest, v);
    }

    // Removes one occurrence from dest of each element of src, when both are present.
    template <typename Dest, typename Src>
    static void Remove(Dest* dest, const Src* src) {
        if (dest == nullptr || src == nullptr) return;
        if (static_cast<const void*>(dest) == static_cast<const void*>(src)) {
            const Src snapshot = *src;
            for (const auto& v : snapshot) RemoveOne(*dest, v);
            return;
        }
        for (const auto& v : *src) RemoveOne(*dest, v);
    }

    // A new array of the elements of array, in order, that values does not hold; repeats are kept.
    template <typename T>
    static std::vector<T> Remove(const std::vector<T>& array, const std::vector<T>& values) {
        std::vector<T> out;
        for (const T& v : array)
            if (!Contains(values, v)) out.push_back(v);
        return out;
    }

    // The first min(length, size) elements of src, then T's default up to length.
    template <typename T>
    static std::vector<T> Resize(const std::vector<T>& src, int32_t length) {
        if (length <= 0) return {};
        std::vector<T> out(static_cast<size_t>(length));
        const size_t kept = std::min(out.size(), src.size());
        std::copy(src.begin(), src.begin() + static_cast<std::ptrdiff_t>(kept), out.begin());
        return out;
    }

    // An element picked by the engine's process-wide source (not a battle generator).
    template <typename T>
    static T Random(const std::vector<T>& array) {
        if (array.empty()) return T{};
        const int32_t count = static_cast<int32_t>(std::min<size_t>(array.size(), INT32_MAX));
        return array[static_cast<size_t>(platform::engine::EngineRandom::Range(0, count))];
    }

private:
    template <typename T>
    static bool InRange(const std::vector<T>& v, int32_t i) {
        return i >= 0 && static_cast<size_t>(i) < v.size();
    }

    template <typename C, typename V>
    static void Add(C& c, const V& v) {
        if constexpr (requires { c.push_back(v); }) {
            c.push_back(v);
        } else {
            c.insert(v);
        }
    }

    template <typename C, typename V>
    static void RemoveOne(C& c, const V& v) {
        if constexpr (requires { c.find(v); }) {
            auto it = c.find(v);
            if (it != c.end()) c.erase(it);
        } else {
            auto it = std::find(c.begin(), c.end(), v);
            if (it != c.end()) c.erase(it);
        }
    }
};

}  // namespace app
