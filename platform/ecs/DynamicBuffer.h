// Per-entity buffers. An element type T becomes a buffer component through BufferStorage<T>; it is
// enableable when T says so (static constexpr bool Enableable = true). T may give
// `static constexpr int InlineCapacity = n;` as a hint: storage for n elements is reserved when the
// buffer is added, and the buffer grows past it without limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/ecs/BufferPool.h"
#include "platform/ecs/ComponentType.h"

namespace platform::ecs {

namespace detail {
template <class T>
constexpr size_t InlineCapacityOf() {
    if constexpr (requires { T::InlineCapacity; }) return static_cast<size_t>(T::InlineCapacity);
    return 0;
}
}  // namespace detail

template <class T>
struct BufferStorage {
    static constexpr bool IsBufferStorage = true;
    static constexpr bool Enableable = detail::IsEnableable<T>();
    static constexpr bool Cleanup = detail::IsCleanup<T>();
    using Element = T;

    std::vector<T, BufferAllocator<T>> Items;

    BufferStorage() { Items.reserve(detail::InlineCapacityOf<T>()); }

    template <class F>
        requires HasEntityRefs<T>
    void VisitEntities(F&& f) {
        for (T& item : Items) item.VisitEntities(f);
    }
};

// Marks a buffer in a query's component list: Query<Buffer<T>> hands out DynamicBuffer<T>.
template <class T>
struct Buffer {
    using Element = T;
};

template <class T>
TypeId BufferTypeIdOf() {
    return TypeIdOf<BufferStorage<T>>();
}

// A view of one entity's buffer. Valid until the next structural change of the world.
template <class T>
class DynamicBuffer {
public:
    DynamicBuffer() = default;
    explicit DynamicBuffer(BufferStorage<T>* storage) : S_(storage) {}

    bool IsCreated() const { return S_ != nullptr; }
    int32_t Length() const { return static_cast<int32_t>(S_->Items.size()); }
    bool IsEmpty() const { return S_->Items.empty(); }
    T& operator[](int32_t i) { return S_->Items[static_cast<size_t>(i)]; }
    const T& operator[](int32_t i) const { return S_->Items[static_cast<size_t>(i)]; }
    int32_t Add(const T& value) {
        S_->Items.push_back(value);
        return Length() - 1;
    }
    void RemoveAt(int32_t i) { S_->Items.erase(S_->Items.begin() + i); }
    // The first n elements, in one move of the rest.
    void RemoveFront(int32_t n) { S_->Items.erase(S_->Items.begin(), S_->Items.begin() + n); }
    // Moves the last element into the hole; does not keep the order.
    void RemoveAtSwapBack(int32_t i) {
        S_->Items[static_cast<size_t>(i)] = std::move(S_->Items.back());
        S_->Items.pop_back();
    }
    void Insert(int32_t i, const T& value) { S_->Items.insert(S_->Items.begin() + i, value); }
    void Clear() { S_->Items.clear(); }
    void Reserve(int32_t n) { S_->Items.reserve(static_cast<size_t>(n)); }
    void ResizeUninitialized(int32_t n) { S_->Items.resize(static_cast<size_t>(n)); }
    std::span<T> AsSpan() { return {S_->Items.data(), S_->Items.size()}; }
    std::span<const T> AsSpan() const { return {S_->Items.data(), S_->Items.size()}; }
    T* begin() { return S_->Items.data(); }
    T* end() { return S_->Items.data() + S_->Items.size(); }
    const T* begin() const { return S_->Items.data(); }
    const T* end() const { return S_->Items.data() + S_->Items.size(); }

private:
    BufferStorage<T>* S_ = nullptr;
};

}  // namespace platform::ecs
