// The scripted drops of the fight input, one element per item: Index is the spawn ordinal of the
// boss or normal monster that will carry it (0 when added; the spawn set-up may reassign it).
#pragma once

#include <cstdint>

namespace battle {

struct BossDropItems {
    int32_t Value = 0;  // drop item id
    int32_t Index = 0;

    friend bool operator==(const BossDropItems&, const BossDropItems&) = default;
};

struct NormalDropItems {
    int32_t Value = 0;
    int32_t Index = 0;

    friend bool operator==(const NormalDropItems&, const NormalDropItems&) = default;
};

}  // namespace battle
