// Buffs and elements given or taken by a skill: requests to the buff queue and remove events on
// the holder's buffs; the buff factory applies them from the next frame on.
#include "battle/Skill/SkillActionFamilies.h"

#include "battle/rules/BuffHelper.h"

namespace battle {

using app::ESkillAction;
using platform::ecs::Entity;

namespace {

// P2 seconds, stretched by the skill's duration buffs; 0 keeps the buff's own duration untouched.
float BuffDuration(const SkillActionContext& c) {
    // With P2 at 4 and a factor of 0.5 the buff lasts 6 seconds. Negative values pass through
    // unscaled, just like 0.
    const float t = c.Num(2);
    return t > 0 ? BuffHelper::CalcFactor(t, c.ContTimeFactor()) : t;
}

// Records the master as the giver and the row id as the source. It doesn't check the receiver, so
// single-target callers test for a creature first.
void Give(const SkillActionContext& c, Entity receiver, int32_t buffId, float duration) {
    BuffHelper::AppendCreateBuffData(c.Global, buffId, receiver, c.Master, duration, EBuffFrom::Skill, c.Row.Id,
                                     c.Out());
}

void AddBuff(const SkillActionContext& c) {
    const Entity receiver = c.On(3) ? c.Master : c.Entry.Entity;
    if (!c.IsCreature(receiver)) return;
    Give(c, receiver, c.Int(1), BuffDuration(c));
}

// The duration is 0 because P1 to P4 all hold buff ids and leave no room for one. A pick of 0
// means there was no positive id.
void AddRandomBuff(const SkillActionContext& c) {
    const int32_t picked = c.PickPositive(c.Int(1), c.Int(2), c.Int(3), c.Int(4));
    if (picked == 0 || !c.IsCreature(c.Entry.Entity)) return;
    Give(c, c.Entry.Entity, picked, 0);
}

// The circle of radius P3 is centred on a point, so it works even when the entry's entity is no
// creature. The duration is worked out once and shared by all receivers.
void AddBuffRange(const SkillActionContext& c) {
    const float duration = BuffDuration(c);
    const int32_t id = c.Int(1);
    for (const Entity e : c.EnemiesAround(c.TargetPos, c.Num(3))) Give(c, e, id, duration);
}

void RemoveBuff(const SkillActionContext& c) {
    const Entity holder = c.On(2) ? c.Master : c.Entry.Entity;
    if (c.IsCreature(holder)) BuffHelper::RemoveBuffById(c.Int(1), holder, c.Out(), c.L.Rules);
}

// The choice of holder sits in P1 here, not P2 as in RemoveBuff, since no buff id is needed.
void RemoveAllBuff(const SkillActionContext& c) {
    const Entity holder = c.On(1) ? c.Master : c.Entry.Entity;
    if (c.IsCreature(holder)) BuffHelper::RemoveAllBuff(holder, c.Out(), c.L.Rules);
}

void Element(const SkillActionContext& c, Entity receiver) {
    BuffHelper::AddElementBuff(c.Int(1), c.Master, receiver, c.Global, c.Cache, c.L.Cache, c.L.Rules, c.Writer,
                               c.Key);
}

void AddElement(const SkillActionContext& c) {
    if (c.IsCreature(c.Entry.Entity)) Element(c, c.Entry.Entity);
}

// P1 holds the element for each receiver, so the radius comes from P2.
void AddElementRange(const SkillActionContext& c) {
    for (const Entity e : c.EnemiesAround(c.TargetPos, c.Num(2))) Element(c, e);
}

// The tag disables buffs, so the switch is inverted: P1 on turns the tag off and buffs work again.
// The tag is only toggled, never added, so a target without it is skipped.
void SetBuffEnable(const SkillActionContext& c) {
    const Entity target = c.Entry.Entity;
    if (!c.IsCreature(target) || !c.L.Rules.DisableBuff.HasComponent(target)) return;
    c.Writer.SetComponentEnabled<DisableBuffTag>(c.Key, target, !c.On(1));
}

}  // namespace

// True means the action belongs to this family, even if it had no effect, for example on a target
// that is no creature. False lets the caller look further.
bool RunSkillBuffAction(const SkillActionContext& c) {
    switch (c.A.Action) {
        case ESkillAction::AddBuff: AddBuff(c); return true;
        case ESkillAction::AddRandomBuff: AddRandomBuff(c); return true;
        case ESkillAction::AddBuffRange: AddBuffRange(c); return true;
        case ESkillAction::RemoveBuff: RemoveBuff(c); return true;
        case ESkillAction::RemoveAllBuff: RemoveAllBuff(c); return true;
        case ESkillAction::AddElement: AddElement(c); return true;
        case ESkillAction::AddElementRange: AddElementRange(c); return true;
        case ESkillAction::SetBuffEnable: SetBuffEnable(c); return true;
        default: return false;
    }
}

}  // namespace battle
