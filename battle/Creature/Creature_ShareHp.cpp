#include "battle/Creature/Creature_ShareHp.h"

#include "battle/Creature/EnterDieTag.h"
#include "battle/Creature/HitPointMath.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/SkillHelper.h"

namespace battle {

using platform::ecs::Entity;

namespace {

SkillTriggerData HpChanged(int32_t from, int32_t to, int32_t maxHp) {
    SkillTriggerData changed(app::ESkillTrigger::OnHpChanged);
    changed.IntValue1 = from;
    changed.IntValue2 = to;
    changed.FloatValue1 = hp::Ratio(from, maxHp);
    changed.FloatValue2 = hp::Ratio(to, maxHp);
    return changed;
}

}  // namespace

void Creature_ShareHp::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Sharing_ = w.Query<const CreatureProperties>();
    Sharing_.WithAll<CreatureShareHpWithMasterTag>();
    Rules_ = RuleLookups(w);
    Dead_ = Lookup<InDeadTag>();
}

void Creature_ShareHp::Run(GlobalAspect&) {
    platform::ecs::CommandBuffer& cmd = Commands();
    Sharing_.ForEach([&](Entity summon, const CreatureProperties&) {
        // Both records are read through the lookup: an earlier summon may have changed either.
        CreatureProperties& s = Rules_.Creatures[summon];
        const Entity master = s.SummonParent;
        CreatureProperties* m = Rules_.Creatures.TryGet(master);
        if (!m) {
            cmd.SetComponentEnabled<CreatureShareHpWithMasterTag>(summon, false);
            cmd.SetComponentEnabled<EnterDieTag>(summon, true);
            return;
        }
        // A dead side's zero is no damage to pass on: a master revived beside a dead summon (or
        // the other way round) would be dragged back to zero and die again.
        if (Dead_.IsEnabled(summon) || Dead_.IsEnabled(master)) return;
        if (s.CurHp < m->CurHp) {
            SkillHelper::DoSkillTrigger(master, HpChanged(m->CurHp, s.CurHp, m->MaxHp), cmd, Rules_);
            m->CurHp = s.CurHp;
        } else if (s.CurHp > m->CurHp) {
            SkillHelper::DoSkillTrigger(summon, HpChanged(s.CurHp, m->CurHp, s.MaxHp), cmd, Rules_);
            s.CurHp = m->CurHp;
        }
    });
}

}  // namespace battle
