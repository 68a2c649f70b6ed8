// Immutable shared data held by reference: built once, then read from any thread without locks.
// A blob lives until Dispose() is called on one of its references; the owner that built it
// decides when (config rows and colliders live as long as the process).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace platform::ecs {

// One immutable value.
template <class T>
class BlobRef {
public:
    BlobRef() = default;
    static BlobRef Create(T value) { return BlobRef(new T(std::move(value))); }

    bool IsCreated() const { return P_ != nullptr; }
    const T& Value() const { return *P_; }
    const T* operator->() const { return P_; }
    // Ends the blob's life. Every other reference to it dangles afterwards.
    void Dispose() {
        delete P_;
        P_ = nullptr;
    }
    friend bool operator==(BlobRef a, BlobRef b) { return a.P_ == b.P_; }

private:
    explicit BlobRef(const T* p) : P_(p) {}
    const T* P_ = nullptr;
};

// An immutable array of fixed-layout rows.
template <class Row>
class BlobArray {
    static_assert(std::is_trivially_copyable_v<Row>, "blob rows have a fixed layout");

public:
    BlobArray() = default;

    bool IsCreated() const { return Rows_ != nullptr; }
    int32_t Length() const { return Length_; }
    const Row& operator[](int32_t i) const { return Rows_[i]; }
    std::span<const Row> AsSpan() const { return {Rows_, static_cast<size_t>(Length_)}; }
    const Row* begin() const { return Rows_; }
    const Row* end() const { return Rows_ + Length_; }
    void Dispose() {
        if (Rows_) ::operator delete(const_cast<Row*>(Rows_), std::align_val_t{alignof(Row)});
        Rows_ = nullptr;
        Length_ = 0;
    }

private:
    template <class R>
    friend class BlobArrayBuilder;
    BlobArray(const Row* rows, int32_t length) : Rows_(rows), Length_(length) {}
    const Row* Rows_ = nullptr;
    int32_t Length_ = 0;
};

// Lays rows out one after another; Create copies them into a new blob.
template <class Row>
class BlobArrayBuilder {
public:
    void Reserve(int32_t n) { Rows_.reserve(static_cast<size_t>(n)); }
    Row& Add(const Row& row) {
        Rows_.push_back(row);
        return Rows_.back();
    }
    Row& operator[](int32_t i) { return Rows_[static_cast<size_t>(i)]; }
    int32_t Length() const { return static_cast<int32_t>(Rows_.size()); }
    // Length zero rows make a created, empty array.
    BlobArray<Row> Create() const {
        const size_t bytes = std::max<size_t>(1, Rows_.size()) * sizeof(Row);
        auto* rows = static_cast<Row*>(::operator new(bytes, std::align_val_t{alignof(Row)}));
        if (!Rows_.empty()) std::memcpy(rows, Rows_.data(), Rows_.size() * sizeof(Row));
        return BlobArray<Row>(rows, static_cast<int32_t>(Rows_.size()));
    }

private:
    std::vector<Row> Rows_;
};

}  // namespace platform::ecs
