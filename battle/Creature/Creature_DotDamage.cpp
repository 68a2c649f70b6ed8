/*
 * Advances the damage timers of the buffs on each living creature and turns a due timer into one
 * DamageBuffer entry, which Creature_OnHit consumes. Timers are written straight into the buff
 * component, while hits and removal requests go through the command buffer, so the buffers being
 * walked do not change during the walk.
 */
#include "battle/Creature/Creature_DotDamage.h"

#include <algorithm>

#include "battle/Buff/BuffUpdateBuffer.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/BuffHelper.h"

namespace battle {

using app::BuffType;
using platform::ecs::DynamicBuffer;
using platform::ecs::Entity;
using platform::ecs::EntityTransform;

void Creature_DotDamage::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Masters_ = w.Query<const CreatureProperties, const EntityTransform, platform::ecs::Buffer<BuffEntities>>();
    Rules_ = RuleLookups(w);
    Dead_ = w.Lookup<InDeadTag>();
    Dots_ = w.Lookup<BuffDotDamage>();
    Hits_ = w.LookupBuffer<DamageBuffer>();
}

void Creature_DotDamage::Run(GlobalAspect&) {
    const float dt = DeltaTime();
    platform::ecs::CommandBuffer& cmd = Commands();
    Masters_.ForEach([&](Entity c, const CreatureProperties&, const EntityTransform& at,
                         DynamicBuffer<BuffEntities> buffs) {
        if (Dead_.IsEnabled(c)) return;
        for (int32_t i = 0; i < buffs.Length(); ++i) {
            const Entity b = buffs[i].Value;
            BuffDotDamage* dot = Dots_.TryGet(b);
            // A buff skipped here does not age: its timer stands still while the component is
            // disabled or the attack is not positive.
            if (!dot || !Dots_.IsEnabled(b) || !(dot->AtkValue.Atk > 0)) continue;
            dot->Timer += dt;
            if (dot->Timer < dot->Interval) continue;

            const Entity a = dot->Attacker;
            const int32_t type = static_cast<int32_t>(dot->BuffType);
            const auto boost = BuffHelper::GetBuffFactorAndValue(a, BuffType::AttackerBuffDamage, type, 0, 0, false,
                                                                 Rules_);
            float s = BuffHelper::CalcFactor(dot->DamageFactor + boost.Value, boost.Factor);
            // The timer is not reset on this path, so the removal request is repeated each frame
            // while the buff stays listed and enabled.
            if (!Rules_.Creatures.HasComponent(a)) {
                cmd.AppendToBuffer(b, BuffUpdateBuffer{EBuffUpdate::Remove});
                cmd.SetBufferEnabled<BuffUpdateBuffer>(b, true);
                continue;
            }
            s = BuffHelper::CalcFactor(s, BuffHelper::GetBuffAddFactor(c, BuffType::DebuffDamage, type, 0, 0, false,
                                                                       Rules_));
            // The timer keeps growing, so the tick comes in the first frame the factor is positive
            // again; a factor that is not a number never ticks.
            if (!(s > 0)) continue;
            if (!Hits_.HasBuffer(c)) continue;

            DamageBuffer hit{};
            hit.From = EDamageFrom::Buff;
            hit.FromParam = type;
            hit.DamageCalc = dot->DamageCalc;
            hit.DamageFactor = s;
            hit.SourceAtk = dot->AtkValue.Atk;
            hit.Crit = dot->AtkValue.Crit;
            hit.CritDamage = dot->AtkValue.CritDamage;
            hit.Attacker = a;
            // Points from the attacker towards the creature, and is zero when both stand on the
            // same spot.
            if (const EntityTransform* from = Rules_.Transforms.TryGet(a))
                hit.RepelForward = platform::engine::NormalizeOrZero(at.Position - from->Position);
            cmd.AppendToBuffer(c, hit);
            cmd.SetBufferEnabled<DamageBuffer>(c, true);
            // The overshoot is dropped: with an interval of 0.5 and frames of 0.2 the tick comes
            // at 0.6 and counting restarts from 0. One long frame therefore gives one hit, not
            // several.
            dot->Timer = 0;
        }
    });
}

}  // namespace battle
