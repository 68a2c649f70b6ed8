// The shield kinds of the data-change system: a new shield is appended at playback, so a second
// request of the same update does not see it; a removal takes the shields out of the list at once.
#include "battle/Creature/Creature_DataProcess.h"

#include <algorithm>

#include "battle/rules/BuffHelper.h"
#include "battle/rules/SkillHelper.h"
#include "platform/engine/NumericCast.h"

namespace battle {

using app::BuffType;
using app::ESkillTrigger;
using platform::ecs::DynamicBuffer;
using platform::engine::SaturatingCast;

void Creature_DataProcess::ProcessAddShield(GlobalAspect& global, const CreatureDataProcess& request,
                                            CreatureProperties props, const platform::ecs::EntityTransform& transform,
                                            DynamicBuffer<ShieldBuffer> shields, const RuleLookups& l,
                                            Entity creature, CommandBuffer& buffer) {
    // A shield is worth at least 1: a share of 0.25 of 1000 gives 250, while 0.001 of 500 gives
    // 0.5, which truncates to 0 and is raised to 1.
    int32_t value = 1;
    if (request.AddPercent > 0)
        value = std::max(1, SaturatingCast<int32_t>(request.AddPercent * static_cast<float>(props.MaxHp)));
    const auto extend = BuffHelper::GetBuffFactorAndValue(creature, BuffType::ShieldContTime, request.IntValue1, 0, 0,
                                                          false, l);
    // Flat extra time is added before the factor, so the factor stretches it too: 5 plus 1 with a
    // factor of 1 gives 12, not 11.
    const float contTime = BuffHelper::CalcFactor(request.FloatValue2 + extend.Value, extend.Factor);

    bool held = false;
    // Looks at the list as earlier requests of this update left it. A removal handled first clears
    // the way for a new shield of the same id; handled second, it takes the held one and nothing
    // replaces it.
    for (int32_t i = shields.Length() - 1; i >= 0 && !held; --i) held = shields[i].Id == request.IntValue1;
    if (!held) {
        // Stays 0 for a shield without an effect, which ProcessRemoveShield checks before it asks
        // for one to be destroyed.
        uint32_t uid = 0;
        if (request.IntValue2 >= 1) {
            uid = global.GetUid();
            // Bound to the creature with no lifetime of its own: it goes when the shield goes.
            EffectCreateBuffer effect{};
            effect.Uid = uid;
            effect.ResourceId = request.IntValue2;
            effect.Caster = creature;
            effect.Scale = request.FloatValue1 * transform.Scale;
            effect.Parent = creature;
            buffer.AppendToBuffer(global.Entity, effect);
        }
        buffer.AppendToBuffer(creature, ShieldBuffer{request.IntValue1, value, value, uid, request.IntValue3,
                                                     request.IntValue4, contTime, 0});
    }
    // Carries the id only, so a listener cannot tell a new shield from one already held.
    SkillTriggerData created(ESkillTrigger::OnShieldCreate);
    created.IntValue1 = request.IntValue1;
    SkillHelper::DoSkillTrigger(creature, created, RuleWriter(buffer), l);
}

void Creature_DataProcess::ProcessRemoveShield(const GlobalAspect& global, Entity creature,
                                               const CreatureDataProcess& request, DynamicBuffer<ShieldBuffer> shields,
                                               const RuleLookups& l,
                                               const platform::ecs::BufferLookup<DestroyEffectChild>& effectChildren,
                                               CommandBuffer& buffer, bool disappeared) {
    const int32_t id = request.IntValue1;
    for (int32_t i = shields.Length() - 1; i >= 0; --i) {
        // A copy, since the entry is gone after RemoveAt but its effect and sound ids are still
        // needed.
        const ShieldBuffer s = shields[i];
        if (s.Id != id) continue;
        shields.RemoveAt(i);
        // The request names the effect by its uid and also switches the buffer on.
        if (s.ShieldEffectUid != 0 && effectChildren.HasBuffer(creature)) {
            buffer.AppendToBuffer(creature, DestroyEffectChild{s.ShieldEffectUid});
            buffer.SetBufferEnabled<DestroyEffectChild>(creature, true);
        }
        // Sound and effect belong to a break; an expired shield goes without either.
        if (!disappeared && s.BreakSound >= 1)
            buffer.AppendToBuffer(global.Entity, PlaySoundBuffer{s.BreakSound, false, false});
        if (!disappeared && s.BreakEffectId >= 1) {
            EffectCreateBuffer effect{};
            effect.ResourceId = s.BreakEffectId;
            effect.Caster = creature;
            // Ends by its own delay, so it gets no uid to be destroyed by later.
            effect.DelayDestroy = 1.0f;
            effect.Parent = creature;
            buffer.AppendToBuffer(global.Entity, effect);
        }
        // Raised inside the loop, once for each shield removed; an id the creature does not hold
        // raises nothing.
        SkillTriggerData ended(disappeared ? ESkillTrigger::OnShieldDisappear : ESkillTrigger::OnShieldBreak);
        ended.IntValue1 = id;
        SkillHelper::DoSkillTrigger(creature, ended, RuleWriter(buffer), l);
    }
}

}  // namespace battle
