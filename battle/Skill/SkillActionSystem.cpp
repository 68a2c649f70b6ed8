/*
 * Turns the pending end-action entries of each skill into recorded requests. OnUpdate builds one
 * ActionJob from the system's lookups and runs it over the skills in parallel. For each entry the
 * job picks the row's action slot, bundles what the handlers need into a Visit and passes it to
 * Run, which offers it to the action families first and then to the handlers here. Handlers write
 * through the parallel writer to the global entity, the master or a target creature. Scratch lists
 * are kept per thread, so the const job can use them without locking.
 */
#include "battle/Skill/SkillActionSystem.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/Debug/Dbg.h"
#include "app/Game/BuffType.h"
#include "app/Utility/MathHelper.h"
#include "battle/Creature/CreatureDataProcess.h"
#include "battle/Creature/ShootBulletBuffer.h"
#include "battle/Global/BulletCreateBuffer.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Skill/SkillActionFamilies.h"
#include "battle/Skill/SkillActionSlots.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/PhysicsHelper.h"
#include "platform/engine/NumericCast.h"
#include "platform/physics/PhysicsWorld.h"

namespace battle {

using app::BuffType;
using app::ESkillAction;
using app::MathHelper;
using platform::ecs::Buffer;
using platform::ecs::DynamicBuffer;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

constexpr float3 kUp{0, 1, 0};

// Normalizing a zero vector gives no usable direction, so the result is tested rather than the
// input, and the fallback replaces it.
float3 DirectionOr(float3 v, float3 fallback) {
    const float3 d = Normalize(v);
    return MathHelper::IsValid(d) ? d : fallback;
}

std::string Text(float3 v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }

// Working lists that keep their capacity between calls, which spares an allocation for each
// action.
struct Scratch {
    std::vector<int32_t> Used;  // ids placed by the skill's random placements this pass
    std::vector<int32_t> Candidates;
    std::vector<Entity> Found;
};
// Each worker thread gets its own instance, and its contents outlive a skill. Used must therefore
// be cleared per skill, and the other lists by the method that fills them.
Scratch& ThreadScratch() {
    thread_local Scratch scratch;
    return scratch;
}

// Shared by the workers of one update. It holds references to the system's lookups and to
// OnUpdate's local writer, so it must not outlive that call.
struct ActionJob {
    Entity Global;
    Entity Cache;
    const platform::physics::PhysicsWorld* Physics;
    const SkillLookups& L;
    platform::ecs::CommandBuffer::ParallelWriter& Writer;
    const SkillActionLookups& X;

    // One entry on its way through a handler. The row, the entry and the action are references to
    // locals of operator(), so a Visit is valid only during the Run call it was made for. P and
    // Random refer to the skill's own components, so random draws advance the skill's stored seed.
    struct Visit {
        Entity Skill;
        int32_t Key;
        Entity Master;
        SkillProperties& P;
        app::RandomSeed& Random;
        const SkillConfig& Row;
        const SkillActionBuffer& Entry;
        const SkillActionConfig& A;
        float3 TargetPos;  // the target's current position, or the entry's
    };

    // Null when the entity has no position. Each handler decides whether to fall back to another
    // point or to drop the action.
    const float3* Pos(Entity e) const { return L.Position(e); }

    // Takes the bullet by value, so stamping the owning skill leaves the caller's copy alone. The
    // request lands on the global entity, not on the master.
    void Queue(const Visit& v, BulletCreateBuffer bullet) const {
        bullet.SkillEntity = v.Skill;
        Writer.AppendToBuffer(v.Key, Global, bullet);
    }
    // Emitters go to the master's own buffer, which can be switched off, so appending is paired
    // with enabling it. The by-value parameter lets ShootBulletLR reuse one struct for two
    // emitters.
    void Emit(const Visit& v, ShootBulletBuffer emitter) const {
        emitter.SkillEntity = v.Skill;
        Writer.AppendToBuffer(v.Key, v.Master, emitter);
        Writer.SetBufferEnabled<ShootBulletBuffer>(v.Key, v.Master, true);
    }
    // Appends and enables together, as Emit does, but on a holder of the caller's choice. Callers
    // check first that the holder is a creature.
    void DataProcess(const Visit& v, Entity holder, CreatureDataProcess request) const {
        Writer.AppendToBuffer(v.Key, holder, request);
        Writer.SetBufferEnabled<CreatureDataProcess>(v.Key, holder, true);
    }

    // Gathers the master's bullet count buffs that match this row's class and id: a flat Value to
    // add and a Factor to scale by.
    BuffHelper::FactorAndValue CountBuffs(const Visit& v) const {
        return BuffHelper::GetBuffFactorAndValue(v.Master, BuffType::SkillShootBulletCount, v.Row.ClassId, v.Row.Id, 0,
                                                 false, L.Rules);
    }
    // (n + V) scaled by 1 + F, truncated.
    int32_t BuffedCount(const Visit& v, int32_t n) const {
        // The flat part is added before scaling. With n = 3, Value 0 and Factor 0.5 the result is
        // 4.5, cut to 4; with Value 1 it is (3 + 1) * 1.5 = 6. The saturating cast keeps a huge
        // product within the int range.
        const auto buffs = CountBuffs(v);
        const float count = static_cast<float>(n + MathHelper::ToInt(buffs.Value));
        return platform::engine::SaturatingCast<int32_t>(BuffHelper::CalcFactor(count, buffs.Factor));
    }
    // Two steps: the master's general duration rule first, then the action duration buffs matching
    // this row, applied to the already adjusted time.
    float BuffedDuration(const Visit& v, float t) const {
        const float base = BuffHelper::CalcContTime(t, v.Master, L.Rules);
        const float f = BuffHelper::GetBuffAddFactor(v.Master, BuffType::SkillActionContTime, v.Row.ClassId, v.Row.Id,
                                                     0, false, L.Rules);
        return BuffHelper::CalcFactor(base, f);
    }

    // P-id, else the bullet remembered by the trigger pass; false (logged) when neither is usable.
    bool BulletId(const Visit& v, double param, int32_t& id) const {
        // The output is overwritten in every case, even when the method returns false, so callers
        // must not use it after a failure.
        id = MathHelper::ToInt(param);
        if (id < 1) id = v.P.SavedBulletId;
        if (id >= 1) return true;
        app::Dbg::LogError("Skill Action ShootBullet Error, bulletId <= 0, 是否未使用BulletHitEnemy配对? skillId:{0}",
                           v.Row.Id);
        return false;
    }

    // The holder of BindBullet and UnbindBullet: the master or the target, a creature either way.
    Entity Holder(const Visit& v) const {
        // Bind and unbind share this choice, so a pair of rows must agree on P2 to reach the same
        // holder. A null result makes both of them do nothing.
        const Entity holder = MathHelper::ToInt(v.A.Param2) == 1 ? v.Master : v.Entry.Entity;
        return L.Rules.Creatures.HasComponent(holder) ? holder : Entity::Null();
    }

    // Requests a bullet parented to the holder, while the master stays its owner for the attack.
    // Splitting and bouncing are turned off for it.
    void BindBullet(const Visit& v) const {
        const Entity holder = Holder(v);
        if (holder == Entity::Null()) return;
        BulletCreateBuffer b;
        b.BulletId = MathHelper::ToInt(v.A.Param1);
        b.AtkValue = v.P.AtkValue;
        const float3* at = Pos(holder);
        // A creature without a position still gets its bullet, placed at the target position.
        b.ShootPos = at ? *at : v.TargetPos;
        b.Direction = kUp;
        b.ParentCreature = v.Master;
        b.TransformParent = holder;
        b.DisableSplit = true;
        b.DisableBounce = true;
        Queue(v, b);
    }

    // Destroys nothing itself: it posts the bullet id from P1 to the holder's data queue, using
    // the same P1 and P2 meanings as BindBullet.
    void UnbindBullet(const Visit& v) const {
        const Entity holder = Holder(v);
        if (holder == Entity::Null()) return;
        CreatureDataProcess r;
        r.Type = ECreatureDataProcess::UnbindBullet;
        r.IntValue1 = MathHelper::ToInt(v.A.Param1);
        DataProcess(v, holder, r);
    }

    // Sets up one emitter on the master instead of queueing the bullets one by one. P1 is the
    // bullet, P2 the count, P3 the interval and P5 the choice of origin and aim.
    void ShootBullet(const Visit& v) const {
        const SkillActionConfig& a = v.A;
        float angle = MathHelper::ToFloat(a.Param7);
        // An angle of -1 or less asks for a random one. The draw happens before the early returns
        // and whatever P5 says, so moving it would change the skill's later random results.
        if (angle <= -1) angle = 360.0f * v.Random.NextFloat();
        // The minimum of 1 applies to P2 before the buffs, so an empty P2 counts as one shot that
        // the buffs can then raise.
        const int32_t count = BuffedCount(v, std::max(1, MathHelper::ToInt(a.Param2)));
        const float interval = MathHelper::ToFloat(a.Param3);
        if (!Pos(v.Master)) return;
        int32_t id = 0;
        if (!BulletId(v, a.Param1, id)) return;
        float3 direction;
        float3 origin;
        float3 muzzle;
        // With P5 at 2 the shot starts at the entry's position and follows the angle, ignoring the
        // target. Otherwise it runs from the entry's start point to the target and takes the
        // master's muzzle offset, if there is one.
        if (MathHelper::ToInt(a.Param5) == 2) {
            direction = MathHelper::Angle2Forward(angle);
            origin = v.Entry.Pos;
        } else {
            direction = Normalize(v.TargetPos - v.Entry.StartPos);
            origin = v.Entry.StartPos;
            if (const CreatureMuzzlePos* m = L.Muzzles.TryGet(v.Master)) muzzle = m->Value;
        }
        // A target on the start point leaves no direction. The shot is logged and sent upward
        // rather than dropped, unlike ShootLaser, which gives up.
        if (!MathHelper::IsValid(direction)) {
            app::Dbg::LogError("shoot bullet error, dir is nan：{0} {1}", Text(v.TargetPos), Text(v.Entry.StartPos));
            direction = kUp;
        }
        ShootBulletBuffer e;
        e.BulletId = id;
        e.Direction = direction;
        // The lifetime is what the shots need at one per interval: 3 shots at 0.2 seconds give
        // 0.6.
        e.MaxContTime = interval * static_cast<float>(count);
        e.ShootInterval = interval;
        // With an interval of 0 the lifetime is 0 too, so there is no time to spread the shots
        // over and all of them go into a single interval. With a positive lifetime each interval
        // fires one.
        e.IntervalShootCount = e.MaxContTime <= 0 ? count : 1;
        e.RotateAngle = MathHelper::ToFloat(a.Param4);
        e.ForceShootPos = origin;
        e.DisableSplit = MathHelper::ToInt(a.Param6) == 1;
        e.MuzzlePos = muzzle;
        e.MuzzleEffectId = MathHelper::ToInt(a.Param8);
        e.MuzzleScale = 1;
        e.MuzzleAliveTime = 0.5f;
        Emit(v, e);
    }

    // Queues the bullets directly, evenly spaced on a circle around the point where the master
    // stands now. P3 serves as both radii, and all bullets share one direction toward the target.
    void ShootBulletCircle(const Visit& v) const {
        const auto buffs = CountBuffs(v);
        // P2 has no minimum here. A result of 0 or less skips the loop, so the division by n below
        // never sees zero.
        const int32_t n = platform::engine::SaturatingCast<int32_t>(BuffHelper::CalcFactor(
            static_cast<float>(MathHelper::ToInt(v.A.Param2) + MathHelper::ToInt(buffs.Value)), buffs.Factor));
        const float3* master = Pos(v.Master);
        if (!master) return;
        int32_t id = 0;
        if (!BulletId(v, v.A.Param1, id)) return;
        const float3 d = DirectionOr(v.TargetPos - *master, kUp);
        for (int32_t k = 0; k < n; ++k) {
            BulletCreateBuffer b;
            b.BulletId = id;
            b.AtkValue = v.Entry.AtkValue;
            b.ShootPos = v.Entry.Pos;
            b.Direction = d;
            b.ParentCreature = v.Master;
            b.DisableSplit = true;
            b.AroundPos = *master;
            b.AroundRadiusX = b.AroundRadiusY = MathHelper::ToFloat(v.A.Param3);
            // Equal steps starting at 0: with n = 4 the bullets sit at 0, 90, 180 and 270 degrees.
            b.AroundDefaultAngle = 360.0f / static_cast<float>(n) * static_cast<float>(k);
            Queue(v, b);
        }
    }

    // Creates two emitters with the same aim and timing, one on each side of the muzzle. The
    // buffed count applies to each side, so a count of 3 asks for six shots in all.
    void ShootBulletLR(const Visit& v) const {
        const SkillActionConfig& a = v.A;
        const int32_t count = BuffedCount(v, std::max(1, MathHelper::ToInt(a.Param4)));
        const float interval = MathHelper::ToFloat(a.Param5);
        const float offset = MathHelper::ToFloat(a.Param3);
        const float3* master = Pos(v.Master);
        if (!master) return;
        int32_t left = MathHelper::ToInt(a.Param1);
        int32_t right = MathHelper::ToInt(a.Param2);
        // Each side falls back to the saved bullet on its own. If one is still below 1, the saved
        // id must be unusable as well, which is why the BulletId call with 0 below is certain to
        // fail and log.
        if (left < 1) left = v.P.SavedBulletId;
        if (right < 1) right = v.P.SavedBulletId;
        if (left < 1 || right < 1) {
            BulletId(v, 0, left);  // logs the missing id
            return;
        }
        const CreatureMuzzlePos* m = L.Muzzles.TryGet(v.Master);
        const float3 muzzle = m ? m->Value : float3{};
        const float3 d = DirectionOr(v.TargetPos - *master, kUp);
        // The two vectors are opposite, so subtracting each one times P3 moves the muzzle points
        // to opposite sides. An offset of 0.5 puts them 1 apart.
        const float3 toRight = MathHelper::RotateForward(d, -90);
        const float3 toLeft = MathHelper::RotateForward(d, 90);
        ShootBulletBuffer e;
        e.Direction = d;
        e.MaxContTime = interval * static_cast<float>(count);
        e.ShootInterval = interval;
        e.IntervalShootCount = e.MaxContTime <= 0 ? count : 1;
        e.DisableSplit = true;
        e.BulletId = left;
        e.MuzzlePos = muzzle - toRight * offset;
        Emit(v, e);
        // Only the id and the muzzle point change for the second emitter; the first was already
        // handed over as a copy.
        e.BulletId = right;
        e.MuzzlePos = muzzle - toLeft * offset;
        Emit(v, e);
    }

    // Sets up a single emitter that lives for the buffed P3 duration and shoots at the P2
    // interval. Both a position and a muzzle are required, and without either the action is
    // dropped silently.
    void ShootLaser(const Visit& v) const {
        const SkillActionConfig& a = v.A;
        const float duration = BuffedDuration(v, MathHelper::ToFloat(a.Param3));
        const float3* master = Pos(v.Master);
        const CreatureMuzzlePos* muzzle = L.Muzzles.TryGet(v.Master);
        if (!master || !muzzle) return;
        const float3 d = Normalize(v.TargetPos - *master);
        if (!MathHelper::IsValid(d)) {
            app::Dbg::LogError("ShootLaser error, shootDirection is zero, 目标起点和终点一样了?  skillId:{0}", v.Row.Id);
            return;
        }
        const float scale = MathHelper::ToFloat(a.Param7);
        ShootBulletBuffer e;
        e.BulletId = MathHelper::ToInt(a.Param1);
        // P8 turns the beam away from the aim. The sum is made in degrees and converted back: an
        // aim of 30 with P8 at 15 gives 45.
        e.Direction = MathHelper::Angle2Forward(MathHelper::ToFloat(a.Param8) + MathHelper::Forward2Angle(d));
        e.MaxContTime = duration;
        e.ShootInterval = MathHelper::ToFloat(a.Param2);
        e.IntervalShootCount = 1;
        e.RotateSpeed = static_cast<float>(MathHelper::ToInt(a.Param5));
        e.StartOverDist = MathHelper::ToFloat(a.Param6);
        e.DisableSplit = true;
        e.MuzzlePos = muzzle->Value;
        e.MuzzleEffectId = MathHelper::ToInt(a.Param4);
        // A missing or negative P7 means normal size, so an empty cell doesn't shrink the effect
        // to nothing.
        e.MuzzleScale = scale <= 0 ? 1.0f : scale;
        Emit(v, e);
    }

    // Places one of the ids in P1 to P4 at the target, preferring ids this skill has not placed in
    // the current pass. With ids 5 and 7, the first entry takes either, the second takes the
    // other, and a third may repeat one. An id listed twice is twice as likely to be drawn, and
    // both copies drop out once it is used.
    void SummonDoodadRandom(const Visit& v) const {
        Scratch& s = ThreadScratch();
        std::vector<int32_t>& ids = s.Candidates;
        ids.clear();
        const int32_t params[] = {MathHelper::ToInt(v.A.Param1), MathHelper::ToInt(v.A.Param2),
                                  MathHelper::ToInt(v.A.Param3), MathHelper::ToInt(v.A.Param4)};
        for (const int32_t id : params)
            if (id > 0 && std::find(s.Used.begin(), s.Used.end(), id) == s.Used.end()) ids.push_back(id);
        // All positive ids are used up, so repeats are allowed. The list stays empty only when the
        // row has no positive id, and the return below then keeps NextIndex from getting a size of
        // 0.
        if (ids.empty())
            for (const int32_t id : params)
                if (id > 0) ids.push_back(id);
        if (ids.empty()) return;
        const int32_t picked = ids[v.Random.NextIndex(static_cast<uint32_t>(ids.size()))];
        s.Used.push_back(picked);
        ShootBulletBuffer e;
        e.BulletId = picked;
        e.Direction = kUp;
        e.IntervalShootCount = 1;
        e.ForceShootPos = v.TargetPos;
        e.DisableSplit = true;
        Emit(v, e);
    }

    // The blast is a bullet told to bomb at once at the target position with P2 as its radius. It
    // needs no living target, only the point.
    void Explosion(const Visit& v) const {
        BulletCreateBuffer b;
        b.BulletId = MathHelper::ToInt(v.A.Param1);
        b.AtkValue = v.P.AtkValue;
        b.ShootPos = v.TargetPos;
        b.ParentCreature = v.Master;
        b.ImmediatelyBomb = true;
        b.BombRadius = MathHelper::ToFloat(v.A.Param2);
        b.DisableSplit = true;
        Queue(v, b);
    }

    // Passes P1 to P3 on to the target's data queue without interpreting them. P3 goes through an
    // int, so the float field only ever carries a whole number.
    void CastBulletBehaviour(const Visit& v) const {
        if (!L.Rules.Creatures.HasComponent(v.Entry.Entity)) return;
        CreatureDataProcess r;
        r.Type = ECreatureDataProcess::CastBulletAction;
        r.IntValue1 = MathHelper::ToInt(v.A.Param1);
        r.IntValue2 = MathHelper::ToInt(v.A.Param2);
        r.AddValue = static_cast<float>(MathHelper::ToInt(v.A.Param3));
        DataProcess(v, v.Entry.Entity, r);
    }

    // Queues n bullets that circle either a fixed point or an entity. P2 and P3 are separate
    // radii, so the path can be an ellipse; P4 is the count, P6 at -1 reverses it and P8 is the
    // starting angle.
    void CircleBullet(const Visit& v) const {
        const SkillActionConfig& a = v.A;
        const float p4 = MathHelper::ToFloat(a.Param4);
        const auto buffs = CountBuffs(v);
        // P4 keeps its fraction until after scaling, unlike in BuffedCount: 1.5 with a Factor of 1
        // gives 3. An empty P4 counts as 1.
        const int32_t n = platform::engine::SaturatingCast<int32_t>(
            BuffHelper::CalcFactor((p4 > 0 ? p4 : 1.0f) + static_cast<float>(MathHelper::ToInt(buffs.Value)),
                                   buffs.Factor));
        const bool reverse = MathHelper::ToInt(a.Param6) == -1;
        const bool aroundMaster = MathHelper::ToInt(a.Param7) == 1;
        const float a0 = MathHelper::ToFloat(a.Param8);
        const float3* master = Pos(v.Master);
        float3 centre = v.TargetPos;
        float3 aim;
        if (aroundMaster && master) {
            centre = *master;
            aim = DirectionOr(v.TargetPos - centre, kUp);
        }
        Entity aroundEntity = Entity::Null();
        float3 aroundPos;
        // P5 at 1 pins the circle to a point, and so does an entry entity without a position, as
        // there is nothing to follow. Otherwise only the entity is set and the circle goes with
        // it.
        if (MathHelper::ToInt(a.Param5) == 1 || !Pos(v.Entry.Entity)) {
            // A centre at exactly zero is moved slightly, so that a fixed centre is never passed
            // on as a zero vector.
            aroundPos = centre.x == 0 && centre.y == 0 && centre.z == 0 ? float3{0, 0.1f, 0} : centre;
        } else {
            aroundEntity = aroundMaster ? v.Master : v.Entry.Entity;
        }
        const int32_t id = MathHelper::ToInt(a.Param1);
        // P1 is used as it is, with no fallback to the saved bullet, and a bad id ends the action
        // without a log entry. The test on n also guards the division in the loop.
        if (id < 1 || n <= 0) return;
        for (int32_t k = 0; k < n; ++k) {
            // Wraps angles past a full turn: a start of 300 with n = 3 gives 300, 60 and 180.
            const float ak = std::fmod(a0 + 360.0f / static_cast<float>(n) * static_cast<float>(k), 360.0f);
            BulletCreateBuffer b;
            b.BulletId = id;
            b.AtkValue = v.Entry.AtkValue;
            b.ShootPos = {0, 1000, 0};
            // Around the master all bullets face the target; otherwise each one faces along its
            // own angle.
            b.Direction = aroundMaster ? aim : MathHelper::Angle2Forward(ak);
            b.ParentCreature = v.Master;
            b.DisableSplit = true;
            b.AroundPos = aroundPos;
            b.AroundEntity = aroundEntity;
            b.AroundRadiusX = MathHelper::ToFloat(a.Param2);
            b.AroundRadiusY = MathHelper::ToFloat(a.Param3);
            b.AroundDefaultAngle = ak;
            b.ReverseAround = reverse;
            Queue(v, b);
        }
    }

    // Damage is dealt by a bullet created on the target and forced to hit it, so it takes the same
    // route as other bullet hits.
    void DirectDamage(const Visit& v) const {
        const Entity target = v.Entry.Entity;
        const int32_t id = MathHelper::ToInt(v.A.Param1);
        if (!L.Rules.Creatures.HasComponent(target) || id <= 0) return;
        const float3* at = Pos(target);
        if (!at) {
            app::Dbg::LogError("Skill action error, Damage 中使用的子弹ID为0, skillId:{0}", v.Row.Id);
            return;
        }
        BulletCreateBuffer b;
        b.BulletId = id;
        b.AtkValue = v.P.AtkValue;
        b.ShootPos = *at;
        b.ParentCreature = v.Master;
        b.ForceHitCreature = target;
        b.DisableSplit = true;
        Queue(v, b);
    }

    // Like DirectDamage, but with one forced-hit bullet for each enemy found within P2 of the
    // target position.
    void DamageAoe(const Visit& v) const {
        const int32_t id = MathHelper::ToInt(v.A.Param1);
        const float radius = MathHelper::ToFloat(v.A.Param2);
        // Written as a negated comparison so that a NaN radius is rejected along with zero and
        // negative ones. The physics world is a pointer and may be null.
        if (id <= 0 || !(radius > 0) || !Physics) return;
        std::vector<Entity>& found = ThreadScratch().Found;
        found.clear();
        PhysicsHelper::OverlapEnemies(v.Master, *Physics, v.TargetPos, radius, L.CreatureTags, L.Deads,
                                      v.P.AtkValue.Team, app::EHitRule::Enemy, found);
        for (const Entity e : found) {
            const float3* at = Pos(e);
            if (!at) continue;
            BulletCreateBuffer b;
            b.BulletId = id;
            b.AtkValue = v.P.AtkValue;
            b.ShootPos = *at;
            b.ParentCreature = v.Master;
            b.ForceHitCreature = e;
            b.DisableSplit = true;
            Queue(v, b);
        }
    }

    // The families are asked first, and a true result ends the work. A case added to the switch
    // has no effect for an action that a family already claims.
    void Run(const Visit& v) const {
        if (RunSkillActionFamilies(Context(v))) return;
        switch (v.A.Action) {
            case ESkillAction::BindBullet: BindBullet(v); return;
            case ESkillAction::UnbindBullet: UnbindBullet(v); return;
            case ESkillAction::ShootBullet: ShootBullet(v); return;
            case ESkillAction::ShootBulletCircle: ShootBulletCircle(v); return;
            case ESkillAction::ShootBulletLR: ShootBulletLR(v); return;
            case ESkillAction::ShootLaser: ShootLaser(v); return;
            case ESkillAction::SummonDoodadRandom: SummonDoodadRandom(v); return;
            case ESkillAction::Explosion: Explosion(v); return;
            case ESkillAction::CastBulletBehaviour: CastBulletBehaviour(v); return;
            case ESkillAction::CircleBullet: CircleBullet(v); return;
            case ESkillAction::DirectDamage: DirectDamage(v); return;
            case ESkillAction::DamageAoe: DamageAoe(v); return;
            default: Undefined(v.A.Action); return;
        }
    }

    // The values are matched by position, so their order must follow the fields of
    // SkillActionContext. The context borrows from the job and the Visit and is meant only for the
    // call it is passed to.
    SkillActionContext Context(const Visit& v) const {
        return {Global, Cache, Physics, L, X, Writer, v.Skill, v.Key, v.Master, v.P, v.Random, v.Row, v.Entry, v.A,
                v.TargetPos};
    }

    static void Undefined(ESkillAction action) { app::Dbg::LogError("配置了不存在的SkillAction:{0}", action); }

    // Handles all entries of one skill. If the row can't be found, it returns before touching the
    // buffer, so the entries stay pending and are tried again.
    void operator()(Entity skill, int32_t key, DynamicBuffer<SkillActionBuffer> entries, const MasterCreature& m,
                    SkillProperties& p, app::RandomSeed& random) const {
        SkillConfig row;
        if (!CacheHelper::GetSkillConfig(p.Id, Cache, L.Cache, row)) return;
        // Cleared per skill, not per entry: entries of one skill must see each other's placements,
        // but the next skill on this thread must not.
        ThreadScratch().Used.clear();
        // Going from the end means each removal takes the last element and shifts nothing. The
        // newest entry therefore runs first. The entry is copied before removal because the Visit
        // refers to it.
        for (int32_t i = entries.Length() - 1; i >= 0; --i) {
            const SkillActionBuffer entry = entries[i];
            entries.RemoveAt(i);
            const float3* at = Pos(entry.Entity);
            // This check is needed because SkillActionSlots::Get returns slot 6 for any unknown
            // number, so an index of 0 or 7 would run the wrong action.
            if (entry.Idx < 1 || entry.Idx > SkillActionSlots::Count) {
                app::Dbg::LogError("cant find skill end config, idx:{0}", entry.Idx);
                continue;
            }
            const SkillActionConfig& action = SkillActionSlots::Get(row, entry.Idx);
            // Values outside 1 to 73 are logged before any family sees them. A value inside the
            // range that nobody handles ends in the default case of Run.
            const int32_t value = static_cast<int32_t>(action.Action);
            if (value < 1 || value > 73) {
                Undefined(action.Action);
                continue;
            }
            Run(Visit{skill, key, m.Value, p, random, row, entry, action, at ? *at : entry.Pos});
        }
        entries.Clear();
        // Marks the skill as having nothing pending, so whoever appends an entry later has to
        // enable the buffer again.
        Writer.SetBufferEnabled<SkillActionBuffer>(key, skill, false);
    }
};

}  // namespace

// OnUpdate fetches the GlobalInitialized singleton without checking, so the system is held back
// until it exists.
void SkillActionSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Skills_ = Query<Buffer<SkillActionBuffer>, const MasterCreature, SkillProperties, app::RandomSeed>();
    Lookups_ = SkillLookups(GetWorld());
    ActionLookups_ = SkillActionLookups(GetWorld());
}

// A pause returns before any entry is read, so pending actions wait and run afterwards. The job
// borrows the local writer, so the loop has to finish before this method returns.
void SkillActionSystem::OnUpdate() {
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    if (Skills_.IsEmpty()) return;
    auto writer = Commands().AsParallelWriter();
    const ActionJob job{global->Entity, world.GetSingletonEntity<CacheProperties>(),
                        world.GetResource<platform::physics::PhysicsWorld>(), Lookups_, writer,
                        ActionLookups_};
    Skills_.ParallelForEach([&](Entity skill, int32_t key, DynamicBuffer<SkillActionBuffer> entries,
                                const MasterCreature& m, SkillProperties& p,
                                app::RandomSeed& random) { job(skill, key, entries, m, p, random); });
}

}  // namespace battle
