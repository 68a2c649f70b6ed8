/*
 * Adds waiting layers to each skill's counts, then turns each delivered cast into action entries
 * on the same skill and one AfterSkillCast trigger for its owner. The counts and the waiting
 * entries change in place, while new action entries and enable flags go through the parallel
 * writer. The config row decides which slots yield an entry, so it is looked up once per skill
 * before its casts are read.
 */
#include "battle/Skill/SkillOtherSystem.h"

#include "battle/Global/GlobalInitialized.h"
#include "battle/Skill/SkillActionSlots.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/SkillHelper.h"

namespace battle {

using platform::ecs::Buffer;
using platform::ecs::DynamicBuffer;
using platform::ecs::Entity;

void SkillOtherSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Layers_ = Query<Buffer<SkillLayerAddBuffer>, SkillProperties>();
    Ends_ = Query<Buffer<SkillEndBuffer>, const SkillProperties, const MasterCreature>();
    Cache_ = Lookup<CacheProperties>();
    Rules_ = RuleLookups(GetWorld());
}

void SkillOtherSystem::OnUpdate() {
    auto& world = GetWorld();
    auto writer = Commands().AsParallelWriter();

    // Any value, zero or negative too, is added as it is.
    Layers_.ParallelForEach(
        [&](Entity skill, int32_t key, DynamicBuffer<SkillLayerAddBuffer> adds, SkillProperties& p) {
            // Both counts rise by the same sum: waiting adds of 2 and -1 raise each of them by 1.
            for (const SkillLayerAddBuffer& add : adds) {
                p.CurrLayer += add.Value;
                p.AddedLayer += add.Value;
            }
            adds.Clear();
            writer.SetBufferEnabled<SkillLayerAddBuffer>(key, skill, false);
        });

    // Leaves before the cache singleton is asked for when no cast is waiting.
    if (Ends_.IsEmpty()) return;
    const Entity cache = world.GetSingletonEntity<CacheProperties>();
    Ends_.ParallelForEach([&](Entity skill, int32_t key, DynamicBuffer<SkillEndBuffer> ends, const SkillProperties& p,
                              const MasterCreature& master) {
        SkillConfig row;
        if (!CacheHelper::GetSkillConfig(p.Id, cache, Cache_, row)) {
            ends.Clear();  // without a row the casts have nothing to do
            return;
        }
        // A skill without its SkillTags gets no action entries, yet its casts are still used up
        // and still reported to the owner.
        const bool live = Rules_.SkillTags.HasComponent(skill);
        // Runs backwards so that RemoveAt shifts no unread entry: three casts are handled as 2, 1,
        // 0. The entry is copied first because its place in the buffer goes away.
        for (int32_t i = ends.Length() - 1; i >= 0; --i) {
            const SkillEndBuffer cast = ends[i];
            ends.RemoveAt(i);
            for (int32_t slot = 1; slot <= SkillActionSlots::Count; ++slot) {
                if (SkillActionSlots::Get(row, slot).Action == app::ESkillAction::None || !live) continue;
                SkillActionBuffer action;
                action.Idx = slot;
                action.StartPos = cast.StartPos;
                action.Pos = cast.Pos;
                action.Forward = cast.Forward;
                action.Entity = cast.Entity;
                action.AtkValue = cast.AtkValue;
                action.CastIndex = static_cast<float>(cast.CastIndex);
                writer.AppendToBuffer(key, skill, action);
                writer.SetBufferEnabled<SkillActionBuffer>(key, skill, true);
            }
            // Raised once per cast, not once per slot, and also when no slot is configured.
            SkillTriggerData done(app::ESkillTrigger::AfterSkillCast);
            done.Entity = cast.Entity;
            done.Pos = cast.Pos;
            done.IntValue1 = row.ClassId;
            done.IntValue2 = row.Id;
            SkillHelper::DoSkillTrigger(master.Value, done, RuleWriter(writer, key), Rules_);
        }
        writer.SetBufferEnabled<SkillEndBuffer>(key, skill, false);
    });
}

}  // namespace battle
