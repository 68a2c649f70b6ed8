// Creature rules shared by the battle systems: movement, crit, the damage formula and the kill
// bookkeeping; where monsters appear (formations around a centre, random points on a shape, the
// map's allowed area), sprite facing and the test for monsters that move. The random rules advance
// only the generator handed to them.
#pragma once

#include <cstdint>

#include "app/Game/ECollisionType.h"
#include "app/Game/ESpawnShape.h"
#include "app/Utility/RandomSeed.h"
#include "platform/engine/VectorTypes.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/Entity.h"

namespace battle {

class CreatureHelper {
public:
    using float2 = platform::engine::float2;
    using float3 = platform::engine::float3;
    using Entity = platform::ecs::Entity;

    // Every collision class but Static_All and Static_Character moves.
    static constexpr bool IsDynamicMonster(app::ECollisionType type) {
        return type != app::ECollisionType::Static_All && type != app::ECollisionType::Static_Character;
    }

    // ---- formations ----------------------------------------------------------------------------
    // The most members one formation may have; the spawner caps its monsters at the same number.
    static constexpr int32_t MaxFormationMonsters = 1000;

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

    // ---- facing --------------------------------------------------------------------------------
    static void GetMaterialOffsetTiling(bool lookingLeft, float2& offset, float2& tiling);
    // The creature's added speed factor (its property plus its MoveSpeed and Ice buffs) and added
    // flat speed; both 0 for an entity without CreatureProperties. Buffs that need a shield count
    // while one is up.
    static void GetMoveSpeedAdd(Entity creature, const RuleLookups& l, float& addFactor, float& addValue);
    // Some shield with value left.
    static bool CheckHasShield(Entity creature, const RuleLookups& l);
};

}  // namespace battle
