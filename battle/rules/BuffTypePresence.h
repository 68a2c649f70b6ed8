// Which buff types a creature and the summoners above it carry, gathered once per creature and
// pass. A hit runs a couple of dozen buff sums over the attacker and the target, and most of them
// find nothing: with this record handed in through RuleLookups, a sum of a type the chain does not
// carry ends before it looks anything up. The record says "may have", never more: any buff on any
// level a walk could visit counts, whatever its filters. It holds while buffs stay as they were,
// so the owner resets it at the start of each pass (a pass changes buffs only through its command
// buffer). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/Game/BuffType.h"
#include "platform/ecs/Entity.h"

namespace battle {

struct RuleLookups;

class BuffTypePresence {
public:
    // Forgets every gathered chain.
    void Reset();
    // False only when no buff of `type` sits on the creature or on a summoner above it.
    bool MayHave(platform::ecs::Entity creature, app::BuffType type, const RuleLookups& l) {
        const auto t = static_cast<uint32_t>(type);
        if (creature.Index < 0 || t >= 64u * kWords) return true;
        const auto i = static_cast<size_t>(creature.Index);
        if (i >= Chains_.size() || Chains_[i].Stamp != Stamp_ || Chains_[i].Version != creature.Version)
            Refresh(creature, l);
        return (Chains_[i].Bits[t / 64] >> (t % 64)) & 1u;
    }

private:
    static constexpr int32_t kWords = 2;  // buff types 0..127; any other type marks every bit

    struct Chain {
        uint32_t Stamp = 0;
        int32_t Version = 0;
        uint64_t Bits[kWords] = {};
    };

    void Refresh(platform::ecs::Entity creature, const RuleLookups& l);
    void Gather(platform::ecs::Entity creature, const RuleLookups& l, Chain& out) const;

    std::vector<Chain> Chains_;  // by entity index; grows to the highest index seen, never shrinks
    uint32_t Stamp_ = 1;
};

}  // namespace battle
