#include "battle/Monster/MonsterMoveSystem.h"

#include <vector>

#include "app/Utility/MathHelper.h"
#include "battle/Common/MaterialFpsFactor.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Monster/MonsterSteps.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/CreatureHelper.h"
#include "battle/rules/PhysicsHelper.h"
#include "battle/rules/PhysicsLayers.h"
#include "platform/physics/PhysicsWorld.h"

namespace battle {

using app::MathHelper;
using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float3;
using MonsterSteps::NormalizeOrZero;

namespace {

// Obstacle probe of the modes that keep away from walls.
constexpr float kProbeLength = 0.2f;
// RandomEnemy: the goal without a target lies this far to the left of the master (or itself).
constexpr float kIdleGoalOffset = 1.5f;
constexpr float kReachedSq = 0.5f;
// KeepDist: the band around the wanted distance, and when a creature has joined its circle.
constexpr float kBandLow = 0.9f;
constexpr float kBandHigh = 1.1f;
constexpr float kJoinedDist = 0.1f;

bool Flag(float param) { return MathHelper::ToInt(param) == 1; }

}  // namespace

struct MonsterMoveSystem::Job {
    const Frame& F;
    const Lookups& L;
    mutable platform::ecs::CommandBuffer::ParallelWriter Writer;

    // A mode step's outputs.
    struct Step {
        float3 Forward;
        float Speed = 0;
        bool Active = false;
    };

    static void MoveToPos(float3 position, CreatureMove& move, EntityTransform& t) {
        t.Position = position;
        move.InMove = true;
    }
    static void StopMove(CreatureMove& move) { move.InMove = false; }

    void StepToward(float3 point, Step& s, CreatureMove& move, EntityTransform& t) const {
        s.Forward = NormalizeOrZero(point - t.Position);
        MoveToPos(t.Position + s.Forward * (s.Speed * F.DeltaTime), move, t);
    }

    // A zero or non-finite direction is not probed and counts as blocked.
    bool Blocked(float3 start, float3 direction) const {
        if (!MathHelper::IsValid(direction)) return true;
        if (!F.Physics) return false;
        platform::physics::CastHit hit;
        return PhysicsHelper::RayCast(*F.Physics, PhysicsLayers::DontMove, start, direction, kProbeLength, hit);
    }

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

    static float SetSpeed(float base, float addValue, float addFactor, CreatureMove& move) {
        const float speed = BuffHelper::CalcFactor(base + addValue, addFactor);
        move.MoveSpeedSource = base;
        move.MoveSpeedResult = speed;
        return speed;
    }

    Step Direct(Entity e, MonsterMove& mv, CreatureMove& move, EntityTransform& t, float addValue,
                float addFactor) const {
        Step s;
        s.Speed = SetSpeed(mv.Param1, addValue, addFactor, move);
        const MonsterTarget* target = L.Targets.TryGet(e);
        if (!target || !target->HasTarget) {
            StopMove(move);
            return s;
        }
        const float stop = F.ForceStopDist > 0 ? F.ForceStopDist : mv.Param2;
        if (F.ForceMoveSpeed > 0) s.Speed = move.MoveSpeedSource = move.MoveSpeedResult = F.ForceMoveSpeed;
        s.Active = true;
        if (MathHelper::DistanceSq(target->Pos, t.Position) > stop * stop) StepToward(target->Pos, s, move, t);
        else StopMove(move);
        return s;
    }

    Step Round(Entity e, const CreatureProperties& creature, const MonsterProperties& monster, MonsterMove& mv,
               CreatureMove& move, EntityTransform& t, float addValue, float addFactor) const {
        Step s;
        s.Speed = SetSpeed(mv.Param2, addValue, addFactor, move);
        const float radius = mv.Param3;
        const float k = mv.Param4 == 0 ? 1.0f : mv.Param4;
        float3 center = monster.BornPos;
        MasterPosition(creature, center);
        mv.AroundAngle += k * MathHelper::SpeedToCircleAngle(s.Speed, F.DeltaTime, radius);
        const float3 point = center + MathHelper::GetCirclePos(mv.AroundAngle, radius);
        s.Forward = NormalizeOrZero(point - t.Position);
        if (Flag(mv.Param5)) {
            t.Position += (point - t.Position) * (F.DeltaTime * 0.5f);
            move.InMove = true;
        } else {
            MoveToPos(point, move, t);
        }
        if (const MonsterTarget* target = L.Targets.TryGet(e)) s.Forward = NormalizeOrZero(target->Pos - point);
        s.Active = true;
        return s;
    }

    Step RandomEnemy(Entity e, const CreatureProperties& creature, MonsterMove& mv, CreatureMove& move,
                     EntityTransform& t, app::RandomSeed& random, float addValue, float addFactor) const {
        Step s;
        s.Speed = SetSpeed(mv.Param5, addValue, addFactor, move);
        float3 master;
        const bool hasMaster = MasterPosition(creature, master);
        if (mv.CurrentTarget.IsNull()) {
            thread_local std::vector<Entity> candidates;
            candidates.clear();
            if (F.Physics)
                PhysicsHelper::OverlapEnemies(e, *F.Physics, t.Position, mv.Param2, L.Tags, L.Dead,
                                              creature.AtkValue.Team, app::EHitRule::Enemy, candidates);
            size_t kept = 0;
            for (const Entity c : candidates) {
                float3 p;
                if (!WorldPosition(c, p)) continue;
                if (MathHelper::DistanceSq(t.Position, p) < mv.Param1 * mv.Param1) continue;
                if (L.AutoTargetBans.IsEnabled(c)) continue;
                if (hasMaster) {
                    const float d = MathHelper::DistanceSq(master, p);
                    if (d < mv.Param3 * mv.Param3 || d > mv.Param4 * mv.Param4) continue;
                }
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
        mv.Dir += (NormalizeOrZero(goal - t.Position) - mv.Dir) * (mv.Param6 * F.DeltaTime);
        s.Forward = mv.Dir;
        MoveToPos(t.Position + mv.Dir * (F.DeltaTime * s.Speed), move, t);
        if (MathHelper::DistanceSq(goal, t.Position) < kReachedSq) {
            mv.PrevTarget = mv.CurrentTarget;
            mv.CurrentTarget = Entity::Null();
        }
        s.Active = true;
        return s;
    }

    Step KeepDist(Entity e, MonsterMove& mv, CreatureMove& move, EntityTransform& t, float addValue,
                  float addFactor) const {
        Step s;
        s.Speed = SetSpeed(mv.Param1, addValue, addFactor, move);
        const float radius = mv.Param2;
        const MonsterTarget* target = L.Targets.TryGet(e);
        if (!target || !target->HasTarget) {
            StopMove(move);
            return s;
        }
        const float3 to = target->Pos;
        const float d = MathHelper::Distance(to, t.Position);
        const float3 u = NormalizeOrZero(to - t.Position);
        if (d > kBandHigh * radius || d < kBandLow * radius) {
            const bool tooFar = d > kBandHigh * radius;
            if (!tooFar && Blocked(t.Position, -u)) return s;
            StepToward(tooFar ? to : to - u * radius, s, move, t);
            mv.AroundAngle = MathHelper::Forward2Angle(-u);
            mv.CenterPos = to;
            mv.ToCenter = true;
            s.Active = true;
            return s;
        }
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
        const float angle = mv.AroundAngle + MathHelper::SpeedToCircleAngle(s.Speed, F.DeltaTime, radius);
        const float3 point = mv.CenterPos + MathHelper::GetCirclePos(angle, radius);
        if (Blocked(t.Position, NormalizeOrZero(point - t.Position))) return s;
        mv.AroundAngle = angle;
        MoveToPos(point, move, t);
        s.Forward = u;
        s.Active = true;
        return s;
    }

    void operator()(Entity e, int32_t index, MonsterMove& mv, CreatureMove& move, EntityTransform& t,
                    app::RandomSeed& random, const MonsterProperties& monster) const {
        if (L.Dashing.IsEnabled(e) || L.Repel.IsEnabled(e)) return;
        if (L.Dead.IsEnabled(e) || L.Freeze.IsEnabled(e) || L.MoveLock.IsEnabled(e) || L.Born.IsEnabled(e)) {
            StopMove(move);
            return;
        }
        const CreatureProperties* creature = L.Rules.Creatures.TryGet(e);
        if (!creature) return;
        if (F.InMonsterPause && creature->AtkValue.Team == ETeamId::Monster) {
            StopMove(move);
            return;
        }
        float addFactor = 0, addValue = 0;
        CreatureHelper::GetMoveSpeedAdd(e, L.Rules, addFactor, addValue);

        Step s;
        switch (mv.Mode) {
        case app::EMonsterMoveMode::Direct: s = Direct(e, mv, move, t, addValue, addFactor); break;
        case app::EMonsterMoveMode::Round: s = Round(e, *creature, monster, mv, move, t, addValue, addFactor); break;
        case app::EMonsterMoveMode::RandomEnemy:
            s = RandomEnemy(e, *creature, mv, move, t, random, addValue, addFactor);
            break;
        case app::EMonsterMoveMode::KeepDist: s = KeepDist(e, mv, move, t, addValue, addFactor); break;
        default: break;  // no step of its own yet: wind only
        }

        if (s.Active) {
            RuleWriter rules(Writer, index);
            if (s.Speed > 0) CreatureHelper::CountMoveDist(e, move, s.Speed * F.DeltaTime, L.Rules, rules);
            MonsterConfig row;
            if (CacheHelper::GetMonsterConfig(monster.Id, F.CacheEntity, L.Cache, row) && !row.BanTurn &&
                MathHelper::IsValid(s.Forward))
                CreatureHelper::UpdateFaceForward(e, s.Forward, L.Forwards, L.Dashing, CommandRecorder(Writer, index));
            const CreatureFps* fps = L.Fps.TryGet(e);
            if (fps && !fps->FpsFactorZero && move.MoveSpeedSource > 0) {
                const float f = move.MoveSpeedResult / move.MoveSpeedSource;
                Writer.SetComponent(index, e, CreatureFps{false, f});
                if (L.FpsFactors.HasComponent(e)) Writer.SetComponent(index, e, MaterialFpsFactor{f});
            }
        }
        CreatureHelper::CalcWindPos(F.LocalPlayerEntity, e, F.DeltaTime, t, L.Rules);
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
    L_.Rules = RuleLookups(w);
}

void MonsterMoveSystem::OnUpdate() {
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    const app::MissionParams params = global->MissionParams();
    Frame f;
    f.DeltaTime = DeltaTime();
    f.InMonsterPause = global->InMonsterPause();
    f.ForceStopDist = params.MonsterStopDist;
    f.ForceMoveSpeed = params.MonsterForceMoveSpeed;
    f.LocalPlayerEntity = world.GetSingletonEntity<LocalPlayerTag>();
    f.CacheEntity = world.GetSingletonEntity<CacheProperties>();
    f.Physics = world.GetResource<platform::physics::PhysicsWorld>();
    Job job{f, L_, Commands().AsParallelWriter()};
    Movers_.ParallelForEach(job);
}

}  // namespace battle
