/*
 * Keeps the per-creature bit records that MayHave consults before a buff walk. Reset makes them
 * stale by moving the stamp on, without clearing them. The next query then runs Refresh, which
 * gathers the creature's summoner chain anew and signs the record with the current stamp and
 * entity version.
 */
#include "battle/rules/BuffTypePresence.h"

#include <algorithm>

#include "battle/rules/BuffHelper.h"
#include "battle/rules/RuleLookups.h"

namespace battle {

using platform::ecs::Entity;

void BuffTypePresence::Reset() {
    if (++Stamp_ != 0) return;
    // The stamp wrapped: no old record may pass for a fresh one.
    std::fill(Chains_.begin(), Chains_.end(), Chain{});
    // Stamp 0 stays reserved for records never gathered; if it were current, empty records would
    // pass as fresh.
    Stamp_ = 1;
}

void BuffTypePresence::Gather(Entity creature, const RuleLookups& l, Chain& out) const {
    // The same levels as the buff walk, so nothing it can visit is missed.
    Entity c = creature;
    for (int32_t depth = 0; depth < BuffHelper::MaxChainDepth; ++depth) {
        const CreatureProperties* props = l.Creatures.TryGet(c);
        if (!props) return;
        const auto list = l.BuffLists.TryGet(c);
        if (list.IsCreated()) {
            for (const BuffEntities& b : list) {
                const BuffTag* tag = l.Tags.TryGet(b.Value);
                if (!tag) continue;
                const auto t = static_cast<uint32_t>(tag->BuffType);
                if (t < 64u * kWords) {
                    // Type 70 sets bit 6 of word 1.
                    out.Bits[t / 64] |= uint64_t{1} << (t % 64);
                } else {
                    for (uint64_t& w : out.Bits) w = ~uint64_t{0};
                }
            }
        }
        if (!l.Creatures.HasComponent(props->SummonParent)) return;
        c = props->SummonParent;
    }
}

void BuffTypePresence::Refresh(Entity creature, const RuleLookups& l) {
    const auto i = static_cast<size_t>(creature.Index);
    if (i >= Chains_.size()) Chains_.resize(i + 1);
    Chain& c = Chains_[i];
    c = Chain{};
    Gather(creature, l, c);
    c.Stamp = Stamp_;
    c.Version = creature.Version;
}

}  // namespace battle
