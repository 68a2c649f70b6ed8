// What a skill shows: effects at a point, on a creature or on the master, removal of a creature's
// effects, the monster-only pause, and the stretched lines that draw a path or announce an attack.
// Effects go to the effect factory's queue and appear from the next frame on.
#include "battle/Skill/SkillActionFamilies.h"

#include <algorithm>

#include "app/Debug/Dbg.h"
#include "battle/Creature/CreatureForward.h"
#include "battle/Global/EffectCreateBuffer.h"
#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/rules/BulletHelper.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/FactoryHelper.h"

namespace battle {

using app::ESkillAction;
using app::MathHelper;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

constexpr float3 kUp{0, 1, 0};

// Fills in only the resource and the caster; the other fields keep their defaults until the caller
// sets them. Nothing is queued here, so a request takes effect only once the caller hands it to
// c.ToGlobal.
EffectCreateBuffer Effect(const SkillActionContext& c, int32_t resource) {
    EffectCreateBuffer e;
    e.ResourceId = resource;
    e.Caster = c.Master;
    return e;
}

// A stretch from `start` toward `end` (or toward `toward` while it lives), dying with the master.
EffectCreateBuffer Stretch(const SkillActionContext& c, int32_t resource, float3 start, float3 end, Entity toward,
                           float aniTime, float life, float width) {
    EffectCreateBuffer e = Effect(c, resource);
    e.DestroyWithEntity = c.Master;
    e.StretchData.Enable = true;
    e.StretchData.TargetEntity = toward;
    e.StretchData.TargetPos = end;
    e.StretchData.StartPos = start;
    e.StretchData.AniTime = aniTime;
    e.StretchData.ContTime = life;
    e.StretchData.Width = width;
    return e;
}

// Twice the explosion radius of a bullet of the row fired by the master; `fallback` without a row.
bool BombRadius(const SkillActionContext& c, int32_t bulletId, float& radius) {
    BulletConfig row;
    // On failure `radius` is left untouched, so the value the caller put there beforehand serves
    // as the fallback. What is stored on success is the plain radius; the callers double it when
    // they turn it into a scale.
    if (bulletId < 1 || !CacheHelper::GetBulletConfig(bulletId, c.Cache, c.L.Cache, row)) return false;
    radius = BulletHelper::CalcBulletBombRadius(row, false, c.Master, false, Entity::Null(), row.BombRadius,
                                                c.L.Rules);
    return true;
}

// Zero or a negative value counts as "not set", so an empty scale parameter does not shrink the
// effect to nothing.
float ScaleOr1(float v) { return v <= 0 ? 1.0f : v; }

void PlayEffect(const SkillActionContext& c) {
    const int32_t resource = c.Int(1);
    if (resource < 1) return;
    // Flag 3 detaches the effect: with no holder, Parent stays null as well.
    const Entity holder = c.On(3) ? Entity::Null() : c.Entry.Entity;
    EffectCreateBuffer e = Effect(c, resource);
    const auto* t = c.L.Rules.Transforms.TryGet(holder);
    const CreatureForward* f = c.L.Forwards.TryGet(holder);
    if (t && f) {
        // The position is an offset from the holder, not a world point, and grows with the
        // holder's scale: an offset of 2 on a holder of scale 1.5 becomes 3. Both the transform
        // and the forward must be found; if either is missing, the target position is used
        // instead.
        e.Pos = {c.Num(7) * t->Scale, c.Num(8) * t->Scale, 0};
        e.FlipToLeft = c.On(4) && f->LookingLeft;
    } else {
        e.Pos = c.TargetPos;
    }
    e.DelayDestroy = c.Num(2);
    // The range factor multiplies the default scale too: parameter 6 at 0 with flag 5 on and a
    // factor of 1.2 gives 1.2.
    e.Scale = ScaleOr1(c.Num(6)) * (c.On(5) ? c.RangeFactor() : 1.0f);
    e.Parent = holder;
    c.ToGlobal(e);
}

void PlayEffectMaster(const SkillActionContext& c) {
    const int32_t resource = c.Int(1);
    const CreatureForward* f = c.L.Forwards.TryGet(c.Master);
    if (resource < 1 || !f) return;
    const bool castFacing = c.On(5);
    // With flag 5 the direction stored at cast time decides left or right, so the effect keeps
    // matching the cast if the master has turned since. Without the flag, or when that direction
    // is not valid, the master's current facing is used.
    const float x = castFacing && MathHelper::IsValid(c.Entry.Forward) ? c.Entry.Forward.x : f->FaceForward.x;
    EffectCreateBuffer e = Effect(c, resource);
    e.DelayDestroy = c.Num(2);
    e.Scale = ScaleOr1(c.Num(4)) * (c.On(3) ? c.RangeFactor() : 1.0f);
    e.FlipToLeft = x < 0;
    // The flip follows the chosen direction in both modes, while the rotation is requested only
    // together with flag 5.
    e.RotateToLeft = castFacing && x < 0;
    e.Parent = c.Master;
    c.ToGlobal(e);
}

void PlayAttackEffect(const SkillActionContext& c) {
    const float3* m = c.Pos(c.Master);
    if (!m) return;
    float dx = c.TargetPos.x - m->x;
    // No left or right to tell from the target (on the master, or straight above or below it):
    // the master's facing decides.
    if (!MathHelper::IsValid(c.TargetPos - *m) || !(dx != 0)) {
        if (const CreatureForward* f = c.L.Forwards.TryGet(c.Master)) {
            dx = f->FaceForward.x;
        } else {
            app::Dbg::LogError("Skill Action PlayAttackEffect error, no masterForward");
            // Zero is not less than zero, so the effect is still shown, with the resource of
            // parameter 1.
            dx = 0;
        }
    }
    EffectCreateBuffer e = Effect(c, dx < 0 ? c.Int(2) : c.Int(1));
    e.Pos = c.TargetPos;
    e.DelayDestroy = c.Num(3);
    // Set before the call because BombRadius writes only when it finds a bullet row. Without one
    // the scale below is 2; with a bomb radius of 1.5 it is 3.
    float radius = 1;
    BombRadius(c, c.Int(4), radius);
    e.Scale = 2 * radius;
    c.ToGlobal(e);
}

void RemoveEffect(const SkillActionContext& c) {
    const Entity target = c.Entry.Entity;
    if (!c.IsCreature(target)) {
        app::Dbg::LogError("RemoveEffect error, 选择目标为坐标点， 目标点必须是Creature才生效");
        return;
    }
    const auto children = c.X.Children.TryGet(target);
    if (!children.IsCreated()) return;
    const int32_t resource = c.Int(1);
    // Goes through the whole child list, so several copies of the same effect are removed
    // together. Children without EffectProperties are skipped. Destruction is only queued here,
    // which leaves the list intact while it is being walked.
    for (const XChild& child : children) {
        const EffectProperties* p = c.X.Effects.TryGet(child.Value);
        if (p && p->ResourceId == resource) c.ToGlobal(EntityDestroyBuffer{child.Value});
    }
}

void TheWorld(const SkillActionContext& c) {
    // Without the pause component on the global entity neither the pause nor its effect happens.
    if (!c.X.MonsterPause.HasComponent(c.Global)) return;
    const float duration = c.BuffedDuration(c.Num(1));
    // The component is replaced as a whole, so a new cast during a running pause sets its own
    // duration and does not add to the old one.
    c.Writer.SetComponent(c.Key, c.Global, GlobalMonsterPauseData{true, true, false, 0, duration});
    const int32_t resource = c.Int(2);
    if (resource < 1) return;
    EffectCreateBuffer e = Effect(c, resource);
    // Uses the buffed duration, not the raw parameter, so that the effect and the pause last
    // equally long.
    e.DelayDestroy = duration;
    e.Scale = 1;
    e.Parent = c.Master;
    c.ToGlobal(e);
}

void DrawLine(const SkillActionContext& c) {
    const float t = c.Num(1);
    const int32_t resource = c.Int(2);
    const float width = c.Num(3);
    const int32_t n = c.Int(4);
    const float a0 = c.Num(5);
    const float a1 = c.Num(6);
    const float length = c.Num(7);
    if (n < 1) return;
    const MonsterProperties* monster = c.L.Rules.Monsters.TryGet(c.Master);
    const float3 base = monster ? monster->BornPos : c.TargetPos;
    // The path begins half a length to the left of and half a length below the base: a base of (0,
    // 0) with length 10 starts at (-5, -5).
    float3 start = base - float3{length / 2, length / 2, 0};
    const float now = c.Time();
    for (int32_t i = 0; i < n; ++i) {
        const float u = a0 + (a1 - a0) * c.Random.NextFloat();
        // Odd and even segments get mirrored headings, which makes the path zigzag: u = 30 gives
        // 60 for an even segment and 300, the same as -60, for an odd one. u is drawn anew for
        // each segment, between a0 and a1.
        const float heading = i % 2 == 0 ? 90 - u : u + 270;
        const float3 end = start + MathHelper::Angle2Forward(heading) * length;
        // The same uid goes into the effect and into the CreatureDrawLineData record below, so the
        // two can be matched. It is drawn from the same generator as the angle, so changing the
        // order of the draws changes the path.
        const uint32_t uid = FactoryHelper::GetRandomUid(c.Random);
        EffectCreateBuffer e = Stretch(c, resource, start, end, Entity::Null(), t, t, width);
        e.Uid = uid;
        // Segments appear one after another, since the delay step equals the stretch time: with t
        // = 0.5 the third one waits 1.0.
        e.Delay = t * static_cast<float>(i);
        e.CreateTime = now;
        e.Pos = c.Entry.StartPos;
        e.DelayDestroy = 30;
        c.ToGlobal(e);
        c.AppendEnabled(c.X.DrawLines, c.Master, CreatureDrawLineData{start, end, uid});
        // The next segment starts where this one ends, which keeps the path unbroken.
        start = end;
    }
}

void WarningLine(const SkillActionContext& c) {
    const float t = c.Num(1);
    const int32_t resource = c.Int(2);
    if (resource < 1) return;
    const float3* m = c.Pos(c.Master);
    if (!m) {
        app::Dbg::LogError("ESkillAction.WarningLine Error, skill -> master 没有Transform?");
        return;
    }
    // Parameter 6 is an optional lifetime; at zero or below the line lasts as long as its stretch
    // animation.
    const float life = c.Num(6) <= 0 ? t : c.Num(6);
    // A target on the master gives no direction to extend along; the line then ends on it.
    float3 along = Normalize(c.TargetPos - *m);
    if (!MathHelper::IsValid(along)) along = {};
    // With flag 4 the end stays at the computed point; otherwise the target entity is passed along
    // for the line to follow.
    const Entity toward = c.On(4) ? Entity::Null() : c.Entry.Entity;
    // The end lies parameter 5 beyond the target: master at (0, 0), target at (3, 0) and an
    // extension of 2 give (5, 0).
    EffectCreateBuffer e =
        Stretch(c, resource, *m, c.TargetPos + along * c.Num(5), toward, t, life, c.Num(3));
    e.Pos = *m;
    e.DelayDestroy = life;
    c.ToGlobal(e);
}

// Lines along the aim from the start position: side by side (horizontal) or fanned (sector).
void WarningLines(const SkillActionContext& c, bool fanned) {
    const float t = c.Num(1);
    const int32_t resource = c.Int(2);
    if (resource < 1) return;
    const float width = c.Num(3);
    const float length = c.Num(4);
    const float life = c.Num(5) <= 0 ? t : c.Num(5);
    // At least one line is drawn, even when the count parameter is empty or negative.
    const int32_t n = std::max(1, c.Int(6));
    const float step = c.Num(7);
    const float3 from = c.Entry.StartPos;
    // As the bullet actions do, an aim with no direction points up the screen.
    float3 d = Normalize(c.TargetPos - from);
    if (!MathHelper::IsValid(d)) d = kUp;
    // The aim turned a quarter circle counterclockwise: (1, 0) becomes (0, 1). Only the
    // side-by-side layout uses it.
    const float3 side{-d.y, d.x, d.z};
    for (int32_t k = 0; k < n; ++k) {
        float3 start = from;
        float3 dir = d;
        // Fanned lines share one start and differ in direction; parallel lines share the direction
        // and differ in start.
        if (fanned) dir = MathHelper::CalcSectorSplitForward(n, k, step, d);
        else start = from + side * MathHelper::CalcHorizSplitDist(n, k, step);
        EffectCreateBuffer e = Stretch(c, resource, start, start + dir * length, Entity::Null(), t, life, width);
        e.Pos = start;
        e.DelayDestroy = life;
        c.ToGlobal(e);
    }
}

void WarningCircle(const SkillActionContext& c) {
    const int32_t resource = c.Int(2);
    if (resource < 1) return;
    float radius = c.Num(3);
    // A bullet id in parameter 5 overrides the radius of parameter 3, but only if its row is
    // found.
    if (c.Int(5) >= 1) BombRadius(c, c.Int(5), radius);
    const Entity holder = c.On(4) ? Entity::Null() : c.Entry.Entity;
    EffectCreateBuffer e = Effect(c, resource);
    float s = 1;
    // With a transform on the holder, Pos keeps its default and the circle sits on the holder;
    // otherwise it goes to the target position.
    if (const auto* t = c.L.Rules.Transforms.TryGet(holder)) s = t->Scale;
    else e.Pos = c.TargetPos;
    e.DelayDestroy = c.Num(1);
    // Dividing by the holder's scale cancels the scaling the effect gets from its parent: radius 3
    // on a holder of scale 2 gives 3, which the parent brings back to the full diameter of 6.
    e.Scale = 2 * radius / s;
    e.Parent = holder;
    e.DestroyWithEntity = c.Master;
    c.ToGlobal(e);
}

}  // namespace

// True means that the action belongs to this family, not that something was shown: the handlers
// may return early and the result is still true. False leaves the action for another family.
bool RunSkillEffectAction(const SkillActionContext& c) {
    switch (c.A.Action) {
        case ESkillAction::PlayEffect: PlayEffect(c); return true;
        case ESkillAction::PlayEffectMaster: PlayEffectMaster(c); return true;
        case ESkillAction::PlayAttackEffect: PlayAttackEffect(c); return true;
        case ESkillAction::RemoveEffect: RemoveEffect(c); return true;
        case ESkillAction::TheWorld: TheWorld(c); return true;
        case ESkillAction::DrawLine: DrawLine(c); return true;
        case ESkillAction::WarningLine: WarningLine(c); return true;
        case ESkillAction::WarningLineHorizSplit: WarningLines(c, false); return true;
        case ESkillAction::WarningLineSectorSplit: WarningLines(c, true); return true;
        case ESkillAction::WarningCircle: WarningCircle(c); return true;
        default: return false;
    }
}

}  // namespace battle
