// A caller-owned list of ids that a rule fills: inline room for the usual case, so a rule call
// allocates nothing; longer lists spill to the heap rather than lose entries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace battle {

class IdList {
public:
    static constexpr size_t InlineCapacity = 32;

    void Add(int32_t id) {
        if (Count_ < InlineCapacity) Inline_[Count_] = id;
        else Spill_.push_back(id);
        ++Count_;
    }
    int32_t operator[](size_t i) const { return i < InlineCapacity ? Inline_[i] : Spill_[i - InlineCapacity]; }
    size_t Length() const { return Count_; }
    bool IsEmpty() const { return Count_ == 0; }
    void Clear() {
        Count_ = 0;
        Spill_.clear();
    }

private:
    std::array<int32_t, InlineCapacity> Inline_{};
    std::vector<int32_t> Spill_;
    size_t Count_ = 0;
};

}  // namespace battle
