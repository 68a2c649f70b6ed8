// The two container kinds that the reflection layer tells apart from a plain array: a growable
// `List` (a distinct type, so a record can say "list" rather than "array") and an insertion-ordered
// `Dictionary`. Both are plain values: never null, empty when nothing was written.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace platform::reflect {

// A growable list. It is a std::vector in every way but its type, which is what tells the
// notation and the serializer that the field is a list and not an array.
template <typename T>
struct List : std::vector<T> {
    using std::vector<T>::vector;
    List() = default;
    explicit List(std::vector<T> items) : std::vector<T>(std::move(items)) {}
};

// A dictionary that keeps its entries in the order in which each key was first added.
// Lookups are linear: the dictionaries that tables and saves hold are a handful of entries.
template <typename K, typename V>
class Dictionary {
public:
    using key_type = K;
    using mapped_type = V;
    using Entry = std::pair<K, V>;
    using const_iterator = typename std::vector<Entry>::const_iterator;
    using iterator = typename std::vector<Entry>::iterator;

    Dictionary() = default;
    Dictionary(std::initializer_list<Entry> entries) {
        for (const auto& e : entries) Set(e.first, e.second);
    }

    const V* Find(const K& key) const {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
        return it == entries_.end() ? nullptr : &it->second;
    }
    V* Find(const K& key) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
        return it == entries_.end() ? nullptr : &it->second;
    }
    bool Contains(const K& key) const { return Find(key) != nullptr; }

    // Adds a new key at the end; false (and nothing changed) when the key is already present.
    bool Add(K key, V value) {
        if (Contains(key)) return false;
        entries_.emplace_back(std::move(key), std::move(value));
        return true;
    }
    // Adds or replaces; a replaced entry keeps its place.
    void Set(K key, V value) {
        if (V* existing = Find(key)) {
            *existing = std::move(value);
        } else {
            entries_.emplace_back(std::move(key), std::move(value));
        }
    }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }

    friend bool operator==(const Dictionary&, const Dictionary&) = default;

private:
    std::vector<Entry> entries_;
};

}  // namespace platform::reflect
