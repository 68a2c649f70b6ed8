/*
 * Walks the creatures that are both dead and asked to revive, in a parallel job. While the delay
 * runs only its timer changes. When it is over, hit points are refilled in place and the other
 * effects are recorded, so the dead tag goes at playback.
 */
#include "battle/Creature/Creature_Revive.h"

#include "battle/Creature/DisableHurtTag.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Hybrid/HybridActionBuffer.h"
#include "battle/rules/SkillHelper.h"

namespace battle {

using platform::ecs::Entity;

void Creature_Revive::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Reviving_ = w.Query<EnterReviveTag, CreatureProperties>();
    Reviving_.WithAll<InDeadTag>();
    Rules_ = RuleLookups(w);
}

void Creature_Revive::Run(GlobalAspect&) {
    const float dt = DeltaTime();
    auto writer = Commands().AsParallelWriter();
    Reviving_.ParallelForEach([&](Entity e, int32_t key, EnterReviveTag& revive, CreatureProperties& props) {
        // Tested before the timer grows: with a delay of 1 and a step of 0.4, three frames bring
        // it to 1.2 and the fourth revives.
        if (revive.Delay > 0 && revive.Timer < revive.Delay) {
            revive.Timer += dt;
            return;
        }
        writer.SetComponentEnabled<EnterReviveTag>(key, e, false);
        writer.SetComponentEnabled<InDeadTag>(key, e, false);
        props.CurHp = props.MaxHp;
        // Recorded beside the removal of the dead tag, so the creature does not return without its
        // protection.
        writer.SetComponent(key, e, DisableHurtTag{0, ReviveInvulnerableTime});
        writer.SetComponentEnabled<DisableHurtTag>(key, e, true);
        SkillHelper::DoSkillTrigger(e, SkillTriggerData(app::ESkillTrigger::OnRevive), RuleWriter(writer, key), Rules_);
        if (Rules_.HybridActions.HasBuffer(e)) {
            HybridActionBuffer show{};
            show.HybridActionType = HybridActionType::SetActive;
            show.Value = true;
            writer.AppendToBuffer(key, e, show);
            writer.SetBufferEnabled<HybridActionBuffer>(key, e, true);
        }
    });
}

}  // namespace battle
