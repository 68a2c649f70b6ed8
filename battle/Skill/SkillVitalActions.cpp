// Hit points, shields and size: one data-change request on the creature, carried out by the
// creature group later in the same frame.
#include "battle/Skill/SkillActionFamilies.h"

#include "app/Debug/Dbg.h"
#include "battle/rules/CreatureHelper.h"

namespace battle {

using app::ESkillAction;
using platform::ecs::Entity;

namespace {

// A target that is not a creature is passed over without a log, unlike in the three functions that
// go through TargetCreature. Parameter 1 is the percentage and parameter 2 the flat amount.
void Cure(const SkillActionContext& c) {
    const Entity target = c.Entry.Entity;
    if (!c.IsCreature(target)) return;
    // Parameter 3 turns on a condition: a target without a shield then gets no cure at all.
    if (c.On(3) && !CreatureHelper::CheckHasShield(target, c.L.Rules)) return;
    CreatureDataProcess r;
    r.Type = ECreatureDataProcess::Cure;
    r.AddPercent = c.Num(1);
    r.AddValue = static_cast<float>(c.Int(2));
    r.BoolValue = c.On(4);
    c.DataProcess(target, r);
}

// The three that need a creature and say so when the skill aimed at a point.
bool TargetCreature(const SkillActionContext& c, const char* error) {
    if (c.IsCreature(c.Entry.Entity)) return true;
    app::Dbg::LogError(error);
    return false;
}

// Parameters run flat amount first and percentage second, the reverse of Cure, so values cannot be
// moved between the two actions unchanged.
void AddMaxHp(const SkillActionContext& c) {
    if (!TargetCreature(c, "技能AddMaxHp错误, 目标是个坐标，不是creature?")) return;
    CreatureDataProcess r;
    r.Type = ECreatureDataProcess::AddMaxHp;
    r.AddValue = static_cast<float>(c.Int(1));
    r.AddPercent = c.Num(2);
    c.DataProcess(c.Entry.Entity, r);
}

void AddExtraHp(const SkillActionContext& c) {
    if (!TargetCreature(c, "技能AddExtraHp错误, 目标是个坐标，不是creature?")) return;
    CreatureDataProcess r;
    r.Type = ECreatureDataProcess::AddExtraHp;
    r.AddValue = static_cast<float>(c.Int(1));
    c.DataProcess(c.Entry.Entity, r);
}

void AddShield(const SkillActionContext& c) {
    if (!TargetCreature(c, "技能AddShield错误, 目标是个坐标，不是creature?")) return;
    CreatureDataProcess r;
    r.Type = ECreatureDataProcess::AddShield;
    r.IntValue1 = c.Int(1);
    r.AddPercent = c.Num(2);
    r.IntValue2 = c.Int(3);
    r.IntValue3 = c.Int(4);
    const float scale = c.Num(5);
    // Zero or a negative scale counts as 1: 0 and -2 both give 1, while 0.5 passes through
    // unchanged.
    r.FloatValue1 = scale <= 0 ? 1.0f : scale;
    r.IntValue4 = c.Int(6);
    r.FloatValue2 = c.Num(7);
    c.DataProcess(c.Entry.Entity, r);
}

// Resizes the master and ignores the entry's target, so a skill aimed at a point still works as
// long as its master is a creature.
void ChangeScale(const SkillActionContext& c) {
    if (!c.IsCreature(c.Master)) return;
    CreatureDataProcess r;
    r.Type = ECreatureDataProcess::AddScale;
    r.AddValue = c.Num(1);
    c.DataProcess(c.Master, r);
}

}  // namespace

// True means the action belongs to this family, not that a request was made: a cure refused for
// lack of a shield still returns true. False leaves the action for the caller to deal with.
bool RunSkillVitalAction(const SkillActionContext& c) {
    switch (c.A.Action) {
        case ESkillAction::Cure: Cure(c); return true;
        case ESkillAction::AddMaxHp: AddMaxHp(c); return true;
        case ESkillAction::AddExtraHp: AddExtraHp(c); return true;
        case ESkillAction::AddShield: AddShield(c); return true;
        case ESkillAction::ChangeScale: ChangeScale(c); return true;
        default: return false;
    }
}

}  // namespace battle
