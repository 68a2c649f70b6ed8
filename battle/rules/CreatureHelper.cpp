#include "battle/rules/CreatureHelper.h"

#include <cmath>

#include "app/Debug/Dbg.h"
#include "app/Utility/MathHelper.h"
#include "battle/rules/BuffHelper.h"
#include "platform/engine/NumericCast.h"

namespace battle {

using platform::engine::float2;
using platform::engine::float3;

namespace {

bool Bounded(int32_t limit) { return limit >= 1; }

float3 ShapeCenter(float3 position, int32_t mapWidthLimit, int32_t mapHeightLimit) {
    return {Bounded(mapWidthLimit) ? 0.0f : position.x, Bounded(mapHeightLimit) ? 0.0f : position.y, position.z};
}

// Three draws; the third only advances the generator.
float3 Jitter(app::RandomSeed& random, float r) {
    const float u1 = random.NextFloat();
    const float u2 = random.NextFloat();
    random.NextFloat();
    return {-r / 2 + r * u1, -r / 2 + r * u2, 0.0f};
}

float3 HorizRule(app::RandomSeed& random, float3 center, float width, float height, float r) {
    const float u1 = random.NextFloat();
    const float xOffset = u1 < 0.5f ? -width / 2 : width / 2;
    const float u2 = random.NextFloat();
    const float yOffset = -height / 2 + height * u2;
    return center + float3{xOffset, yOffset, 0.0f} + Jitter(random, r);
}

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
    for (float v = start; v <= end && n <= cap; v += d) ++n;
    return n;
}

}  // namespace

bool CreatureHelper::IsFormationBuildable(float splitInterval, float width, float height) {
    return std::isfinite(splitInterval) && splitInterval > 0 && std::isfinite(width) && std::isfinite(height);
}

int32_t CreatureHelper::CountOvalPositions(float splitInterval) {
    int32_t n = 0;
    for (float a = 0; a < 360 && n <= MaxFormationMonsters; a += splitInterval) ++n;
    return n;
}

int32_t CreatureHelper::CountRectPositions(float splitInterval, float width, float height, float2 center,
                                           bool allowVert, bool allowHoriz) {
    const float left = center.x - width / 2, right = center.x + width / 2;
    const float bottom = center.y - height / 2, top = center.y + height / 2;
    int32_t n = 0;
    if (allowVert && left <= right) n += 2 * CountSteps(left, right, splitInterval, MaxFormationMonsters);
    if (allowHoriz && bottom <= top) n += 2 * CountSteps(bottom, top, splitInterval, MaxFormationMonsters);
    return n;
}

int32_t CreatureHelper::GetFormationMonsterCount(app::ESpawnShape shape, float splitInterval, float width,
                                                 float height) {
    if (!IsFormationBuildable(splitInterval, width, height)) return 0;
    int32_t positions = 0;
    int32_t count = 0;
    switch (shape) {
        case app::ESpawnShape::Ellipse:
            positions = CountOvalPositions(splitInterval);
            count = platform::engine::SaturatingCast<int32_t>(360 / splitInterval);
            break;
        case app::ESpawnShape::Rectangle:
            positions = CountRectPositions(splitInterval, width, height, {0, 0}, true, true);
            count = 2 * platform::engine::SaturatingCast<int32_t>(width / splitInterval) +
                    2 * platform::engine::SaturatingCast<int32_t>(height / splitInterval);
            break;
        case app::ESpawnShape::Horiz:
            positions = CountRectPositions(splitInterval, width, height, {0, 0}, false, true);
            count = 2 * platform::engine::SaturatingCast<int32_t>(height / splitInterval);
            break;
        case app::ESpawnShape::Vert:
            positions = CountRectPositions(splitInterval, width, height, {0, 0}, true, false);
            count = 2 * platform::engine::SaturatingCast<int32_t>(width / splitInterval);
            break;
        default: return 0;
    }
    return positions > MaxFormationMonsters ? 0 : count;
}

float3 CreatureHelper::RandomEllipsePosition(app::RandomSeed& random, float3 position, float width, float height,
                                             float randomRange, int32_t mapWidthLimit, int32_t mapHeightLimit) {
    const float3 center = ShapeCenter(position, mapWidthLimit, mapHeightLimit);
    const float angle = 360 * random.NextFloat();
    return center + app::MathHelper::GetEllipsePosition(angle, width, height) + Jitter(random, randomRange);
}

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
            app::Dbg::LogError("刷怪失败, 获取出生点，不支持的Shape类型:{0}", static_cast<int32_t>(shape));
            return startPos;
    }
    if (Bounded(mapWidthLimit) && Bounded(mapHeightLimit) && app::MathHelper::IsValid(startPos)) {
        const float limit = (width + height) * 0.25f;
        if (app::MathHelper::Distance(point, startPos) < limit) {
            const float length = std::sqrt(startPos.x * startPos.x + startPos.y * startPos.y + startPos.z * startPos.z);
            point = {startPos.x - limit * (startPos.x / length), startPos.y - limit * (startPos.y / length), startPos.z};
        }
    }
    return point;
}

float3 CreatureHelper::ResetPositionByMapAllow(app::RandomSeed& random, float3 position, float2 allowX,
                                               float2 allowY) {
    float3 result = position;
    bool moved = false;
    if (result.x < allowX.x) result.x = allowX.x + 2, moved = true;
    else if (result.x > allowX.y) result.x = allowX.y - 2, moved = true;
    if (result.y < allowY.x) result.y = allowY.x + 2, moved = true;
    else if (result.y > allowY.y) result.y = allowY.y - 2, moved = true;
    if (!moved) return position;
    const float u1 = random.NextFloat();
    const float u2 = random.NextFloat();
    random.NextFloat();
    return result + float3{2 * u1 - 1, 2 * u2 - 1, 0.0f};
}

void CreatureHelper::GetMaterialOffsetTiling(bool lookingLeft, float2& offset, float2& tiling) {
    offset = lookingLeft ? float2{1, 0} : float2{0, 0};
    tiling = lookingLeft ? float2{-1, 1} : float2{1, 1};
}

void CreatureHelper::GetMoveSpeedAdd(Entity creature, const RuleLookups& l, float& addFactor, float& addValue) {
    addFactor = 0;
    addValue = 0;
    const CreatureProperties* props = l.Creatures.TryGet(creature);
    if (!props) return;
    const bool shield = CheckHasShield(creature, l);
    const auto move = BuffHelper::GetBuffFactorAndValue(creature, app::BuffType::MoveSpeed, 0, 0, 0, shield, l);
    const auto ice = BuffHelper::GetBuffFactorAndValue(creature, app::BuffType::Ice, 0, 0, 0, shield, l);
    addFactor = props->Props.SpeedFac + move.Factor + ice.Factor;
    addValue = move.Value + ice.Value;
}

bool CreatureHelper::CheckHasShield(Entity creature, const RuleLookups& l) {
    const auto shields = l.Shields.TryGet(creature);
    if (!shields.IsCreated()) return false;
    for (const ShieldBuffer& s : shields)
        if (s.Value > 0) return true;
    return false;
}

}  // namespace battle
