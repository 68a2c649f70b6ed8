/*
 * Moves monsters by the mode in their MonsterMove, then lets the wind act on them. OnUpdate
 * gathers the frame's shared values and runs Job over the movers in parallel. Job filters out
 * creatures that may not move, works out the speed bonuses and calls one mode step, which writes
 * the position and the mode's progress directly. The Step it returns drives the common tail:
 * distance count, facing and animation rate. Changes to other components go through the command
 * writer, so they show only after playback.
 */
#include "battle/Monster/MonsterMoveSystem.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/Utility/MathHelper.h"
#include "battle/Common/MaterialFpsFactor.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Monster/MonsterIsSummonTargetTag.h"
#include "battle/Monster/MonsterSteps.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/CreatureHelper.h"
#include "battle/rules/PhysicsHelper.h"
#include "battle/rules/PhysicsLayers.h"
#include "battle/rules/SkillHelper.h"
#include "platform/physics/PhysicsWorld.h"

namespace battle {

using app::MathHelper;
using platform::ecs::Entity;
using platform::ecs::EntityLocation;
using platform::ecs::EntityTransform;
using platform::engine::float3;
using MonsterSteps::NormalizeOrZero;

namespace {

// Obstacle probe of the modes that keep away from walls.
constexpr float kProbeLength = 0.2f;
// RandomEnemy: the goal without a target lies this far to the left of the master (or itself).
constexpr float kIdleGoalOffset = 1.5f;
// Compared with a squared distance, so the goal counts as reached within about 0.71.
constexpr float kReachedSq = 0.5f;
// KeepDist: the band around the wanted distance, and when a creature has joined its circle.
constexpr float kBandLow = 0.9f;
constexpr float kBandHigh = 1.1f;
constexpr float kJoinedDist = 0.1f;
// Arrival radii of the patrol, sweep and follow modes.
constexpr float kArrivedDist = 0.2f;
// Squared as well: a leg ends within 0.5 of its goal.
constexpr float kLegDoneSq = 0.25f;
// Follow: farther than this from its slot a follower runs faster in proportion.
constexpr float kCatchUpDist = 3.0f;
// Follow: the distance at which a skill move ends when it brings no positive StopDist of its own.
constexpr float kSkillMoveStop = 0.5f;
// FollowMasterNearEnemy: a servant runs a quarter faster than its master, and stands this far
// in front of its enemy by default.
constexpr float kServantSpeedFactor = 1.25f;
constexpr float kStandOff = 0.5f;
// PatrolLR: the wave starts at its crest.
constexpr float kHalfPi = 1.5707964f;

// Mode parameters are floats, so a switch is stored as a number and counts as on only when it
// converts to 1.
bool Flag(float param) { return MathHelper::ToInt(param) == 1; }

// Stricter than ==: 0 and -0 differ, while a NaN equals itself when its bits match. A write
// skipped on this test therefore leaves exactly the bytes it would have written.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

}  // namespace

// One instance serves all workers, so operator() is const and per-frame scratch lists are
// thread_local. A mover changes its own components directly, and changes to another entity must go
// through Writer.
struct MonsterMoveSystem::Job {
    const Frame& F;
    const Lookups& L;
    mutable platform::ecs::CommandBuffer::ParallelWriter Writer;

    // A mode step's outputs.
    struct Step {
        // Inactive by default: a mode that returns early skips the distance count, the turn and
        // the animation rate, but still gets the wind. A position it has already written stays.
        float3 Forward;
        float Speed = 0;
        bool Active = false;
    };

    static void MoveToPos(float3 position, CreatureMove& move, EntityTransform& t) {
        t.Position = position;
        move.InMove = true;
    }
    // Clears the flag only; the position stays where the step has put it.
    static void StopMove(CreatureMove& move) { move.InMove = false; }

    // Takes a full step of speed times frame time and does not stop at the point, so it can pass
    // it. Speed 5 at 0.02 seconds moves 0.1, even when the point is 0.05 away. Callers therefore
    // test for arrival with a radius.
    void StepToward(float3 point, Step& s, CreatureMove& move, EntityTransform& t) const {
        s.Forward = NormalizeOrZero(point - t.Position);
        MoveToPos(t.Position + s.Forward * (s.Speed * F.DeltaTime), move, t);
    }

    // A zero or non-finite direction is not probed and counts as blocked.
    bool Blocked(float3 start, float3 direction) const {
        if (!MathHelper::IsValid(direction)) return true;
        // Without a physics world nothing can be hit, so the way counts as free.
        if (!F.Physics) return false;
        platform::physics::CastHit hit;
        return PhysicsHelper::RayCast(*F.Physics, PhysicsLayers::DontMove, start, direction, kProbeLength, hit);
    }

    // Reads the world matrix because the transforms of other movers are being written by this same
    // loop. On failure `out` keeps its value, and callers rely on that by filling in a fallback
    // first.
    bool WorldPosition(Entity e, float3& out) const {
        const auto* m = L.WorldMatrices.TryGet(e);
        if (!m) return false;
        out = platform::engine::TranslationOf(m->Value);
        return true;
    }
    // The master's position, when the creature is a summon of a creature with a world transform.
    bool MasterPosition(const CreatureProperties& creature, float3& out) const {
        return L.Rules.Creatures.HasComponent(creature.SummonParent) && WorldPosition(creature.SummonParent, out);
    }

    // Stores the speed before and after the bonuses. The common tail divides the two to get the
    // animation rate, so a mode that changes its speed later must keep these fields in step.
    static float SetSpeed(float base, float addValue, float addFactor, CreatureMove& move) {
        const float speed = BuffHelper::CalcFactor(base + addValue, addFactor);
        move.MoveSpeedSource = base;
        move.MoveSpeedResult = speed;
        return speed;
    }

    Step Direct(const EntityLocation& at, MonsterMove& mv, CreatureMove& move, EntityTransform& t, float addValue,
                float addFactor) const {
        Step s;
        s.Speed = SetSpeed(mv.Param1, addValue, addFactor, move);
        const MonsterTarget* target = L.Targets.TryGet(at);
        if (!target || !target->HasTarget) {
            StopMove(move);
            return s;
        }
        // A positive mission value replaces the monster's own stop distance and, below, its speed.
        const float stop = F.ForceStopDist > 0 ? F.ForceStopDist : mv.Param2;
        // Source and result get the same number, so speed bonuses drop out and the animation
        // factor becomes 1.
        if (F.ForceMoveSpeed > 0) s.Speed = move.MoveSpeedSource = move.MoveSpeedResult = F.ForceMoveSpeed;
        s.Active = true;
        // Both sides are squared to save a root. With a stop distance of 2 a monster at 3 moves on
        // (9 > 4) and one at exactly 2 stands.
        if (MathHelper::DistanceSq(target->Pos, t.Position) > stop * stop) StepToward(target->Pos, s, move, t);
        else StopMove(move);
        return s;
    }

    Step Round(const EntityLocation& at, const CreatureProperties& creature, const MonsterProperties& monster,
               MonsterMove& mv, CreatureMove& move, EntityTransform& t, float addValue, float addFactor) const {
        Step s;
        s.Speed = SetSpeed(mv.Param2, addValue, addFactor, move);
        const float radius = mv.Param3;
        // 0 means not set and gives the plain speed. A negative value runs the circle the other
        // way round.
        const float k = mv.Param4 == 0 ? 1.0f : mv.Param4;
        // The birth place is the fallback: MasterPosition overwrites it only when there is a
        // master with a world matrix.
        float3 center = monster.BornPos;
        MasterPosition(creature, center);
        // The angle is kept between frames and only advanced here, so a moving centre carries the
        // circle along without a jump in the angle.
        mv.AroundAngle += k * MathHelper::SpeedToCircleAngle(s.Speed, F.DeltaTime, radius);
        const float3 point = center + MathHelper::GetCirclePos(mv.AroundAngle, radius);
        s.Forward = NormalizeOrZero(point - t.Position);
        // With the switch on, the creature closes a share of the gap instead of sitting on the
        // circle: at 0.02 seconds that is 1 percent a frame, so it trails behind the point.
        if (Flag(mv.Param5)) {
            t.Position += (point - t.Position) * (F.DeltaTime * 0.5f);
            move.InMove = true;
        } else {
            MoveToPos(point, move, t);
        }
        // Facing a target takes the place of facing along the path. It is measured from the circle
        // point, which the eased variant may not have reached.
        if (const MonsterTarget* target = L.Targets.TryGet(at)) s.Forward = NormalizeOrZero(target->Pos - point);
        s.Active = true;
        return s;
    }

    Step RandomEnemy(Entity e, const CreatureProperties& creature, MonsterMove& mv, CreatureMove& move,
                     EntityTransform& t, app::RandomSeed& random, float addValue, float addFactor) const {
        Step s;
        s.Speed = SetSpeed(mv.Param5, addValue, addFactor, move);
        float3 master;
        const bool hasMaster = MasterPosition(creature, master);
        // A target is kept until it is reached or loses its world matrix, so the search does not
        // run in every frame of the chase.
        if (mv.CurrentTarget.IsNull()) {
            thread_local std::vector<Entity> candidates;
            candidates.clear();
            if (F.Physics)
                PhysicsHelper::OverlapEnemies(e, *F.Physics, t.Position, mv.Param2, L.Tags, L.Dead,
                                              creature.AtkValue.Team, app::EHitRule::Enemy, candidates);
            // The list is filtered in place. `kept` never runs ahead of the read position, so no
            // unread candidate is overwritten.
            size_t kept = 0;
            for (const Entity c : candidates) {
                float3 p;
                if (!WorldPosition(c, p)) continue;
                // Skips enemies that are too close to the creature itself: with Param1 2, one at
                // distance 1.5 is dropped (2.25 < 4).
                if (MathHelper::DistanceSq(t.Position, p) < mv.Param1 * mv.Param1) continue;
                if (L.AutoTargetBans.IsEnabled(c)) continue;
                if (hasMaster) {
                    const float d = MathHelper::DistanceSq(master, p);
                    // With a master, the enemy must also lie in the ring between Param3 and Param4
                    // around it.
                    if (d < mv.Param3 * mv.Param3 || d > mv.Param4 * mv.Param4) continue;
                }
                // The enemy reached last is left out so that the creature switches between
                // targets. If no other remains, the fallback below returns to it.
                if (c == mv.PrevTarget) continue;
                candidates[kept++] = c;
            }
            if (kept > 0) mv.CurrentTarget = candidates[random.NextIndex(static_cast<uint32_t>(kept))];
            else mv.CurrentTarget = mv.PrevTarget;
        }
        float3 goal;
        if (!mv.CurrentTarget.IsNull()) {
            if (!WorldPosition(mv.CurrentTarget, goal)) {
                mv.CurrentTarget = Entity::Null();
                return s;
            }
        } else {
            goal = (hasMaster ? master : t.Position) + float3{-kIdleGoalOffset, 0, 0};
        }
        // Steers by turning Dir a share of the way to the goal: Param6 5 at 0.02 seconds gives a
        // tenth. Dir is not normalised again, so the creature slows down while it turns sharply.
        mv.Dir += (NormalizeOrZero(goal - t.Position) - mv.Dir) * (mv.Param6 * F.DeltaTime);
        s.Forward = mv.Dir;
        MoveToPos(t.Position + mv.Dir * (F.DeltaTime * s.Speed), move, t);
        // Tested after the move. Clearing the target makes the next frame choose again, with this
        // one remembered as the previous.
        if (MathHelper::DistanceSq(goal, t.Position) < kReachedSq) {
            mv.PrevTarget = mv.CurrentTarget;
            mv.CurrentTarget = Entity::Null();
        }
        s.Active = true;
        return s;
    }

    Step KeepDist(const EntityLocation& at, MonsterMove& mv, CreatureMove& move, EntityTransform& t, float addValue,
                  float addFactor) const {
        Step s;
        s.Speed = SetSpeed(mv.Param1, addValue, addFactor, move);
        const float radius = mv.Param2;
        const MonsterTarget* target = L.Targets.TryGet(at);
        if (!target || !target->HasTarget) {
            StopMove(move);
            return s;
        }
        const float3 to = target->Pos;
        const float d = MathHelper::Distance(to, t.Position);
        const float3 u = NormalizeOrZero(to - t.Position);
        // With a radius of 5 the band runs from 4.5 to 5.5. Inside it the creature circles;
        // outside it first corrects the distance. The width of the band keeps it from switching
        // between the two on small changes.
        if (d > kBandHigh * radius || d < kBandLow * radius) {
            const bool tooFar = d > kBandHigh * radius;
            // Only backing away is probed, since that direction leads away from the target and may
            // end at a wall.
            if (!tooFar && Blocked(t.Position, -u)) return s;
            // Backing away aims at the point on its own side at full radius. With radius 5 and
            // distance 3, that point lies 2 behind the creature.
            StepToward(tooFar ? to : to - u * radius, s, move, t);
            // The angle is taken from the target towards the creature, so the circle is joined at
            // the nearest side. CenterPos is refreshed only here: while the target drifts inside
            // the band, the circle stays where it was.
            mv.AroundAngle = MathHelper::Forward2Angle(-u);
            mv.CenterPos = to;
            mv.ToCenter = true;
            s.Active = true;
            return s;
        }
        // Back in the band, the creature first walks to its point on the circle. Starting the
        // orbit at once would make it jump there, because the orbit sets the position outright.
        if (mv.ToCenter) {
            const float3 point = mv.CenterPos + MathHelper::GetCirclePos(mv.AroundAngle, radius);
            const float3 toPoint = point - t.Position;
            // Standing on the circle point already: joined, with nothing to probe.
            if (MonsterSteps::LengthSq(toPoint) == 0) {
                mv.ToCenter = false;
                s.Active = true;
                return s;
            }
            if (Blocked(t.Position, NormalizeOrZero(toPoint))) return s;
            StepToward(point, s, move, t);
            if (MathHelper::Distance(t.Position, point) <= kJoinedDist) mv.ToCenter = false;
            s.Active = true;
            return s;
        }
        // The new angle stays local until the probe has passed. Stored earlier, it would keep
        // running behind an obstacle and the creature would leap once the way was free.
        const float angle = mv.AroundAngle + MathHelper::SpeedToCircleAngle(s.Speed, F.DeltaTime, radius);
        const float3 point = mv.CenterPos + MathHelper::GetCirclePos(angle, radius);
        if (Blocked(t.Position, NormalizeOrZero(point - t.Position))) return s;
        mv.AroundAngle = angle;
        MoveToPos(point, move, t);
        s.Forward = u;
        s.Active = true;
        return s;
    }

    // A death without drops, its death triggers kept: the end of a charge or of the last crossing.
    void RequestDeath(Entity e, int32_t index) const {
        // Both commands are queued, so the mover still finishes its current step. The value goes
        // first and the enable makes it count.
        Writer.SetComponent(index, e, EnterDieTag{false, true, false, float3{}});
        Writer.SetComponentEnabled<EnterDieTag>(index, e, true);
    }

    Step ToFormationCenter(MonsterMove& mv, CreatureMove& move, EntityTransform& t, float addValue,
                           float addFactor) const {
        Step s;
        // The distance is a divisor below, so a creature without a formation distance stands
        // still.
        if (mv.FormationMinDist <= 0) {
            StopMove(move);
            return s;
        }
        // Speed in proportion to the distance from the centre, so the whole formation arrives together.
        const float base = mv.Param1 * MathHelper::Distance(mv.CenterPos, mv.BornPos) / mv.FormationMinDist;
        s.Speed = SetSpeed(base, addValue, addFactor, move);
        // Duration of one leg, the same for all members with these parameters. With Param1 2,
        // FormationMinDist 4 and Param2 1 it is 1.5 seconds. Without bonuses, a member 4 from the
        // centre covers 3 in that time and one 8 away runs twice as fast and covers 6, so both
        // have done three quarters of their way.
        const float leg = (mv.FormationMinDist - mv.Param2) / mv.Param1;
        const float3 goal = mv.ToCenter ? mv.CenterPos : mv.BornPos;
        mv.Timer += F.DeltaTime;
        s.Active = true;
        if (mv.Timer < leg) {
            StepToward(goal, s, move, t);
            return s;
        }
        StopMove(move);
        // With the switch on, the formation turns round after each leg. Otherwise the timer stays
        // past the leg and the members remain standing.
        if (Flag(mv.Param3)) {
            mv.Timer = 0;
            mv.ToCenter = !mv.ToCenter;
        }
        return s;
    }

    // Anything of the obstacle layers but the creature itself in the 0.2 probe.
    bool BlockedByOthers(Entity e, float3 start, float3 direction) const {
        if (!MathHelper::IsValid(direction)) return true;
        if (!F.Physics) return false;
        thread_local std::vector<platform::physics::CastHit> hits;
        hits.clear();
        // All hits are collected because the nearest one can be the creature's own body, which
        // would hide a wall behind it.
        PhysicsHelper::RayCastAll(*F.Physics, PhysicsLayers::DontMove, start, direction, kProbeLength, hits);
        for (const platform::physics::CastHit& hit : hits)
            if (hit.Entity.Index != e.Index || hit.Entity.Version != e.Version) return true;
        return false;
    }

    Step PatrolRandomPoint(Entity e, MonsterMove& mv, CreatureMove& move, EntityTransform& t,
                           app::RandomSeed& random, float addValue, float addFactor) const {
        Step s;
        s.Speed = SetSpeed(mv.Param1, addValue, addFactor, move);
        // Choosing a point takes a frame of its own, in which the creature neither moves nor
        // turns.
        if (!mv.IsMoving) {
            mv.TargetPos = MathHelper::RandomRangePos(random, mv.BornPos, mv.Param2, mv.Param3);
            mv.IsMoving = true;
            return s;
        }
        s.Forward = NormalizeOrZero(mv.TargetPos - t.Position);
        // Arrival and an obstacle end the leg alike: a new point is drawn next frame, so the
        // creature does not keep pushing against a wall.
        if (MathHelper::Distance(mv.TargetPos, t.Position) > kArrivedDist && !BlockedByOthers(e, t.Position, s.Forward)) {
            MoveToPos(t.Position + s.Forward * (s.Speed * F.DeltaTime), move, t);
            s.Active = true;
            return s;
        }
        mv.IsMoving = false;
        return s;
    }

    Step PatrolEnemyDirection(Entity e, const EntityLocation& at, int32_t index, MonsterMove& mv, CreatureMove& move,
                              EntityTransform& t, float addValue, float addFactor) const {
        Step s;
        const MonsterTarget* target = L.Targets.TryGet(at);
        if (!target || !target->HasTarget) {
            StopMove(move);
            return s;
        }
        s.Speed = SetSpeed(mv.Param1, addValue, addFactor, move);
        const float leg = mv.Param2;
        // Members of one group aim from their centre's counterpart, so their legs run parallel.
        const float3 offset = mv.CenterPos - mv.BornPos;
        // For a birth place at (2, 0), a centre at (0, 0) and a target at (0, 10), the direction
        // is taken from (0, 0) and points straight up. A creature at (2, 0) with leg 6 then aims
        // at (2, 6), parallel to the member in the centre.
        auto aim = [&] { mv.TargetPos = t.Position + NormalizeOrZero(target->Pos - (t.Position + offset)) * leg; };
        // The first aim waits until there is a target. After that the goal is fixed, so the charge
        // does not bend when the target moves.
        if (!mv.Init) {
            mv.Init = true;
            aim();
        }
        if (MathHelper::DistanceSq(mv.TargetPos, t.Position) > kLegDoneSq) {
            StepToward(mv.TargetPos, s, move, t);
            // Measured again from the new position, since the step may have carried the creature
            // past the goal.
            s.Forward = NormalizeOrZero(mv.TargetPos - t.Position);
            s.Active = true;
            return s;
        }
        StopMove(move);
        // Tested before the new aim: a creature that is to die at the end of its charge does not
        // start another one.
        if (Flag(mv.Param4)) {
            RequestDeath(e, index);
            return s;
        }
        // Without this switch the old goal stays, and the creature remains at the end of its first
        // leg.
        if (Flag(mv.Param3)) aim();
        s.Forward = NormalizeOrZero(mv.TargetPos - t.Position);
        s.Active = true;
        return s;
    }

    Step PatrolLR(const EntityLocation& at, MonsterMove& mv, CreatureMove& move, EntityTransform& t, float addValue,
                  float addFactor) const {
        Step s;
        const MonsterTarget* target = L.Targets.TryGet(at);
        if (!target || !target->HasTarget) {
            StopMove(move);
            return s;
        }
        s.Speed = SetSpeed(mv.Param1, addValue, addFactor, move);
        const float length = mv.Param2;
        const float amplitude = mv.Param3;
        const float omega = mv.Param4;
        // Also true on the first frame, so the first sweep is set up by the same code as the later
        // ones.
        if (!mv.Init || mv.DistCounter >= length) {
            // Each sweep starts next to where the target is now.
            mv.Init = true;
            mv.MoveLeft = !mv.MoveLeft;
            mv.DistCounter = 0;
            // Puts the creature directly at the start, half a length to the side it will move away
            // from. With length 10 and a sweep to the left, that is 5 to the right of the target.
            t.Position = target->Pos + (mv.CenterPos - mv.BornPos) +
                         float3{mv.MoveLeft ? length / 2 : -length / 2, 0, 0};
        }
        const float wave = amplitude * MathHelper::Sin(omega * mv.Timer + kHalfPi);
        // The wave only bends the direction; the step below always has the length of speed times
        // frame time. With speed 3 and wave 4 the direction is (0.6, 0.8), so only 1.8 a second
        // goes sideways. DistCounter adds up this path length, so a strong wave makes the sweep
        // narrower than `length`.
        const float3 v = float3{mv.MoveLeft ? -s.Speed : s.Speed, wave, 0} * F.DeltaTime;
        const float3 dir = NormalizeOrZero(v);
        MoveToPos(t.Position + dir * (s.Speed * F.DeltaTime), move, t);
        mv.DistCounter += s.Speed * F.DeltaTime;
        mv.Timer += F.DeltaTime;
        // It faces along the sweep, not along the wave.
        s.Forward = float3{mv.MoveLeft ? -1.0f : 1.0f, 0, 0};
        s.Active = true;
        return s;
    }

    Step MoveLR(Entity e, int32_t index, MonsterMove& mv, CreatureMove& move, EntityTransform& t, float addValue,
                float addFactor) const {
        Step s;
        s.Speed = SetSpeed(mv.Param1, addValue, addFactor, move);
        const float width = std::abs(F.ScreenBound.z - F.ScreenBound.x);
        if (!mv.Init) {
            mv.Init = true;
            mv.DistCounter = 0;
            // Born within half a screen of the left edge: it crosses to the right first.
            mv.MoveLeft = !(width / 2 > std::abs(mv.BornPos.x - F.ScreenBound.x));
            // The middle of the crossing, half a width from the birth place. With width 10, left
            // edge -5 and birth at -3, the centre is at 2: the creature runs to 7, then back to
            // -3.
            mv.CenterPos = float3{mv.BornPos.x + (mv.MoveLeft ? -width / 2 : width / 2), mv.BornPos.y, 0};
        }
        const float3 goal = mv.CenterPos + float3{mv.MoveLeft ? -width / 2 : width / 2, 0, 0};
        // A step that would pass the end lands on it: a crosser faster than 0.4 a frame could
        // otherwise step to and fro across its end for ever and never turn or die.
        if (MathHelper::Distance(goal, t.Position) <= s.Speed * F.DeltaTime) {
            s.Forward = NormalizeOrZero(goal - t.Position);
            MoveToPos(goal, move, t);
        } else {
            StepToward(goal, s, move, t);
        }
        s.Active = true;
        if (MathHelper::Distance(goal, t.Position) < kArrivedDist) {
            // Counts finished crossings here. With Param2 2 the creature goes there and back and
            // then dies.
            mv.DistCounter += 1;
            mv.MoveLeft = !mv.MoveLeft;
            if (mv.DistCounter >= static_cast<float>(MathHelper::ToInt(mv.Param2))) {
                RequestDeath(e, index);
                s.Active = false;
            }
        }
        return s;
    }

    // The master's slot: `radius` from it at the creature's own compass angle.
    static float3 Slot(float3 master, float radius, float angle) {
        return master + MathHelper::GetCirclePos(angle, radius);
    }

    Step Follow(Entity e, int32_t index, const CreatureProperties& creature, MonsterMove& mv, CreatureMove& move,
                EntityTransform& t, float addValue, float addFactor) const {
        Step s;
        const CreatureProperties* master = L.Rules.Creatures.TryGet(creature.SummonParent);
        if (!master) {
            StopMove(move);
            return s;
        }
        float3 masterPos;
        if (!WorldPosition(creature.SummonParent, masterPos)) return s;
        // The base speed comes from the master, so a follower keeps pace when the master's speed
        // changes.
        s.Speed = SetSpeed(master->MoveSpeedCopy, addValue, addFactor, move);

        // A running skill move takes precedence over following. The slot is looked at again only
        // once the move is over.
        if (L.SkillMoves.IsEnabled(e)) {
            const CreatureSkillMove& skillMove = *L.SkillMoves.TryGet(e);
            float3 goal = skillMove.TargetPos;
            // Overwrites the fixed position while the target has a world matrix, so a moving
            // target is chased and a vanished one leaves the fixed goal.
            WorldPosition(skillMove.Target, goal);
            const float stop = skillMove.StopDist > 0 ? skillMove.StopDist : kSkillMoveStop;
            if (MathHelper::Distance(t.Position, goal) < stop) {
                StopMove(move);
                SkillHelper::DoSkillTrigger(e, SkillTriggerData(app::ESkillTrigger::SkillMoveOver),
                                            RuleWriter(Writer, index), L.Rules);
                // Switched off together with the trigger, so that one skill move reports its end
                // once.
                Writer.SetComponentEnabled<CreatureSkillMove>(index, e, false);
                // A pause after the skill move uses the common move lock, which stops this system
                // before it reaches any mode.
                if (skillMove.StopTime > 0) {
                    Writer.SetComponent(index, e, DisableMoveTag{0, skillMove.StopTime});
                    Writer.SetComponentEnabled<DisableMoveTag>(index, e, true);
                }
                return s;
            }
            StepToward(goal, s, move, t);
            s.Active = true;
            return s;
        }

        const float3 slot = Slot(masterPos, mv.Param1, mv.AroundAngle);
        const float d = MathHelper::Distance(t.Position, slot);
        if (d > kCatchUpDist) {
            // At distance 6 the speed doubles, at 3 it is unchanged, so there is no jump at the
            // threshold. The result is stored too, so the animation speeds up with the run.
            s.Speed = s.Speed * d / kCatchUpDist;
            move.MoveSpeedResult = s.Speed;
        }
        // Init means under way. The follower sets off only beyond Param2 and then walks until it
        // is within 0.2; a single threshold would make it start and stop with each small move of
        // the master.
        if (!mv.Init) {
            if (d > mv.Param2) mv.Init = true;
            return s;
        }
        s.Active = true;
        if (d > kArrivedDist) {
            StepToward(slot, s, move, t);
            return s;
        }
        mv.Init = false;
        StopMove(move);
        return s;
    }

    Step FollowMasterNearEnemy(Entity e, int32_t index, const CreatureProperties& creature, MonsterMove& mv,
                               CreatureMove& move, EntityTransform& t, float addValue, float addFactor) const {
        Step s;
        const CreatureProperties* master = L.Rules.Creatures.TryGet(creature.SummonParent);
        float3 masterPos;
        if (!master || !WorldPosition(creature.SummonParent, masterPos)) {
            StopMove(move);
            return s;
        }
        const float radius = mv.Param1;
        const float rest = mv.Param2;
        const float leash = mv.Param3;
        const float standOff = mv.Param4 > 0 ? mv.Param4 : kStandOff;
        s.Speed = SetSpeed(master->MoveSpeedCopy * kServantSpeedFactor, addValue, addFactor, move);

        float3 enemyPos;
        // The order matters: WorldPosition fills enemyPos, which is read only when the whole test
        // holds.
        const bool engaged = !mv.CurrentTarget.IsNull() && WorldPosition(mv.CurrentTarget, enemyPos) &&
                             !L.Dead.IsEnabled(mv.CurrentTarget);
        if (engaged) {
            // The leash runs from the master to the enemy, so a servant gives up its enemy when
            // the master walks away.
            if (MathHelper::Distance(masterPos, enemyPos) > leash) {
                mv.CurrentTarget = Entity::Null();
                return s;
            }
            if (L.Attacks.IsEnabled(e)) {
                // An attack was just made: the enemy is chosen afresh next frame.
                Writer.SetComponentEnabled<InAttackTag>(index, e, false);
                mv.CurrentTarget = Entity::Null();
                return s;
            }
            // A point just in front of the enemy on the master's side. With the enemy at (10, 0),
            // the master at (0, 0) and a stand-off of 0.5, it is (9.5, 0).
            const float3 stand = enemyPos + NormalizeOrZero(masterPos - enemyPos) * standOff;
            const float d = MathHelper::Distance(t.Position, stand);
            // Two distances again: it walks until within 0.2 of the stand and sets off again only
            // when farther from it than standOff.
            if (mv.IsMoving) {
                if (d < kArrivedDist) {
                    mv.IsMoving = false;
                    StopMove(move);
                } else {
                    StepToward(stand, s, move, t);
                }
            } else {
                if (d > standOff) mv.IsMoving = true;
                s.Forward = NormalizeOrZero(enemyPos - t.Position);
            }
            // Names the enemy while engaged, walking or standing. The command is queued, so other
            // code sees it after playback.
            Writer.SetComponent(index, e, MonsterTarget{true, enemyPos, mv.CurrentTarget});
            s.Active = true;
            return s;
        }

        Entity chosen = Entity::Null();
        if (F.Physics) {
            thread_local std::vector<Entity> candidates;
            // Searches around the master and with the master's team, so servants of one master
            // look at the same enemies wherever they stand.
            PhysicsHelper::OverlapEnemies(e, *F.Physics, masterPos, leash, L.Tags, L.Dead, master->AtkValue.Team,
                                          app::EHitRule::Enemy, candidates);
            float best = 0;
            for (const Entity c : candidates) {
                float3 p;
                if (L.AutoTargetBans.IsEnabled(c) || !WorldPosition(c, p)) continue;
                const float dsq = MathHelper::DistanceSq(masterPos, p);
                // Keeps the candidate nearest to the master; on equal distances the first one
                // found stays.
                if (chosen.IsNull() || dsq < best) {
                    chosen = c;
                    best = dsq;
                }
            }
        }
        if (!chosen.IsNull()) {
            Writer.SetComponentEnabled<MonsterIsSummonTargetTag>(index, chosen, true);
            mv.CurrentTarget = chosen;
            // Starts the approach in the next frame without waiting for the standOff test. This
            // frame only makes the choice.
            mv.IsMoving = true;
            return s;
        }

        const float3 slot = Slot(masterPos, radius, mv.AroundAngle);
        const float d = MathHelper::Distance(t.Position, slot);
        // Replaces the source by the master's plain speed, so the servant's extra quarter also
        // shows in its animation rate.
        move.MoveSpeedSource = master->MoveSpeedCopy;
        if (mv.IsMoving) {
            s.Forward = NormalizeOrZero(slot - t.Position);
            if (d > kArrivedDist) {
                StepToward(slot, s, move, t);
            } else {
                mv.IsMoving = false;
                StopMove(move);
            }
            s.Active = true;
            return s;
        }
        // Sets off in the next frame when the slot is farther away than `rest`; the walk then ends
        // within 0.2 of it.
        if (d > rest) mv.IsMoving = true;
        // Resting by its master it names no enemy.
        Writer.SetComponent(index, e, MonsterTarget{false, float3{}, Entity::Null()});
        mv.CurrentTarget = Entity::Null();
        return s;
    }

    // The state checks come first, so a creature that may not move costs no bonus sums and no mode
    // step. Each early return also skips the wind at the end.
    void operator()(Entity e, int32_t index, MonsterMove& mv, CreatureMove& move, EntityTransform& t,
                    app::RandomSeed& random, const MonsterProperties& monster) const {
        // Found once for the states, the creature, its target, its facing and its frame rate.
        const platform::ecs::EntityLocation at = L.Dead.Locate(e);
        // Left entirely alone: even InMove keeps its value, unlike in the states tested next.
        if (L.Dashing.IsEnabled(at) || L.Repel.IsEnabled(at)) return;
        if (L.Dead.IsEnabled(at) || L.Freeze.IsEnabled(at) || L.MoveLock.IsEnabled(at) || L.Born.IsEnabled(at)) {
            StopMove(move);
            return;
        }
        const CreatureProperties* creature = L.Rules.Creatures.TryGet(at);
        if (!creature) return;
        // This pause holds only the monsters' own team, so summons that fight for another team
        // keep moving.
        if (F.InMonsterPause && creature->AtkValue.Team == ETeamId::Monster) {
            StopMove(move);
            return;
        }
        float addFactor = 0, addValue = 0;
        CreatureHelper::GetMoveSpeedAdd(e, *creature, L.Rules, addFactor, addValue);

        Step s;
        switch (mv.Mode) {
        case app::EMonsterMoveMode::Direct: s = Direct(at, mv, move, t, addValue, addFactor); break;
        case app::EMonsterMoveMode::Round: s = Round(at, *creature, monster, mv, move, t, addValue, addFactor); break;
        case app::EMonsterMoveMode::RandomEnemy:
            s = RandomEnemy(e, *creature, mv, move, t, random, addValue, addFactor);
            break;
        case app::EMonsterMoveMode::KeepDist: s = KeepDist(at, mv, move, t, addValue, addFactor); break;
        case app::EMonsterMoveMode::ToFormationCenter: s = ToFormationCenter(mv, move, t, addValue, addFactor); break;
        case app::EMonsterMoveMode::PatrolRandomPoint:
            s = PatrolRandomPoint(e, mv, move, t, random, addValue, addFactor);
            break;
        case app::EMonsterMoveMode::PatrolEnemyDirection:
            s = PatrolEnemyDirection(e, at, index, mv, move, t, addValue, addFactor);
            break;
        case app::EMonsterMoveMode::PatrolLR: s = PatrolLR(at, mv, move, t, addValue, addFactor); break;
        case app::EMonsterMoveMode::MoveLR: s = MoveLR(e, index, mv, move, t, addValue, addFactor); break;
        case app::EMonsterMoveMode::Follow: s = Follow(e, index, *creature, mv, move, t, addValue, addFactor); break;
        case app::EMonsterMoveMode::FollowMasterNearEnemy:
            s = FollowMasterNearEnemy(e, index, *creature, mv, move, t, addValue, addFactor);
            break;
        default: break;  // None and values outside the modes: wind only
        }

        if (s.Active) {
            RuleWriter rules(Writer, index);
            // Counts the intended path, speed times frame time, not the distance between the old
            // and the new position.
            if (s.Speed > 0) CreatureHelper::CountMoveDist(e, move, s.Speed * F.DeltaTime, L.Rules, rules);
            const MonsterConfig* row = L.MonsterRows.Find(monster.Id);
            if (row && !row->BanTurn && MathHelper::IsValid(s.Forward))
                CreatureHelper::UpdateFaceForward(e, at, s.Forward, L.Forwards, L.Dashing,
                                                  CommandRecorder(Writer, index));
            const CreatureFps* fps = L.Fps.TryGet(at);
            // FpsFactorZero leaves the rate as it is, and a source of 0 cannot be divided by.
            if (fps && !fps->FpsFactorZero && move.MoveSpeedSource > 0) {
                // A source of 4 and a result of 6 play the animation at 1.5 times its rate.
                const float f = move.MoveSpeedResult / move.MoveSpeedSource;
                // A factor that holds its value needs no command: nothing else in this system's
                // buffer writes either component, so playing it back would change no byte.
                if (!SameBits(fps->FpsFactor, f)) Writer.SetComponent(index, e, CreatureFps{false, f});
                // Compared on its own, because a creature may lack this component or hold a
                // different value in it.
                const MaterialFpsFactor* material = L.FpsFactors.TryGet(at);
                if (material && !SameBits(material->Value, f)) Writer.SetComponent(index, e, MaterialFpsFactor{f});
            }
        }
        // Comes last so that it acts on the position the mode has set. It also reaches creatures
        // whose step was inactive.
        CreatureHelper::CalcWindPos(F.Wind, e, F.DeltaTime, t, L.Rules);
    }
};

void MonsterMoveSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    auto& w = GetWorld();
    Movers_ = Query<MonsterMove, CreatureMove, EntityTransform, app::RandomSeed, const MonsterProperties>();
    L_.Cache = Lookup<CacheProperties>();
    L_.Tags = Lookup<CreatureTag>();
    L_.Dashing = Lookup<InDashingTag>();
    L_.Repel = Lookup<InRepelTag>();
    L_.Dead = Lookup<InDeadTag>();
    L_.Freeze = Lookup<InFreezeTag>();
    L_.MoveLock = Lookup<DisableMoveTag>();
    L_.Born = Lookup<InBornTag>();
    L_.Targets = Lookup<MonsterTarget>();
    L_.WorldMatrices = Lookup<platform::ecs::WorldMatrix>();
    L_.AutoTargetBans = Lookup<DisableAutoTargetTag>();
    L_.Forwards = Lookup<CreatureForward>();
    L_.Fps = Lookup<CreatureFps>();
    L_.FpsFactors = Lookup<MaterialFpsFactor>();
    L_.SkillMoves = Lookup<CreatureSkillMove>();
    L_.Attacks = Lookup<InAttackTag>();
    L_.Rules = RuleLookups(w);
}

void MonsterMoveSystem::OnUpdate() {
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    // A pause skips the whole loop, so timers, angles and wind all stand still.
    if (!global || global->InPause()) return;
    const app::MissionParams params = global->MissionParams();
    Frame f;
    f.DeltaTime = DeltaTime();
    f.InMonsterPause = global->InMonsterPause();
    f.ForceStopDist = params.MonsterStopDist;
    f.ForceMoveSpeed = params.MonsterForceMoveSpeed;
    f.LocalPlayerEntity = world.GetSingletonEntity<LocalPlayerTag>();
    f.CacheEntity = world.GetSingletonEntity<CacheProperties>();
    // Done before the loop starts, since the workers only read the rows.
    L_.MonsterRows.Refresh(f.CacheEntity, L_.Cache);
    // May be null; the mode steps test it before each query.
    f.Physics = world.GetResource<platform::physics::PhysicsWorld>();
    f.ScreenBound = global->ScreenBound();
    // The hero's buffs do not change during the loop: its wind is summed once, not per mover.
    f.Wind = CreatureHelper::GetWind(f.LocalPlayerEntity, L_.Rules);
    Job job{f, L_, Commands().AsParallelWriter()};
    Movers_.ParallelForEach(job);
}

}  // namespace battle
