// Weak references to scene objects and components. A scene object or component is destroyed at the
// end of the frame, but every reference to it fails from the moment it is destroyed; a reference
// kept across frames is the only safe way to hold one.
#pragma once

#include <cstdint>
#include <memory>

namespace platform::engine {

// Shared between an engine object and every reference to it; cleared when the object is destroyed.
// An object whose storage is used again (a pooled instance) keeps its token and starts the next
// generation, so references to its earlier life stay dead.
struct LifeToken {
    bool Alive = true;
    uint32_t Generation = 0;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target, std::shared_ptr<const LifeToken> life)
        : Target_(target), Life_(std::move(life)), Generation_(Life_ ? Life_->Generation : 0) {}
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Target_(other.Target_), Life_(other.Life_), Generation_(other.Generation_) {}

    // Null once the target is destroyed (or when it never was set).
    T* Get() const { return (Life_ && Life_->Alive && Life_->Generation == Generation_) ? Target_ : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Asks for what Get() reads and for the first `lines` cache lines of the target, reading
    // neither (harmless for a dead target): a loop over many references issues it a few rows
    // ahead of the row it works on.
    void Prefetch(int lines = 1) const {
        __builtin_prefetch(Life_.get());
        for (int i = 0; i < lines; ++i) __builtin_prefetch(reinterpret_cast<const char*>(Target_) + 64 * i);
    }
    // Two references are equal when they were made for the same target, alive or not.
    friend bool operator==(const Ref& a, const Ref& b) { return a.Target_ == b.Target_; }

private:
    template <typename U>
    friend class Ref;
    T* Target_ = nullptr;
    std::shared_ptr<const LifeToken> Life_;
    uint32_t Generation_ = 0;
};

}  // namespace platform::engine
