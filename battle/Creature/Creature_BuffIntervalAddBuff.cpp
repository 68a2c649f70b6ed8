/*
 * Walks the buff lists of living creatures and runs the timer kept on each interval buff. Timers
 * change in place, while new buffs and removals are only recorded as requests, so the walk itself
 * changes no list's length.
 */
#include "battle/Creature/Creature_BuffIntervalAddBuff.h"

#include "battle/Buff/BuffUpdateBuffer.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/BuffHelper.h"

namespace battle {

using platform::ecs::DynamicBuffer;
using platform::ecs::Entity;

void Creature_BuffIntervalAddBuff::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Masters_ = w.Query<const CreatureProperties, platform::ecs::Buffer<BuffEntities>>();
    Rules_ = RuleLookups(w);
    Dead_ = w.Lookup<InDeadTag>();
    Intervals_ = w.Lookup<BuffIntervalAddBuff>();
}

void Creature_BuffIntervalAddBuff::Run(GlobalAspect& global) {
    const float dt = DeltaTime();
    platform::ecs::CommandBuffer& cmd = Commands();
    Masters_.ForEach([&](Entity c, const CreatureProperties&, DynamicBuffer<BuffEntities> buffs) {
        if (Dead_.IsEnabled(c)) return;
        for (int32_t i = 0; i < buffs.Length(); ++i) {
            const Entity b = buffs[i].Value;
            const BuffTag* tag = Rules_.Tags.TryGet(b);
            BuffIntervalAddBuff* interval = Intervals_.TryGet(b);
            if (!tag || !interval || !Intervals_.IsEnabled(b)) continue;
            // Tested before the countdown, so a buff whose attacker has lost its creature record
            // asks for nothing more; its entry stays listed until Creature_ChildrenSync finds its
            // BuffProperties gone.
            if (!Rules_.Creatures.HasComponent(interval->Attacker)) {
                cmd.AppendToBuffer(b, BuffUpdateBuffer{EBuffUpdate::Remove});
                cmd.SetBufferEnabled<BuffUpdateBuffer>(b, true);
                continue;
            }
            const float t = interval->Timer - dt;
            if (t <= 0) {
                // With Timer 0.1, dt 0.15 and Interval 1, t is -0.05 and the timer restarts at 1,
                // not 0.95.
                interval->Timer = interval->Interval;
                BuffHelper::AppendCreateBuffData(global.Entity, interval->AddBuffId, c, interval->Attacker, 0,
                                                 EBuffFrom::Buff, tag->BuffId, RuleWriter(cmd));
            } else {
                interval->Timer = t;
            }
        }
    });
}

}  // namespace battle
