/*
 * Measures how far each monster with teleport data is from its target and moves those beyond their
 * limit to a new random place. OnUpdate copies the pause flag and map size into one Frame, filters
 * out monsters that must stay put and hands the rest to Teleport. Each call writes only its own
 * monster's components, which lets the job run in parallel.
 */
#include "battle/Monster/MonsterTeleportSystem.h"

#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/CreatureHelper.h"

namespace battle {

using platform::ecs::Entity;
using platform::engine::float3;

void MonsterTeleportSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Monsters_ = Query<const MonsterTeleportData, const MonsterTarget, platform::ecs::EntityTransform, app::RandomSeed,
                      const CreatureProperties>();
    Dead_ = Lookup<InDeadTag>();
    Freeze_ = Lookup<InFreezeTag>();
    Born_ = Lookup<InBornTag>();
}

bool MonsterTeleportSystem::Teleport(const Frame& f, const MonsterTeleportData& data, const MonsterTarget& target,
                                     platform::ecs::EntityTransform& transform, app::RandomSeed& random) {
    if (!target.HasTarget) return false;
    const float3 p = transform.Position;
    const float3 t = target.Pos;
    const float dz = t.z - p.z;
    float dx = t.x - p.x;
    float dy = t.y - p.y;
    // On a strip only the distance along its open direction counts.
    if (f.MapHeight > 0)
        dy = 0;
    else if (f.MapWidth > 0)
        dx = 0;
    // Compares squares, so no root is needed, and exactly OverDist still counts as near. With
    // OverDist 20 on a map with MapHeight above 0, dx 15 and dy 30 give 225 against 400: the
    // monster stays.
    if (!(dx * dx + dy * dy + dz * dz > data.OverDist * data.OverDist)) return false;
    // Width and Height shrink but RandomRange is passed whole; a Width of 20 becomes 17.
    transform.Position =
        CreatureHelper::GetRandomShapePosition(f.MapWidth, f.MapHeight, data.Shape, t, random,
                                               data.Width * ShapeShrink, data.Height * ShapeShrink, data.RandomRange);
    return true;
}

void MonsterTeleportSystem::OnUpdate() {
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    const Frame f{global->InMonsterPause(), global->MapWidth(), global->MapHeight()};
    Monsters_.ParallelForEach([&](Entity e, const MonsterTeleportData& data, const MonsterTarget& target,
                                  platform::ecs::EntityTransform& transform, app::RandomSeed& random,
                                  const CreatureProperties& creature) {
        // The monster pause holds only the Monster team; creatures of other teams are still put
        // back.
        if (f.InMonsterPause && creature.AtkValue.Team == ETeamId::Monster) return;
        if (Dead_.IsEnabled(e) || Freeze_.IsEnabled(e) || Born_.IsEnabled(e)) return;
        Teleport(f, data, target, transform, random);
    });
}

}  // namespace battle
