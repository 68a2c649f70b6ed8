/*
 * Holds the stateless rules for placing, spawning, moving and setting up creatures. Formations are
 * checked and counted first and then spawned by loops that take the same steps, so an oversized
 * one is refused before a monster is recorded. Random placement picks a point on a shape's
 * outline, and the number and order of its draws are part of the result, since the caller's
 * generator is advanced. Most changes to entities are recorded in a command buffer, while wind,
 * the move counter and the master's material write straight to the component. InitAsCreature
 * records the component set that the facing and visibility rules later read, set or toggle.
 */
#include "battle/rules/CreatureHelper.h"

#include <algorithm>
#include <cmath>

#include "app/Debug/Dbg.h"
#include "app/Utility/MathHelper.h"
#include "app/Utility/ColorHelper.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Creature/CollisionDamageCdTag.h"
#include "battle/Creature/CreatureAbsorbTag.h"
#include "battle/Creature/CreatureDataProcess.h"
#include "battle/Creature/CreatureDrawLineData.h"
#include "battle/Creature/CreatureFps.h"
#include "battle/Creature/CreatureForceTargetTag.h"
#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/CreatureMove.h"
#include "battle/Creature/CreatureMuzzlePos.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureRepelCd.h"
#include "battle/Creature/CreatureRepelPosition.h"
#include "battle/Creature/CreatureRepelStart.h"
#include "battle/Creature/CreatureShareHpWithMasterTag.h"
#include "battle/Creature/CreatureSkillMove.h"
#include "battle/Creature/CreatureTag.h"
#include "battle/Creature/DamageBuffer.h"
#include "battle/Creature/DamageNumberBuffer.h"
#include "battle/Creature/DashFollowLineTag.h"
#include "battle/Creature/DashStartTag.h"
#include "battle/Creature/DestroyEffectChild.h"
#include "battle/Creature/DisableAutoTargetTag.h"
#include "battle/Creature/DisableBuffTag.h"
#include "battle/Creature/DisableBulletHitTag.h"
#include "battle/Creature/DisableHurtTag.h"
#include "battle/Creature/DisableMoveTag.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Creature/EnterFreezeTag.h"
#include "battle/Creature/EnterHitTag.h"
#include "battle/Creature/EnterReviveTag.h"
#include "battle/Creature/InAttackTag.h"
#include "battle/Creature/InBornTag.h"
#include "battle/Creature/InDashingTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/InFreezeTag.h"
#include "battle/Creature/InRepelTag.h"
#include "battle/Creature/RemoveFreezeTag.h"
#include "battle/Creature/ShieldBuffer.h"
#include "battle/Creature/ShootBulletBuffer.h"
#include "battle/Creature/SkillEntities.h"
#include "battle/Creature/SummonEntities.h"
#include "battle/Monster/MonsterDisableShadow.h"
#include "battle/Common/MaterialBlendColor.h"
#include "battle/Common/MaterialBlendOpacity.h"
#include "battle/Common/MaterialOffset.h"
#include "battle/Common/MaterialTiling.h"
#include "battle/Hybrid/HybridActionBuffer.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/BuffTypePresence.h"
#include "battle/rules/PhysicsHelper.h"
#include "battle/rules/SkillHelper.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/rules/FactoryHelper.h"
#include "battle/Monster/MonsterDestroyBySpawnPointId.h"
#include "platform/engine/NumericCast.h"

namespace battle {

using platform::engine::float2;
using platform::engine::float3;

namespace {

// A limit of 0 or less means that the map has no bound on that axis.
bool Bounded(int32_t limit) { return limit >= 1; }

// On a bounded axis the shape is centred on 0 instead of on the given position. With position (5,
// 7, 0), width limit 20 and height limit 0, the centre is (0, 7, 0).
float3 ShapeCenter(float3 position, int32_t mapWidthLimit, int32_t mapHeightLimit) {
    return {Bounded(mapWidthLimit) ? 0.0f : position.x, Bounded(mapHeightLimit) ? 0.0f : position.y, position.z};
}

// Three draws; the third only advances the generator.
float3 Jitter(app::RandomSeed& random, float r) {
    // Each draw is its own statement, because C++ leaves the order of calls inside one expression
    // largely open and x must take the first draw. For draws between 0 and 1 the offset runs from
    // -r/2 to r/2: r = 2 with draws 0.25 and 0.5 gives (-0.5, 0).
    const float u1 = random.NextFloat();
    const float u2 = random.NextFloat();
    // Removing this draw would shift the later results from the same seed.
    random.NextFloat();
    return {-r / 2 + r * u1, -r / 2 + r * u2, 0.0f};
}

// Picks a point on the left or right edge: the first draw chooses the edge, the second the height
// along it. With width 10, height 4 and draws 0.3 and 0.75, x is -5 and y is -2 + 3 = 1 from the
// centre. The jitter follows, so a call takes five draws.
float3 HorizRule(app::RandomSeed& random, float3 center, float width, float height, float r) {
    const float u1 = random.NextFloat();
    const float xOffset = u1 < 0.5f ? -width / 2 : width / 2;
    const float u2 = random.NextFloat();
    const float yOffset = -height / 2 + height * u2;
    return center + float3{xOffset, yOffset, 0.0f} + Jitter(random, r);
}

// The counterpart of HorizRule for the bottom and top edges. The edge is again drawn before the
// place along it, so here the first draw decides y and the second x.
float3 VertRule(app::RandomSeed& random, float3 center, float width, float height, float r) {
    const float u1 = random.NextFloat();
    const float yOffset = u1 < 0.5f ? -height / 2 : height / 2;
    const float u2 = random.NextFloat();
    const float xOffset = -width / 2 + width * u2;
    return center + float3{xOffset, yOffset, 0.0f} + Jitter(random, r);
}

// Values start, start + d, ... while <= end, counting stops past the cap.
int32_t CountSteps(float start, float end, float d, int32_t cap) {
    int32_t n = 0;
    // Both ends count: from -5 to 5 in steps of 2.5 gives 5. The count can reach cap + 1, which
    // lets callers tell "too many" from "exactly the cap". The cap also ends the loop when d is
    // too small to change v in float arithmetic.
    for (float v = start; v <= end && n <= cap; v += d) ++n;
    return n;
}

}  // namespace

// To be checked before a spawn loop runs: with an interval of 0 the loop variable would never
// advance. Width and height need only be finite here; a negative side passes, and the rectangle
// count then finds no positions along it.
bool CreatureHelper::IsFormationBuildable(float splitInterval, float width, float height) {
    return std::isfinite(splitInterval) && splitInterval > 0 && std::isfinite(width) && std::isfinite(height);
}

// Counts the angles that SpawnFormationOval visits, so the two loops must step alike. 0 is
// included and 360 is not, as it is the same point: an interval of 90 gives 4 and one of 100 also
// gives 4 (0, 100, 200, 300). Counting stops at one past MaxFormationMonsters.
int32_t CreatureHelper::CountOvalPositions(float splitInterval) {
    int32_t n = 0;
    for (float a = 0; a < 360 && n <= MaxFormationMonsters; a += splitInterval) ++n;
    return n;
}

// Counts the positions that SpawnFormationRect visits. Width 10, height 4 and interval 2 around 0
// give 6 steps across and 3 up, so 2 * 6 + 2 * 3 = 18 with both directions allowed. The centre is
// a parameter because float steps round differently at different offsets, which can add or drop
// the last position.
int32_t CreatureHelper::CountRectPositions(float splitInterval, float width, float height, float2 center,
                                           bool allowVert, bool allowHoriz) {
    const float left = center.x - width / 2, right = center.x + width / 2;
    const float bottom = center.y - height / 2, top = center.y + height / 2;
    int32_t n = 0;
    // Doubled because each direction has two parallel lines, one on either side of the rectangle.
    if (allowVert && left <= right) n += 2 * CountSteps(left, right, splitInterval, MaxFormationMonsters);
    if (allowHoriz && bottom <= top) n += 2 * CountSteps(bottom, top, splitInterval, MaxFormationMonsters);
    return n;
}

// Works out two numbers: positions, from the stepping loops, decides only whether the formation is
// over the cap, while count, from dividing the sides by the interval, is what is returned. For a
// rectangle of 10 by 4 with interval 2, across is 5 and up is 2, so the result is 14. An
// unbuildable formation or a shape not listed gives 0.
int32_t CreatureHelper::GetFormationMonsterCount(app::ESpawnShape shape, float splitInterval, float width,
                                                 float height) {
    if (!IsFormationBuildable(splitInterval, width, height)) return 0;
    using platform::engine::SaturatingCast;
    // 64 bits: the sides of a refused formation may saturate before the cap test drops them.
    int32_t positions = 0;
    int64_t count = 0;
    const int64_t across = SaturatingCast<int32_t>(width / splitInterval);
    const int64_t up = SaturatingCast<int32_t>(height / splitInterval);
    switch (shape) {
        case app::ESpawnShape::Ellipse:
            positions = CountOvalPositions(splitInterval);
            count = SaturatingCast<int32_t>(360 / splitInterval);
            break;
        case app::ESpawnShape::Rectangle:
            // Counted around 0, as this method is not told where the formation will stand.
            positions = CountRectPositions(splitInterval, width, height, {0, 0}, true, true);
            count = 2 * across + 2 * up;
            break;
        case app::ESpawnShape::Horiz:
            positions = CountRectPositions(splitInterval, width, height, {0, 0}, false, true);
            count = 2 * up;
            break;
        case app::ESpawnShape::Vert:
            positions = CountRectPositions(splitInterval, width, height, {0, 0}, true, false);
            count = 2 * across;
            break;
        default: return 0;
    }
    // Over the cap the answer is 0 and not the cap, in line with the spawn methods, which refuse
    // such a formation whole instead of cutting it short.
    return positions > MaxFormationMonsters ? 0 : static_cast<int32_t>(count);
}

// Takes four draws: the angle in degrees, then the three of the jitter. The angle is drawn in its
// own statement so that it comes first.
float3 CreatureHelper::RandomEllipsePosition(app::RandomSeed& random, float3 position, float width, float height,
                                             float randomRange, int32_t mapWidthLimit, int32_t mapHeightLimit) {
    const float3 center = ShapeCenter(position, mapWidthLimit, mapHeightLimit);
    const float angle = 360 * random.NextFloat();
    return center + app::MathHelper::GetEllipsePosition(angle, width, height) + Jitter(random, randomRange);
}

// One draw chooses between the side edges and the bottom and top edges, and the chosen rule takes
// five more. The choice is even whatever the proportions, so in a long, thin rectangle the points
// lie denser on the short edges.
float3 CreatureHelper::RandomRectanglePosition(app::RandomSeed& random, float3 position, float width, float height,
                                               float randomRange, int32_t mapWidthLimit, int32_t mapHeightLimit) {
    const float3 center = ShapeCenter(position, mapWidthLimit, mapHeightLimit);
    return random.NextFloat() < 0.5f ? HorizRule(random, center, width, height, randomRange)
                                     : VertRule(random, center, width, height, randomRange);
}

float3 CreatureHelper::RandomHorizPosition(app::RandomSeed& random, float3 position, float width, float height,
                                           float randomRange, int32_t mapWidthLimit, int32_t mapHeightLimit) {
    return HorizRule(random, ShapeCenter(position, mapWidthLimit, mapHeightLimit), width, height, randomRange);
}

float3 CreatureHelper::RandomVertPosition(app::RandomSeed& random, float3 position, float width, float height,
                                          float randomRange, int32_t mapWidthLimit, int32_t mapHeightLimit) {
    return VertRule(random, ShapeCenter(position, mapWidthLimit, mapHeightLimit), width, height, randomRange);
}

// Dispatches on the shape and then, on a map bounded both ways, keeps the point from landing too
// close to startPos. The number of draws depends on the shape: four for the ellipse, six for the
// rectangle, five for the other two.
float3 CreatureHelper::GetRandomShapePosition(int32_t mapWidthLimit, int32_t mapHeightLimit, app::ESpawnShape shape,
                                              float3 startPos, app::RandomSeed& random, float width, float height,
                                              float randomRange) {
    float3 point;
    switch (shape) {
        case app::ESpawnShape::Ellipse:
            point = RandomEllipsePosition(random, startPos, width, height, randomRange, mapWidthLimit, mapHeightLimit);
            break;
        case app::ESpawnShape::Rectangle:
            point = RandomRectanglePosition(random, startPos, width, height, randomRange, mapWidthLimit, mapHeightLimit);
            break;
        case app::ESpawnShape::Horiz:
            point = RandomHorizPosition(random, startPos, width, height, randomRange, mapWidthLimit, mapHeightLimit);
            break;
        case app::ESpawnShape::Vert:
            point = RandomVertPosition(random, startPos, width, height, randomRange, mapWidthLimit, mapHeightLimit);
            break;
        default:
            // An unsupported shape takes no draws and skips the distance rule below, so the caller
            // gets startPos back unchanged.
            app::Dbg::LogError("刷怪失败, 获取出生点，不支持的Shape类型:{0}", static_cast<int32_t>(shape));
            return startPos;
    }
    // With both axes bounded the shape is centred on the origin and not on startPos, so a point of
    // its outline may fall right beside startPos. With an open axis the shape still follows
    // startPos there, and the point is left as drawn.
    if (Bounded(mapWidthLimit) && Bounded(mapHeightLimit) && app::MathHelper::IsValid(startPos)) {
        // A quarter of the two sides together: width 12 and height 8 give a minimum distance of 5.
        const float limit = (width + height) * 0.25f;
        if (app::MathHelper::Distance(point, startPos) < limit) {
            const float length = std::sqrt(startPos.x * startPos.x + startPos.y * startPos.y + startPos.z * startPos.z);
            // The drawn point is dropped, jitter included, for one that lies limit away from
            // startPos towards the origin. With startPos (6, 8, 0) and limit 5, length is 10 and
            // the point becomes (6 - 3, 8 - 4) = (3, 4). No further draw is taken.
            point = {startPos.x - limit * (startPos.x / length), startPos.y - limit * (startPos.y / length), startPos.z};
        }
    }
    return point;
}

// Brings a position outside the allowed range back inside it. In allowX and allowY, x is the lower
// limit and y the upper one.
float3 CreatureHelper::ResetPositionByMapAllow(app::RandomSeed& random, float3 position, float2 allowX,
                                               float2 allowY) {
    float3 result = position;
    bool moved = false;
    // Lands 2 units inside the limit that was crossed, leaving room for the jitter of up to 1
    // below. With allowX (-10, 10), an x of 12 becomes 8 and ends between 7 and 9.
    if (result.x < allowX.x) result.x = allowX.x + 2, moved = true;
    else if (result.x > allowX.y) result.x = allowX.y - 2, moved = true;
    if (result.y < allowY.x) result.y = allowY.x + 2, moved = true;
    else if (result.y > allowY.y) result.y = allowY.y - 2, moved = true;
    // A position already in range comes back as it was and takes no draws, so the generator
    // advances only when something was moved.
    if (!moved) return position;
    const float u1 = random.NextFloat();
    const float u2 = random.NextFloat();
    random.NextFloat();
    // The offset goes to both axes, even if only one of them was out of range; it spreads out
    // creatures that crossed the same limit.
    return result + float3{2 * u1 - 1, 2 * u2 - 1, 0.0f};
}

// Finds the entity's location and passes it on; callers that already hold the location use the
// other overload and save this step.
void CreatureHelper::UpdateFaceForward(Entity entity, float3 direction,
                                       const platform::ecs::ComponentLookup<CreatureForward>& forwards,
                                       const platform::ecs::ComponentLookup<InDashingTag>& dashing,
                                       CommandRecorder ecb) {
    UpdateFaceForward(entity, forwards.Locate(entity), direction, forwards, dashing, ecb);
}

// Lookups go through at while commands go to entity, so at must be the current location of that
// same entity.
void CreatureHelper::UpdateFaceForward(Entity entity, const platform::ecs::EntityLocation& at, float3 direction,
                                       const platform::ecs::ComponentLookup<CreatureForward>& forwards,
                                       const platform::ecs::ComponentLookup<InDashingTag>& dashing,
                                       CommandRecorder ecb) {
    // A dashing creature keeps the facing it has, whatever direction is passed in.
    if (dashing.IsEnabled(at)) return;
    const CreatureForward* forward = forwards.TryGet(at);
    if (!forward) return;
    // A direction with x = 0, such as straight up, counts as looking right.
    const bool lookingLeft = direction.x < 0;
    // The material is written only when the side changes, which relies on the stored LookingLeft
    // matching the material already set. InitAsCreature starts the two in step.
    if (lookingLeft != forward->LookingLeft) {
        float2 offset, tiling;
        GetMaterialOffsetTiling(lookingLeft, offset, tiling);
        ecb.SetComponent(entity, MaterialOffset{offset});
        ecb.SetComponent(entity, MaterialTiling{tiling});
    }
    // Recorded even when the side is unchanged, since the direction itself may differ. The face
    // and move directions get the same value.
    ecb.SetComponent(entity, CreatureForward{direction, direction, lookingLeft});
}

// Shows or hides an entity by changing its material, hybrid object, physics and tags together.
// Tiling and offset are written at once through the lookups, while the tags and the action go
// through ecb.
void CreatureHelper::ProcessMasterActive(bool shown, Entity entity, const CacheAspect& cache,
                                         const CreatureProperties& creature,
                                         const platform::ecs::ComponentLookup<MaterialTiling>& tilings,
                                         const platform::ecs::ComponentLookup<MaterialOffset>& offsets,
                                         const platform::ecs::BufferLookup<HybridActionBuffer>& actions,
                                         const platform::ecs::ComponentLookup<CreatureForward>& forwards,
                                         const platform::ecs::ComponentLookup<platform::physics::BodyVelocity>& velocities,
                                         platform::ecs::CommandBuffer& ecb) {
    // Dereferenced without a test: the cache aspect must hold its properties when this is called.
    const CacheProperties& c = *cache.CacheProperties;
    // The colliders are matched by position and not by name, so this order must follow the order
    // that SharedColliders expects.
    const SharedColliders colliders{c.PlayerCollider,  c.Sphere_Character, c.Sphere_Monster,   c.Sphere_Creature,
                                    c.Sphere_None,     c.Static_Creature,  c.Static_Character, c.BulletCollider};
    MaterialTiling* tiling = tilings.TryGet(entity);
    if (shown) {
        MaterialOffset* offset = offsets.TryGet(entity);
        if (tiling && offset) {
            const CreatureForward* forward = forwards.TryGet(entity);
            // Rebuilds the values from the stored facing, because hiding overwrote the tiling. An
            // entity without CreatureForward is shown looking right.
            GetMaterialOffsetTiling(forward && forward->LookingLeft, offset->Value, tiling->Value);
        }
    } else if (tiling) {
        // Zero tiling is the hidden state. The offset can stay as it is, since showing writes both
        // again.
        tiling->Value = {0, 0};
    }
    if (actions.HasBuffer(entity)) {
        HybridActionBuffer action{};
        action.HybridActionType = HybridActionType::SetActive;
        action.Value = shown;
        ecb.AppendToBuffer(entity, action);
        // The append alone leaves the buffer's enabled state as it was, so the buffer is enabled
        // along with it.
        ecb.SetBufferEnabled<HybridActionBuffer>(entity, true);
    }
    if (shown) PhysicsHelper::EnablePhysics(entity, colliders, creature.CollisionType, velocities, ecb);
    else PhysicsHelper::DisablePhysics(entity, colliders, creature.CollisionType, velocities, ecb, false);
    // Both tags are on exactly while the entity is hidden. They are toggled and not added, so the
    // entity must already carry them, as InitAsCreature arranges.
    ecb.SetComponentEnabled<DisableAutoTargetTag>(entity, !shown);
    ecb.SetComponentEnabled<DisableHurtTag>(entity, !shown);
}

// Adds up the distance moved and fires the OnMove1M skill trigger once the sum reaches 1.
void CreatureHelper::CountMoveDist(Entity entity, CreatureMove& move, float distance, const RuleLookups& l,
                                   RuleWriter writer) {
    move.MoveDistTemp += distance;
    if (!(move.MoveDistTemp >= 1)) return;
    // The surplus is dropped, not carried over: 0.7 followed by 0.6 makes 1.3, which fires once
    // and leaves 0. A single step of 3.5 also fires just once.
    move.MoveDistTemp = 0;
    SkillHelper::DoSkillTrigger(entity, SkillTriggerData(app::ESkillTrigger::OnMove1M), writer, l);
}

// Tests the creature type before reading the wind, so that creatures the wind never moves don't
// cost a buff query. The overload called at the end repeats the test for callers that come to it
// directly.
void CreatureHelper::CalcWindPos(Entity localPlayer, Entity creature, float deltaTime,
                                 platform::ecs::EntityTransform& transform, const RuleLookups& l) {
    if (const CreatureProperties* props = l.Creatures.TryGet(creature)) {
        const app::ECreatureType t = props->Type;
        if (t == app::ECreatureType::Boss || t == app::ECreatureType::Box || t == app::ECreatureType::Fence) return;
    }
    CalcWindPos(GetWind(localPlayer, l), creature, deltaTime, transform, l);
}

// The wind comes from buffs on the local player, not on the creature being moved. A loop over many
// creatures can therefore read it once and pass it to the overload that takes it.
BuffHelper::FactorAndValue CreatureHelper::GetWind(Entity localPlayer, const RuleLookups& l) {
    return BuffHelper::GetBuffFactorAndValue(localPlayer, app::BuffType::MissionBuff_Wind, 0, 0, 0, false, l);
}

void CreatureHelper::CalcWindPos(const BuffHelper::FactorAndValue& wind, Entity creature, float deltaTime,
                                 platform::ecs::EntityTransform& transform, const RuleLookups& l) {
    // Temp holds the wind's angle, and 0 stands for no wind at all.
    if (wind.Temp == 0) return;
    // A creature without properties is not exempt and is moved like the others.
    if (const CreatureProperties* props = l.Creatures.TryGet(creature)) {
        const app::ECreatureType t = props->Type;
        if (t == app::ECreatureType::Boss || t == app::ECreatureType::Box || t == app::ECreatureType::Fence) return;
    }
    // Temp gives the direction and Factor the speed: Factor 2 over a deltaTime of 0.5 moves the
    // creature by 1 times the direction vector. The transform is changed in place, so calling this
    // twice in a frame moves it twice.
    transform.Position = transform.Position + app::MathHelper::Angle2Forward(wind.Temp) * wind.Factor * deltaTime;
}

// Looking left mirrors the texture: a tiling of -1 turns u into -u, and the offset of 1 brings it
// back into 0 to 1, so u = 0.25 samples 0.75. The two values belong together and must be set as a
// pair.
void CreatureHelper::GetMaterialOffsetTiling(bool lookingLeft, float2& offset, float2& tiling) {
    offset = lookingLeft ? float2{1, 0} : float2{0, 0};
    tiling = lookingLeft ? float2{-1, 1} : float2{1, 1};
}

void CreatureHelper::GetMoveSpeedAdd(Entity creature, const RuleLookups& l, float& addFactor, float& addValue) {
    // Set before the lookup, so an entity without properties yields 0 and 0 and not whatever the
    // caller's variables held.
    addFactor = 0;
    addValue = 0;
    const CreatureProperties* props = l.Creatures.TryGet(creature);
    if (props) GetMoveSpeedAdd(creature, *props, l, addFactor, addValue);
}

void CreatureHelper::GetMoveSpeedAdd(Entity creature, const CreatureProperties& props, const RuleLookups& l,
                                     float& addFactor, float& addValue) {
    // Skipped where both sums would find nothing (the shield test is only their input).
    const bool speedBuffs = !l.Presence || l.Presence->MayHave(creature, app::BuffType::MoveSpeed, l) ||
                            l.Presence->MayHave(creature, app::BuffType::Ice, l);
    BuffHelper::FactorAndValue move, ice;
    if (speedBuffs) {
        const bool shield = CheckHasShield(creature, l);
        BuffHelper::GetTwoBuffFactorAndValue(creature, app::BuffType::MoveSpeed, app::BuffType::Ice, shield, l, move,
                                             ice);
    }
    // The creature's own SpeedFac goes into the factor even when the buff sums were skipped.
    // SpeedFac 0.25, a move factor of 0.5 and an ice factor of -0.25 add up to 0.5. The base speed
    // is not applied here; the caller combines it with both results.
    addFactor = props.Props.SpeedFac + move.Factor + ice.Factor;
    addValue = move.Value + ice.Value;
}

// True if at least one shield entry has something left. Entries worn down to 0 may remain in the
// buffer and don't count, and an entity without the buffer has no shield.
bool CreatureHelper::CheckHasShield(Entity creature, const RuleLookups& l) {
    const auto shields = l.Shields.TryGet(creature);
    if (!shields.IsCreated()) return false;
    for (const ShieldBuffer& s : shields)
        if (s.Value > 0) return true;
    return false;
}

namespace {

void LogFormationRefused(const SpawnMonsterFormation& f, int32_t monsterId) {
    app::Dbg::LogError("SpawnFormation Error, SplitInterval:{0} Width:{1} Height:{2}, monsterId:{3}", f.SplitInterval,
                       f.Width, f.Height, monsterId);
}

// The shorter side, 4 for a formation of 10 by 4, is the distance handed to each monster of the
// formation.
float FormationDistance(const SpawnMonsterFormation& f) {
    return std::isnan(f.Height) ? f.Width : std::min(f.Width, f.Height);
}

}  // namespace

// Creates one monster of a formation and ties it to the spawn point id in DependSpawnId. The
// component is set and enabled, not added, so it relies on CreateMonster having put it on the
// entity.
void CreatureHelper::SpawnFormationMonster(GlobalAspect& global, const CacheAspect& cache, int32_t monsterId,
                                           const SpawnMonsterProperties& spawn, const app::FightProps& props,
                                           ETeamId team, float3 bornPos, float3 center, float formationDist,
                                           app::ESide side, const SpawnMonsterFormation& formation,
                                           platform::ecs::CommandBuffer& ecb) {
    const Entity monster = FactoryHelper::CreateMonster(global, cache, monsterId, spawn, Entity::Null(), props, team,
                                                        bornPos, center, ecb, side, formation.DelayDestroy, 0,
                                                        formationDist, 0, app::ECreatureType::None, 1);
    // When no monster was created there is no entity to tie, so nothing more is recorded and the
    // formation loop goes on to its next place.
    if (monster.IsNull()) return;
    ecb.SetComponent(monster, MonsterDestroyBySpawnPointId{formation.DependSpawnId});
    ecb.SetComponentEnabled<MonsterDestroyBySpawnPointId>(monster, true);
}

void CreatureHelper::SpawnFormationOval(GlobalAspect& global, const CacheAspect& cache, int32_t monsterId,
                                        const SpawnMonsterProperties& spawn, const app::FightProps& props,
                                        ETeamId team, float3 center, const SpawnMonsterFormation& formation,
                                        platform::ecs::CommandBuffer& ecb) {
    const float d = formation.SplitInterval;
    // Both tests come before the first spawn, so a refused formation leaves no commands behind in
    // ecb.
    if (!IsFormationBuildable(d, formation.Width, formation.Height) || CountOvalPositions(d) > MaxFormationMonsters) {
        LogFormationRefused(formation, monsterId);
        return;
    }
    const float dist = FormationDistance(formation);
    // Must keep the start, bound and float addition of CountOvalPositions, otherwise the cap test
    // above would vouch for a different number of monsters.
    for (float a = 0; a < 360; a += d) {
        const float3 pos = center + app::MathHelper::GetEllipsePosition(a, formation.Width, formation.Height);
        SpawnFormationMonster(global, cache, monsterId, spawn, props, team, pos, center, dist, app::ESide::Up,
                              formation, ecb);
    }
}

void CreatureHelper::SpawnFormationRect(GlobalAspect& global, const CacheAspect& cache, int32_t monsterId,
                                        const SpawnMonsterProperties& spawn, const app::FightProps& props,
                                        ETeamId team, float3 center, const SpawnMonsterFormation& formation,
                                        platform::ecs::CommandBuffer& ecb, bool allowVert, bool allowHoriz) {
    const float d = formation.SplitInterval;
    // The same centring as ShapeCenter. From here on c replaces center, also as the centre passed
    // to each monster.
    const float3 c{Bounded(global.MapWidth()) ? 0.0f : center.x, Bounded(global.MapHeight()) ? 0.0f : center.y,
                   center.z};
    if (!IsFormationBuildable(d, formation.Width, formation.Height) ||
        CountRectPositions(d, formation.Width, formation.Height, {c.x, c.y}, allowVert, allowHoriz) >
            MaxFormationMonsters) {
        LogFormationRefused(formation, monsterId);
        return;
    }
    const float left = c.x - formation.Width / 2, right = c.x + formation.Width / 2;
    const float bottom = c.y - formation.Height / 2, top = c.y + formation.Height / 2;
    const float dist = FormationDistance(formation);
    const bool autoSide = formation.AutoSide;
    auto spawnAt = [&](float3 pos, app::ESide side) {
        SpawnFormationMonster(global, cache, monsterId, spawn, props, team, pos, c, dist, side, formation, ecb);
    };
    if (allowVert) {
        // The rows stand half an interval outside the rectangle, and so do the columns below, so
        // they don't meet at the corners. For 10 by 4 with interval 2 around 0, the rows run from
        // x = -5 to 5 at y = -3 and 3, the columns from y = -2 to 2 at x = -6 and 6. z is set to
        // 0, not taken from the centre.
        for (float x = left; x <= right; x += d) spawnAt({x, bottom - d / 2, 0}, autoSide ? app::ESide::Left : app::ESide::Up);
        for (float x = left; x <= right; x += d) spawnAt({x, top + d / 2, 0}, autoSide ? app::ESide::Right : app::ESide::Up);
    }
    if (allowHoriz) {
        // This column gets Up with or without AutoSide, so the choice made for the other three
        // lines is not needed here.
        for (float y = bottom; y <= top; y += d) spawnAt({left - d / 2, y, 0}, app::ESide::Up);
        for (float y = bottom; y <= top; y += d) spawnAt({right + d / 2, y, 0}, autoSide ? app::ESide::Down : app::ESide::Up);
    }
}

// Records the starting components of a creature. Going through CommandRecorder, it works for a
// serial buffer and for a job's parallel writer alike. The entity should not yet have these
// components, as they are added and not set.
void CreatureHelper::InitAsCreature(app::ECreatureType type, app::EElement element, uint32_t randomSeed, ETeamId team,
                                    const app::FightProps& props, int32_t maxHp, CommandRecorder ecb, Entity entity,
                                    float atk, float crit, float critDamage, float moveSpeed, float scale,
                                    float hpPercent, Entity summonParent, int32_t summonMonsterId, int32_t mass,
                                    app::ECollisionType collisionType) {
    CreatureProperties creature{};
    creature.Type = type;
    creature.BelongElementId = element;
    creature.Props = props;
    // The team is stored here and again in CreatureTag, and so is the type in the properties and
    // the tag; code that changes one must change the other.
    creature.AtkValue = AtkValue{atk, crit, critDamage, team};
    creature.OriginMaxHp = maxHp;
    // hpPercent is a fraction, not a number out of 100: a maxHp of 200 with 0.5 starts at 100. The
    // product is a float, so the cast saturates where a plain one would be undefined for values
    // beyond int32_t.
    creature.CurHp = platform::engine::SaturatingCast<int32_t>(static_cast<float>(maxHp) * hpPercent);
    creature.MaxHp = maxHp;
    creature.SummonMonsterId = summonMonsterId;
    creature.SummonParent = summonParent;
    creature.OriginScale = scale;
    creature.CollisionType = collisionType;
    creature.Mass = mass;
    creature.Color = app::ColorHelper::Default();
    ecb.AddComponent(entity, creature);
    // Built from value-initialised records so their padding is zero and equal worlds stay
    // byte-identical.
    CreatureMove move{};
    // Source and result start equal, as no speed bonus has been applied yet.
    move.MoveSpeedSource = moveSpeed;
    move.MoveSpeedResult = moveSpeed;
    ecb.AddComponent(entity, move);
    CreatureForward forward{};
    // Facing right with LookingLeft false has to agree with the offset (0, 0) and tiling (1, 1)
    // added below. UpdateFaceForward rewrites the material only on a change of side, so a mismatch
    // would last until the first turn.
    forward.FaceForward = {1, 0, 0};
    forward.MoveForward = {1, 0, 0};
    ecb.AddComponent(entity, forward);
    CreatureTag tag{};
    tag.Type = type;
    tag.TeamId = team;
    ecb.AddComponent(entity, tag);
    ecb.AddComponent(entity, CreatureMuzzlePos{});
    ecb.AddComponent(entity, CreatureFps{});
    ecb.AddBuffer<SummonEntities>(entity);
    ecb.AddBuffer<SkillEntities>(entity);
    ecb.AddBuffer<BuffEntities>(entity);
    ecb.AddBuffer<ShieldBuffer>(entity);
    ecb.AddComponent(entity, MaterialOffset{{0, 0}});
    ecb.AddComponent(entity, MaterialTiling{{1, 1}});
    ecb.AddComponent(entity, MaterialBlendColor{{1, 1, 1, 1}});
    ecb.AddComponent(entity, MaterialBlendOpacity{0});
    ecb.AddComponent(entity, app::RandomSeed{randomSeed, 0});
    ecb.AddBuffer<DamageNumberBuffer>(entity);

    // The components from here on are added switched off. Other rules can then turn them on and
    // off without adding or removing anything: UpdateFaceForward tests InDashingTag by its enabled
    // state, and ProcessMasterActive toggles DisableHurtTag and DisableAutoTargetTag. Leaving one
    // out would break the code that toggles it.
    ecb.AddDisabledBuffer<ShootBulletBuffer>(entity);
    ecb.AddDisabledBuffer<DamageBuffer>(entity);
    ecb.AddDisabled<InAttackTag>(entity);
    ecb.AddDisabledBuffer<DestroyEffectChild>(entity);
    ecb.AddDisabledBuffer<CreatureDataProcess>(entity);
    ecb.AddDisabled<CreatureRepelCd>(entity);
    ecb.AddDisabled<DashStartTag>(entity);
    ecb.AddDisabled<DashFollowLineTag>(entity);
    ecb.AddDisabled<EnterDieTag>(entity);
    ecb.AddDisabled<EnterHitTag>(entity);
    ecb.AddDisabled<InDeadTag>(entity);
    ecb.AddDisabled<CollisionDamageCdTag>(entity);
    ecb.AddDisabled<CreatureRepelStart>(entity);
    ecb.AddDisabled<CreatureRepelPosition>(entity);
    ecb.AddDisabled<DisableHurtTag>(entity);
    ecb.AddDisabled<DisableBulletHitTag>(entity);
    ecb.AddDisabled<DisableAutoTargetTag>(entity);
    ecb.AddDisabled<MonsterDisableShadow>(entity);
    ecb.AddDisabled<DisableBuffTag>(entity);
    ecb.AddDisabled<EnterFreezeTag>(entity);
    ecb.AddDisabled<RemoveFreezeTag>(entity);
    ecb.AddDisabled<InFreezeTag>(entity);
    ecb.AddDisabled<InBornTag>(entity);
    ecb.AddDisabled<InRepelTag>(entity);
    ecb.AddDisabled<CreatureAbsorbTag>(entity);
    ecb.AddDisabled<CreatureForceTargetTag>(entity);
    ecb.AddDisabled<InDashingTag>(entity);
    ecb.AddDisabled<DisableMoveTag>(entity);
    ecb.AddDisabled<EnterReviveTag>(entity);
    ecb.AddDisabled<CreatureSkillMove>(entity);
    ecb.AddDisabledBuffer<CreatureDrawLineData>(entity);
    ecb.AddDisabled<CreatureShareHpWithMasterTag>(entity);
}

}  // namespace battle
