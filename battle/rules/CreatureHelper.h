// Creature rules shared by the battle systems: movement, crit, the damage formula and the kill
// bookkeeping; where monsters appear (formations around a centre, random points on a shape, the
// map's allowed area), sprite facing and the test for monsters that move. The random rules advance
// only the generator handed to them.
#pragma once

#include <cstdint>

#include "app/Game/ECollisionType.h"
#include "app/Game/ECreatureType.h"
#include "app/Game/EElement.h"
#include "app/Game/FightProps.h"
#include "app/Game/ESpawnShape.h"
#include "app/Utility/ESide.h"
#include "app/Utility/RandomSeed.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "platform/engine/VectorTypes.h"
#include "battle/Creature/ETeamId.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CommandRecorder.h"
#include "battle/rules/RuleLookups.h"
#include "battle/rules/RuleWriter.h"
#include "platform/ecs/ComponentLookup.h"
#include "platform/ecs/Transforms.h"
#include "platform/physics/BodyComponents.h"
#include "platform/ecs/Entity.h"

namespace battle {

struct CreatureForward;
struct CreatureProperties;
struct HybridActionBuffer;
struct MaterialOffset;
struct MaterialTiling;
struct CreatureMove;
struct InDashingTag;

class CreatureHelper {
public:
    using float2 = platform::engine::float2;
    using float3 = platform::engine::float3;
    using Entity = platform::ecs::Entity;

    // ---- the creature set ------------------------------------------------------------------------
    // Records the component set every creature carries: 16 set-up components and buffers, then 32
    // request and state components, zeroed and disabled. CurHp = maxHp x hpPercent, truncated.
    static void InitAsCreature(app::ECreatureType type, app::EElement element, uint32_t randomSeed, ETeamId team,
                               const app::FightProps& props, int32_t maxHp, CommandRecorder ecb, Entity entity,
                               float atk, float crit, float critDamage, float moveSpeed, float scale,
                               float hpPercent, Entity summonParent, int32_t summonMonsterId, int32_t mass,
                               app::ECollisionType collisionType);

    // Every collision class but Static_All and Static_Character moves.
    static constexpr bool IsDynamicMonster(app::ECollisionType type) {
        return type != app::ECollisionType::Static_All && type != app::ECollisionType::Static_Character;
    }

    // ---- formations ----------------------------------------------------------------------------
    // The most members one formation may have; the spawner caps its monsters at the same number.
    static constexpr int32_t MaxFormationMonsters = 1000;

    // Formation monsters: no summon parent, the formation's DelayDestroy, birth angle 0, scale
    // factor 0, the spawn record's type, full hit points, and dying with the spawn record they
    // depend on. A missing monster row records nothing beyond the constructor's error line.
    static void SpawnFormationMonster(GlobalAspect& global, const CacheAspect& cache, int32_t monsterId,
                                      const SpawnMonsterProperties& spawn, const app::FightProps& props, ETeamId team,
                                      float3 bornPos, float3 center, float formationDist, app::ESide side,
                                      const SpawnMonsterFormation& formation, platform::ecs::CommandBuffer& ecb);
    // Monsters on an ellipse around the centre, from +x counter-clockwise, facing Up.
    static void SpawnFormationOval(GlobalAspect& global, const CacheAspect& cache, int32_t monsterId,
                                   const SpawnMonsterProperties& spawn, const app::FightProps& props, ETeamId team,
                                   float3 center, const SpawnMonsterFormation& formation,
                                   platform::ecs::CommandBuffer& ecb);
    // Monsters on the rows (allowVert) and columns (allowHoriz) of a rectangle; a bounded map
    // direction centres it on 0.
    static void SpawnFormationRect(GlobalAspect& global, const CacheAspect& cache, int32_t monsterId,
                                   const SpawnMonsterProperties& spawn, const app::FightProps& props, ETeamId team,
                                   float3 center, const SpawnMonsterFormation& formation,
                                   platform::ecs::CommandBuffer& ecb, bool allowVert, bool allowHoriz);
    // The count the spawn bookkeeping expects (the loops include both ends of a side, so a side that
    // is a whole multiple of the interval makes one monster more). 0 for a formation that would be
    // refused: an interval that is not finite and positive, a side that is not finite, or more than
    // MaxFormationMonsters positions.
    static int32_t GetFormationMonsterCount(app::ESpawnShape shape, float splitInterval, float width, float height);
    // False for a formation that must not be built (see GetFormationMonsterCount).
    static bool IsFormationBuildable(float splitInterval, float width, float height);
    // Positions the formation loops visit, counting stops one past MaxFormationMonsters. The centre
    // matters for rectangles only (float steps from its left and bottom).
    static int32_t CountOvalPositions(float splitInterval);
    static int32_t CountRectPositions(float splitInterval, float width, float height, float2 center, bool allowVert,
                                      bool allowHoriz);

    // ---- random spawn points -------------------------------------------------------------------
    // A point on the shape around the start (the map's centre in a bounded direction), jittered by
    // the random range; on a map bounded both ways never closer to the start than
    // (width + height) / 4. An unknown shape is logged and gives the start.
    static float3 GetRandomShapePosition(int32_t mapWidthLimit, int32_t mapHeightLimit, app::ESpawnShape shape,
                                         float3 startPos, app::RandomSeed& random, float width, float height,
                                         float randomRange);
    static float3 RandomEllipsePosition(app::RandomSeed& random, float3 position, float width, float height,
                                        float randomRange, int32_t mapWidthLimit, int32_t mapHeightLimit);
    static float3 RandomRectanglePosition(app::RandomSeed& random, float3 position, float width, float height,
                                          float randomRange, int32_t mapWidthLimit, int32_t mapHeightLimit);
    static float3 RandomHorizPosition(app::RandomSeed& random, float3 position, float width, float height,
                                      float randomRange, int32_t mapWidthLimit, int32_t mapHeightLimit);
    static float3 RandomVertPosition(app::RandomSeed& random, float3 position, float width, float height,
                                     float randomRange, int32_t mapWidthLimit, int32_t mapHeightLimit);
    // Moves a position 2 inside an allowed range it left, then jitters it by up to 1 on x and y
    // (three draws); an untouched position comes back as it is, with no draw.
    static float3 ResetPositionByMapAllow(app::RandomSeed& random, float3 position, float2 allowX, float2 allowY);

    // ---- motion --------------------------------------------------------------------------------
    // Turns the sprite to the direction (x < 0 looks left); nothing while dashing or for an
    // entity without CreatureForward.
    static void UpdateFaceForward(Entity entity, float3 direction,
                                  const platform::ecs::ComponentLookup<CreatureForward>& forwards,
                                  const platform::ecs::ComponentLookup<InDashingTag>& dashing, CommandRecorder ecb);
    // The same for a caller that has found the entity already (`at` is where it lives).
    static void UpdateFaceForward(Entity entity, const platform::ecs::EntityLocation& at, float3 direction,
                                  const platform::ecs::ComponentLookup<CreatureForward>& forwards,
                                  const platform::ecs::ComponentLookup<InDashingTag>& dashing, CommandRecorder ecb);
    // Shows or hides a creature. The material overrides are written at once (a hidden batched
    // sprite has tiling (0, 0)); the view action, the collider and the target and hurt bans are
    // recorded. Needs writable lookups: main thread or a single job.
    static void ProcessMasterActive(bool shown, Entity entity, const CacheAspect& cache,
                                    const CreatureProperties& creature,
                                    const platform::ecs::ComponentLookup<MaterialTiling>& tilings,
                                    const platform::ecs::ComponentLookup<MaterialOffset>& offsets,
                                    const platform::ecs::BufferLookup<HybridActionBuffer>& actions,
                                    const platform::ecs::ComponentLookup<CreatureForward>& forwards,
                                    const platform::ecs::ComponentLookup<platform::physics::BodyVelocity>& velocities,
                                    platform::ecs::CommandBuffer& ecb);
    // Adds the distance; at 1 or more the count starts again from 0 (the rest is dropped) and the
    // creature's skills hear OnMove1M once.
    static void CountMoveDist(Entity entity, CreatureMove& move, float distance, const RuleLookups& l,
                              RuleWriter writer);
    // The mission's wind (the local hero's MissionBuff_Wind buffs: TempData the compass direction,
    // the factor the speed) drifts every creature but bosses, boxes and fences.
    static void CalcWindPos(Entity localPlayer, Entity creature, float deltaTime,
                            platform::ecs::EntityTransform& transform, const RuleLookups& l);
    // The same with the hero's wind sums handed in (GetWind), for loops over many creatures.
    static BuffHelper::FactorAndValue GetWind(Entity localPlayer, const RuleLookups& l);
    static void CalcWindPos(const BuffHelper::FactorAndValue& wind, Entity creature, float deltaTime,
                            platform::ecs::EntityTransform& transform, const RuleLookups& l);

    // ---- facing --------------------------------------------------------------------------------
    static void GetMaterialOffsetTiling(bool lookingLeft, float2& offset, float2& tiling);
    // The creature's added speed factor (its property plus its MoveSpeed and Ice buffs) and added
    // flat speed; both 0 for an entity without CreatureProperties. Buffs that need a shield count
    // while one is up.
    static void GetMoveSpeedAdd(Entity creature, const RuleLookups& l, float& addFactor, float& addValue);
    // The same for a caller that already holds the creature's properties.
    static void GetMoveSpeedAdd(Entity creature, const CreatureProperties& props, const RuleLookups& l,
                                float& addFactor, float& addValue);
    // Some shield with value left.
    static bool CheckHasShield(Entity creature, const RuleLookups& l);
};

}  // namespace battle
