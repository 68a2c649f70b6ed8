// Where creatures go: teleports, visibility, movement locks, skill walks, pulls, taunts and the
// master's dashes. Each sets a request the creature or monster systems carry out.
#include "battle/Skill/SkillActionFamilies.h"

#include "battle/Creature/CreatureSkillMove.h"

namespace battle {

using app::ESkillAction;
using app::MathHelper;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

// The one moved is the master, not the entry's entity, and the destination is TargetPos as it
// stands now. A master that is no creature leaves no request behind.
void Teleport(const SkillActionContext& c) {
    if (!c.IsCreature(c.Master)) return;
    CreatureDataProcess r;
    r.Type = ECreatureDataProcess::Teleport;
    r.Float3Value = c.TargetPos;
    c.DataProcess(c.Master, r);
}

// Asks only that the master has a position, where the other master actions here ask for a
// creature. P1 goes out as exactly 1 or 0, the form in which the request carries a flag.
void SetMasterActive(const SkillActionContext& c) {
    if (!c.Pos(c.Master)) return;
    CreatureDataProcess r;
    r.Type = ECreatureDataProcess::SetActive;
    r.IntValue1 = c.On(1) ? 1 : 0;
    c.DataProcess(c.Master, r);
}

// P3 picks the master instead of the entry's entity, P2 asks for a turn towards TargetPos first,
// and P1 is the number stored in the lock.
void StopMove(const SkillActionContext& c) {
    const Entity e = c.On(3) ? c.Master : c.Entry.Entity;
    const float3* at = c.Pos(e);
    if (!c.IsCreature(e) || !at) return;
    if (c.On(2)) {
        // A creature standing on its target has no direction to face: it keeps its facing rather
        // than take a NaN one.
        const float3 d = Normalize(c.TargetPos - *at);
        if (MathHelper::IsValid(d)) {
            CreatureDataProcess turn;
            turn.Type = ECreatureDataProcess::Turn;
            turn.Float3Value = d;
            c.DataProcess(e, turn);
        }
    }
    // Set whether or not the turn was sent, so a creature standing on its target is stopped all
    // the same.
    c.SetTag(c.X.MoveLocks, e, DisableMoveTag{0, c.Num(1)});
}

// P1 picks the master here, where StopMove uses P3 for that choice. The tag is switched off, not
// removed, and only where MoveLocks finds it.
void ResumeMove(const SkillActionContext& c) {
    const Entity e = c.On(1) ? c.Master : c.Entry.Entity;
    if (!c.IsCreature(e) || !c.X.MoveLocks.HasComponent(e)) return;
    c.Writer.SetComponentEnabled<DisableMoveTag>(c.Key, e, false);
}

// Both the entity and the point are handed over, with P1 as the stopping distance and P2 as the
// stopping time.
void SkillMove(const SkillActionContext& c) {
    if (!c.IsCreature(c.Master)) return;
    CreatureSkillMove move;
    move.Target = c.Entry.Entity;
    move.TargetPos = c.TargetPos;
    move.StopDist = c.Num(1);
    move.StopTime = c.Num(2);
    c.SetTag(c.L.SkillMoves, c.Master, move);
}

// The circle of radius P1 lies around TargetPos, not around the master, and the same point is
// where the tag pulls to. The buffed time is worked out once, so all enemies of one action share
// it.
void AbsorbEnemy(const SkillActionContext& c) {
    const float speed = c.Num(2);
    const float time = c.BuffedDuration(c.Num(3));
    for (const Entity e : c.EnemiesAround(c.TargetPos, c.Num(1)))
        c.SetTag(c.X.Absorbs, e, CreatureAbsorbTag{c.TargetPos, speed, 0, time});
}

// The duration is P2 here, while AbsorbEnemy has its speed there and its time in P3. The tag keeps
// a fixed point and no entity, so it does not follow a target that moves on.
void Taunt(const SkillActionContext& c) {
    const float time = c.BuffedDuration(c.Num(2));
    for (const Entity e : c.EnemiesAround(c.TargetPos, c.Num(1)))
        c.SetTag(c.X.ForceTargets, e, CreatureForceTargetTag{c.TargetPos, 0, time});
}

// The fields every dash shares: the skill's recursion budget and attack, and what it aimed at.
DashStartTag DashFromSkill(const SkillActionContext& c) {
    DashStartTag d;
    d.Pos = c.TargetPos;
    d.RootSkillId = c.P.RootSkillId;
    d.SkillRecursionCount = c.P.RecursionCount;
    d.SkillMaxRecursion = c.P.MaxRecursion;
    d.SkillAtkValue = c.P.AtkValue;
    d.PrevTarget = c.Entry.Entity;
    d.PrevTargetPos = c.Entry.Pos;
    return d;
}

// P5 lengthens the dash beyond the target, so it has to be applied to Pos before the tag is set;
// zero or less leaves the target point as it is.
void Dash(const SkillActionContext& c) {
    if (!c.IsCreature(c.Master)) return;
    DashStartTag d = DashFromSkill(c);
    const float overshoot = c.Num(5);
    if (const float3* m = c.Pos(c.Master); overshoot > 0 && m) {
        // Overshooting needs a direction; a master already on the point dashes to it as it is.
        const float3 along = Normalize(d.Pos - *m);
        // With the master at (0, 0, 0), the target at (3, 0, 0) and P5 = 2, along is (1, 0, 0) and
        // Pos becomes (5, 0, 0).
        if (MathHelper::IsValid(along)) d.Pos = d.Pos + along * overshoot;
    }
    d.Speed = c.Num(1);
    d.ShadowResourceId = c.Int(2);
    d.ShadowCount = c.Int(3);
    d.AfterSkillId = c.Int(4);
    d.DisableCollision = c.On(6);
    d.EffectId = c.Int(7);
    d.ForceDist = c.Num(8);
    c.SetTag(c.X.DashStarts, c.Master, d);
}

// Goes out through the same DashStarts tag as Dash, but with a bounce count and another parameter
// order: the forced distance is P3 here and P8 there. The shadow and collision fields keep their
// defaults.
void DashBounce(const SkillActionContext& c) {
    if (!c.IsCreature(c.Master)) return;
    DashStartTag d = DashFromSkill(c);
    d.Speed = c.Num(1);
    d.BounceCount = c.Int(2);
    d.ForceDist = c.Num(3);
    d.AfterSkillId = c.Int(4);
    d.EffectId = c.Int(5);
    c.SetTag(c.X.DashStarts, c.Master, d);
}

// Uses a tag of its own and does not pass through DashFromSkill, so it carries neither the target
// nor the recursion values.
void DashFollowLine(const SkillActionContext& c) {
    if (!c.IsCreature(c.Master)) return;
    c.SetTag(c.X.DashLines, c.Master, DashFollowLineTag{c.Num(1), c.Int(2), c.Int(3), c.Int(4)});
}

}  // namespace

// True means that the action belongs to this family, even when a guard made it do nothing. A new
// move action needs its case here, or it is reported as not handled.
bool RunSkillMoveAction(const SkillActionContext& c) {
    switch (c.A.Action) {
        case ESkillAction::Teleport: Teleport(c); return true;
        case ESkillAction::SetMasterActive: SetMasterActive(c); return true;
        case ESkillAction::StopMove: StopMove(c); return true;
        case ESkillAction::ResumeMove: ResumeMove(c); return true;
        case ESkillAction::SkillMove: SkillMove(c); return true;
        case ESkillAction::AbsorbEnemy: AbsorbEnemy(c); return true;
        case ESkillAction::Taunt: Taunt(c); return true;
        case ESkillAction::Dash: Dash(c); return true;
        case ESkillAction::DashBounce: DashBounce(c); return true;
        case ESkillAction::DashFollowLine: DashFollowLine(c); return true;
        default: return false;
    }
}

}  // namespace battle
