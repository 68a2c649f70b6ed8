/*
 * Moves the local hero by writing straight to his transform. StepOf reduces the stick to a unit
 * direction and a strength, or to nothing. OnUpdate then refreshes the speed, takes the step if no
 * state forbids it, and updates the wind last, so that the wind gets the new position. The lookups
 * are set up once in OnCreate, and a dead hero is skipped whole.
 */
#include "battle/Player/PlayerMoveSystem.h"

#include <algorithm>
#include <cmath>

#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/CreatureMove.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CreatureHelper.h"
#include "battle/rules/PhysicsHelper.h"
#include "platform/ecs/Transforms.h"
#include "platform/physics/PhysicsWorld.h"

namespace battle {

using platform::ecs::Entity;
using platform::engine::float3;

std::optional<PlayerMoveSystem::Step> PlayerMoveSystem::StepOf(const InputProperties& input) {
    const float x = input.MoveDirection.x;
    const float y = input.MoveDirection.y;
    if (input.MoveMode != EMoveJoyMode::Walk || (x == 0.0f && y == 0.0f)) return std::nullopt;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(input.MovePercent)) return std::nullopt;
    const float length = std::sqrt(x * x + y * y);
    const float3 d{x / length, y / length, 0};
    // Squaring can leave the float range although both inputs are finite: (1e30, 0) gives an
    // infinite length and a zero direction, (1e-30, 0) a zero length and an infinite direction.
    // Both count as no step.
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || (d.x == 0.0f && d.y == 0.0f)) return std::nullopt;
    return Step{d, std::clamp(input.MovePercent, 0.0f, 1.0f)};
}

void PlayerMoveSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    auto& w = GetWorld();
    Dead_ = w.Lookup<InDeadTag>();
    Dashing_ = w.Lookup<InDashingTag>();
    Frozen_ = w.Lookup<InFreezeTag>();
    Locked_ = w.Lookup<DisableMoveTag>();
    Born_ = w.Lookup<InBornTag>();
    Rules_ = RuleLookups(w);
}

void PlayerMoveSystem::OnUpdate() {
    auto& world = GetWorld();
    const Entity globalEntity = world.GetSingletonEntity<GlobalInitialized>();
    auto global = GlobalAspect::TryGet(world, globalEntity);
    const auto* input = world.TryGetComponent<InputProperties>(globalEntity);
    if (!global || !input || global->InPause()) return;

    const float dt = DeltaTime();
    const Entity localPlayer = world.GetSingletonEntity<LocalPlayerTag>();
    const std::optional<Step> step = StepOf(*input);
    const platform::physics::PhysicsWorld* physics = world.GetResource<platform::physics::PhysicsWorld>();
    platform::ecs::CommandBuffer& cmd = Commands();

    // These tags can be present but switched off, so presence alone does not count.
    auto enabled = [](const auto& lookup, Entity e) { return lookup.HasComponent(e) && lookup.IsEnabled(e); };
    world.Query<const LocalPlayerTag, CreatureMove, CreatureForward, platform::ecs::EntityTransform>().ForEach(
        [&](Entity e, const LocalPlayerTag&, CreatureMove& move, CreatureForward& forward,
            platform::ecs::EntityTransform& transform) {
            if (enabled(Dead_, e)) return;
            const bool mayWalk =
                !enabled(Dashing_, e) && !enabled(Frozen_, e) && !enabled(Locked_, e) && !enabled(Born_, e);
            float addFactor = 0;
            float addValue = 0;
            // The speed is worked out before the walk check, so MoveSpeedResult stays current for
            // a hero who stands still or is locked.
            CreatureHelper::GetMoveSpeedAdd(e, Rules_, addFactor, addValue);
            const float speed = BuffHelper::CalcFactor(move.MoveSpeedSource + addValue, addFactor);
            move.MoveSpeedResult = speed;

            if (mayWalk && step) {
                // With dt 0.02, speed 5 and half deflection the step is 0.05 long. A deflection of
                // 0 moves nothing but still sets the walking flag and turns the hero.
                const float dist = dt * speed * step->Percent;
                if (physics)
                    transform.Position =
                        PhysicsHelper::Move(*physics, transform.Position, step->Direction, dist, ObstacleSkin);
                else
                    transform.Position = transform.Position + step->Direction * dist;
                // Counts the distance asked for: if an obstacle shortens the step, the full length
                // is still counted.
                CreatureHelper::CountMoveDist(e, move, dist, Rules_, cmd);
                move.InMove = true;
                forward.MoveForward = step->Direction;
                forward.FaceForward = step->Direction;
                forward.LookingLeft = step->Direction.x < 0;
            } else if (move.InMove) {
                // The facing is left alone, so a hero who stops keeps looking the way he last
                // walked.
                move.InMove = false;
            }
            CreatureHelper::CalcWindPos(localPlayer, e, dt, transform, Rules_);
        });
}

}  // namespace battle
