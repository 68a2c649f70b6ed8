/*
 * Matches the buffs on each creature against the element table and requests the upgrades that are
 * due. Run resolves the table once and hands it to a Job shared by the parallel walk; Execute
 * handles one creature and asks CheckFeature about the attacker of each matching buff. Buff state
 * is only read, and changes leave through the keyed parallel writer.
 */
#include "battle/Creature/Creature_ElementBuff.h"

#include <vector>

#include "app/Game/EPlayerFeature.h"
#include "battle/Buff/BuffUpdateBuffer.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/BuffHelper.h"

namespace battle {

using app::EElement;
using app::EPlayerFeature;
using platform::ecs::DynamicBuffer;
using platform::ecs::Entity;

// Lives on Run's stack and is captured by reference, so the parallel walk has to be finished
// before Run returns.
struct Creature_ElementBuff::Job {
    Entity Global;
    const std::vector<ElementConfig>* Rows;
    const Creature_ElementBuff& S;
    platform::ecs::CommandBuffer::ParallelWriter Writer;

    // Fails only for a player-team attacker whose feature buffer exists and lacks the needed
    // value. A missing creature tag, a missing buffer or an ungated element passes.
    bool CheckFeature(Entity attacker, EElement element) const {
        const CreatureTag* tag = S.Creatures_.TryGet(attacker);
        if (!tag || tag->TeamId != ETeamId::Player) return true;
        const auto features = S.Features_.TryGet(Global);
        if (!features.IsCreated()) return true;
        EPlayerFeature needed{};
        switch (element) {
            case EElement::Fire: needed = EPlayerFeature::FireAdv; break;
            case EElement::Ice: needed = EPlayerFeature::IceAdv; break;
            case EElement::Lighting: needed = EPlayerFeature::LightingAdv; break;
            default: return true;
        }
        for (const PlayerFeatures& f : features)
            if (f.Value == static_cast<int32_t>(needed)) return true;
        return false;
    }

    void Execute(Entity c, int32_t key, DynamicBuffer<BuffEntities> buffs) {
        if (!Rows || S.Dead_.IsEnabled(c)) return;
        RuleWriter writer(Writer, key);
        for (const ElementConfig& row : *Rows) {
            // With a count of 0 even a buff without layers would meet the comparison below.
            if (row.NeedLayer < 1) continue;
            for (int32_t i = 0; i < buffs.Length(); ++i) {
                const Entity b = buffs[i].Value;
                const BuffProperties* basic = S.Buffs_.TryGet(b);
                // A buff that fails the gate does not end the search, so a later one with the same
                // id from another attacker can still decide the row.
                if (!basic || basic->BuffId != row.BuffId || !CheckFeature(basic->Attacker, row.Id)) continue;
                if (basic->Layer >= row.NeedLayer) {
                    if (row.CleanBasicBuff) writer.AppendEnabled(b, BuffUpdateBuffer{EBuffUpdate::Remove});
                    if (row.AdvBuffId >= 1)
                        BuffHelper::AppendCreateBuffData(Global, row.AdvBuffId, c, basic->Attacker, 0,
                                                         EBuffFrom::Element, static_cast<int32_t>(row.Id), writer);
                }
                // Leaves the search even when the layers fall short: with NeedLayer 3, a first
                // match of 2 layers and a second of 5, nothing is upgraded.
                break;
            }
        }
    }
};

void Creature_ElementBuff::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Masters_ = w.Query<platform::ecs::Buffer<BuffEntities>>();
    Features_ = w.LookupBuffer<PlayerFeatures>();
    Creatures_ = w.Lookup<CreatureTag>();
    Dead_ = w.Lookup<InDeadTag>();
    Cache_ = w.Lookup<CacheProperties>();
    Buffs_ = w.Lookup<BuffProperties>();
}

void Creature_ElementBuff::Run(GlobalAspect& global) {
    auto& w = GetWorld();
    // No config cache, or no element table in it: nothing upgrades.
    const CacheProperties* cache = Cache_.TryGet(w.GetSingletonEntity<CacheProperties>());
    const std::vector<ElementConfig>* rows = cache && cache->ElementConfig ? &cache->ElementConfig->ElementConfig
                                                                          : nullptr;
    Job job{global.Entity, rows, *this, Commands().AsParallelWriter()};
    Masters_.ParallelForEach(
        [&](Entity e, int32_t key, DynamicBuffer<BuffEntities> buffs) { job.Execute(e, key, buffs); });
}

}  // namespace battle
