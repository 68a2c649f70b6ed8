/*
 * Checks the math helpers mainly through one table, whose rows hold a name, a result and the
 * wanted value. Vectors, quaternions, scalars and booleans are all packed into four floats by V, S
 * and Screen, so one loop with Matches can compare every row component by component. What the
 * table cannot express has its own test: integer limits, logged errors, and the number of random
 * draws a call uses up.
 */
#include "app/Utility/MathHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/EngineLog.h"

using app::ESide;
using app::MathHelper;
using platform::engine::float3;
using platform::engine::float4;
using platform::engine::quaternion;
using platform::engine::Vector3;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Every result is widened to four floats; a scalar sits in x. tol 0 means bit-exact equality.
struct Case {
    const char* name;
    float4 got;
    float4 want;
    float tol = 0;
};

// The fourth float is 0 for vectors, so a vector row must want 0 there; only quaternions and
// Screen put a value of their own in w.
float4 V(float3 v) { return {v.x, v.y, v.z, 0}; }
float4 V(Vector3 v) { return {v.x, v.y, v.z, 0}; }
float4 V(quaternion q) { return {q.x, q.y, q.z, q.w}; }
float4 S(float s) { return {s, 0, 0, 0}; }

// The normal starts as 9, 9, 9, which no row wants, so the helper has to write it on a miss as
// well: the "inside" row passes only if it comes back as zeros.
float4 Screen(float3 pos, float radius) {
    float3 normal{9, 9, 9};
    const bool out = MathHelper::CheckOutScreen(pos, radius, {0, 0, 10, 10}, normal);
    return {normal.x, normal.y, normal.z, out ? 1.0f : 0.0f};
}

bool Matches(float got, float want, float tol) {
    // NaN is unequal even to itself, so a wanted NaN must be handled before the other comparisons.
    // A NaN result where a number is wanted fails both of them, whatever the tolerance.
    if (std::isnan(want)) return std::isnan(got);
    // Equality by value lets -0 pass for 0, and it is the only way an infinity could match, since
    // inf - inf is NaN.
    if (tol == 0) return got == want;
    return std::fabs(got - want) <= tol;
}

}  // namespace

// Angle conventions differ between the helpers. Angle2Forward and GetCirclePos start at +y and run
// clockwise, so 90 points to +x, while GetEllipsePosition starts at +x and runs the other way, so
// 90 lands at the second radius on y. getHeading answers in radians. When the axis is at right
// angles to the cross product, AngleSigned gives 0 but Vector3SignedAngle keeps the full 90, so
// the two cannot be exchanged.
TEST(MathHelper, Table) {
    const float3 up{0, 1, 0}, right{1, 0, 0}, zero{0, 0, 0};
    // A quaternion stores the half angle, so 90 degrees about z is sin 45 and cos 45, 0.7071 in
    // both z and w. Combining it with itself makes 180 degrees, z = 1 and w = 0.
    const quaternion turn90 = MathHelper::RotateQuaternion(quaternion::identity(), 90);
    // In the spread rows an odd count puts index 0 in the centre and then alternates sides (0, 2,
    // -2 at distance 2), while an even count straddles the centre by half a step (-1, 1, -3, 3); a
    // count of 0 behaves as even. The tolerances of the equality helpers differ: a gap of 0.005
    // passes Float4Equip but not Float3Equip. QuaternionEquip compares components, so q and -q are
    // unequal although they are the same rotation.
    const Case cases[] = {
        // Compass angles grow clockwise from +y.
        {"Angle2Forward(0)", V(MathHelper::Angle2Forward(0)), {0, 1, 0, 0}},
        {"Angle2Forward(90)", V(MathHelper::Angle2Forward(90)), {1, 0, 0, 0}, 1e-6f},
        {"Forward2Angle(-x)", S(MathHelper::Forward2Angle({-1, 0, 0})), S(270), 1e-4f},
        {"Forward2Angle(0)", S(MathHelper::Forward2Angle(zero)), S(0)},
        {"GetCirclePos(90, 2)", V(MathHelper::GetCirclePos(90, 2)), {2, 0, 0, 0}, 1e-6f},
        {"GetEllipsePosition(90, 2, 3)", V(MathHelper::GetEllipsePosition(90, 2, 3)), {0, 3, 0, 0}, 1e-6f},
        {"getHeading toward +x", S(MathHelper::getHeading(zero, right)), S(MathHelper::PI / 2), 1e-6f},
        // Rotations are counter-clockwise.
        {"RotateForward(+y, 90)", V(MathHelper::RotateForward(up, 90)), {-1, 0, 0, 0}, 1e-6f},
        {"RotateForward(0, 30)", V(MathHelper::RotateForward(zero, 30)), {kNaN, kNaN, kNaN, 0}},
        {"RotateQuaternion(id, 90)", V(turn90), {0, 0, 0.70710677f, 0.70710677f}, 1e-6f},
        {"multipleRotation(90, 90)", V(MathHelper::multipleRotation(turn90, turn90)), {0, 0, 1, 0}, 1e-6f},
        {"GetRotationFromSide(Down)", V(MathHelper::GetRotationFromSide(ESide::Down)), {0, 0, 1, -4.371139e-8f}},
        {"GetRotationFromSide(Up)", V(MathHelper::GetRotationFromSide(ESide::Up)), {0, 0, 0, 1}},
        {"GetRotationFromSide(7)", V(MathHelper::GetRotationFromSide(static_cast<ESide>(7))), {0, 0, 0, 1}},
        {"getQuaternionByForward(zero)", V(MathHelper::getQuaternionByForward({3, 4, 0}, zero)), {0, 0, -1, 0}, 1e-6f},
        // The two spreads start on opposite sides.
        {"HorizSplit(3, 0)", S(MathHelper::CalcHorizSplitDist(3, 0, 2)), S(0)},
        {"HorizSplit(3, 1)", S(MathHelper::CalcHorizSplitDist(3, 1, 2)), S(2)},
        {"HorizSplit(3, 2)", S(MathHelper::CalcHorizSplitDist(3, 2, 2)), S(-2)},
        {"HorizSplit(4, 0)", S(MathHelper::CalcHorizSplitDist(4, 0, 2)), S(-1)},
        {"HorizSplit(4, 1)", S(MathHelper::CalcHorizSplitDist(4, 1, 2)), S(1)},
        {"HorizSplit(4, 2)", S(MathHelper::CalcHorizSplitDist(4, 2, 2)), S(-3)},
        {"HorizSplit(4, 3)", S(MathHelper::CalcHorizSplitDist(4, 3, 2)), S(3)},
        {"HorizSplit(0, 0)", S(MathHelper::CalcHorizSplitDist(0, 0, 2)), S(-1)},
        {"SectorSplit(3, 1, 30)", V(MathHelper::CalcSectorSplitForward(3, 1, 30, up)), V(MathHelper::Angle2Forward(30)), 1e-6f},
        {"SectorSplit(3, 2, 30)", V(MathHelper::CalcSectorSplitForward(3, 2, 30, up)), V(MathHelper::Angle2Forward(-30)), 1e-6f},
        {"SectorSplit(2, 0, 30)", V(MathHelper::CalcSectorSplitForward(2, 0, 30, up)), V(MathHelper::Angle2Forward(15)), 1e-6f},
        {"SectorSplit(1, 0) normalises", V(MathHelper::CalcSectorSplitForward(1, 0, 45, {0, 2, 0})), {0, 1, 0, 0}},
        // Angles between vectors.
        {"Angle(v, v)", S(MathHelper::Angle({1, 2, 3}, {1, 2, 3})), S(0), 0.05f},
        {"AngleSigned +z", S(MathHelper::AngleSigned(right, up, {0, 0, 1})), S(90), 1e-4f},
        {"AngleSigned -z", S(MathHelper::AngleSigned(right, up, {0, 0, -1})), S(-90), 1e-4f},
        {"AngleSigned perpendicular axis", S(MathHelper::AngleSigned(right, up, right)), S(0)},
        {"Vector3SignedAngle perpendicular axis", S(MathHelper::Vector3SignedAngle({1, 0, 0}, {0, 1, 0}, {1, 0, 0})), S(90), 1e-4f},
        {"Vector3SignedAngle -z", S(MathHelper::Vector3SignedAngle({1, 0, 0}, {0, 1, 0}, {0, 0, -1})), S(-90), 1e-4f},
        {"Vector3SignedAngle zero", S(MathHelper::Vector3SignedAngle({0, 0, 0}, {0, 1, 0}, {0, 0, 1})), S(0)},
        // Motion reaches its target exactly.
        {"MoveTowards at target", V(MathHelper::MoveTowards({1, 2, 3}, {1, 2, 3}, 0.5f)), {1, 2, 3, 0}},
        {"MoveTowards exact reach", V(MathHelper::MoveTowards(zero, {3, 4, 0}, 5)), {3, 4, 0, 0}},
        {"MoveTowards overshoot", V(MathHelper::MoveTowards(zero, {3, 4, 0}, 10)), {3, 4, 0, 0}},
        {"MoveTowards part way", V(MathHelper::MoveTowards(zero, {3, 4, 0}, 2.5f)), {1.5f, 2, 0, 0}, 1e-6f},
        {"MoveTowards away", V(MathHelper::MoveTowards(zero, {3, 4, 0}, -1)), {-0.6f, -0.8f, 0, 0}, 1e-6f},
        {"MoveToward engine twin", V(MathHelper::MoveToward({0, 0, 0}, {3, 4, 0}, 2.5f)), {1.5f, 2, 0, 0}, 1e-6f},
        {"Distance", S(MathHelper::Distance(zero, {3, 4, 0})), S(5)},
        {"Distance engine twin", S(MathHelper::Distance(Vector3{0, 0, 0}, Vector3{3, 4, 0})), S(5)},
        {"DistanceSq", S(MathHelper::DistanceSq(Vector3{1, 1, 1}, Vector3{2, 3, 4})), S(14)},
        // Screen edges: left, bottom, right, top, first one wins; normal in xyz, hit in w.
        {"CheckOutScreen left before bottom", Screen({-1, -1, 0}, 0), {-1, 0, 0, 1}},
        {"CheckOutScreen bottom", Screen({5, 0.5f, 0}, 1), {0, 1, 0, 1}},
        {"CheckOutScreen right", Screen({10, 5, 0}, 0.1f), {1, 0, 0, 1}},
        {"CheckOutScreen top", Screen({5, 11, 0}, 0), {0, -1, 0, 1}},
        {"CheckOutScreen inside, edges strict", Screen({10, 10, 0}, 0), {0, 0, 0, 0}},
        {"CheckOutScreen NaN never hits", Screen({kNaN, 5, 0}, 0), {0, 0, 0, 0}},
        {"ReflectSafe", V(MathHelper::ReflectSafe({1, -1, 0}, up)), {1, 1, 0, 0}},
        {"ReflectSafe zero unchanged", V(MathHelper::ReflectSafe(zero, up)), {0, 0, 0, 0}},
        {"ReflectSafe NaN unchanged", V(MathHelper::ReflectSafe({kNaN, 1, 0}, up)), {kNaN, 1, 0, 0}},
        // Tests and tolerances (true is 1).
        {"IsValid(0)", S(MathHelper::IsValid(zero)), S(0)},
        {"IsValid(inf)", S(MathHelper::IsValid({kInf, 0, 0})), S(1)},
        {"IsValid(NaN)", S(MathHelper::IsValid({kNaN, 1, 0})), S(0)},
        {"IsZero(-0)", S(MathHelper::IsZero(float3{-0.0f, 0, 0})), S(1)},
        {"Float4Equip 0.005", S(MathHelper::Float4Equip({0, 0, 0, 0}, {0.005f, 0, 0, 0})), S(1)},
        {"Float3Equip 0.005", S(MathHelper::Float3Equip(zero, {0.005f, 0, 0})), S(0)},
        {"QuaternionEquip q, -q", S(MathHelper::QuaternionEquip(turn90, {0, 0, -0.70710677f, -0.70710677f})), S(0)},
        // Integers.
        {"GetNumberLength(0)", S(float(MathHelper::GetNumberLength(0))), S(1)},
        {"GetNumberLength(-7)", S(float(MathHelper::GetNumberLength(-7))), S(1)},
        {"GetNumberLength(-9)", S(float(MathHelper::GetNumberLength(-9))), S(1)},
        {"GetNumberLength(10)", S(float(MathHelper::GetNumberLength(10))), S(2)},
        {"GetNumberLength(12345)", S(float(MathHelper::GetNumberLength(12345))), S(5)},
        {"GetNumberLength(INT32_MIN)", S(float(MathHelper::GetNumberLength(INT32_MIN))), S(10)},
        {"GetNumberLength(INT32_MAX)", S(float(MathHelper::GetNumberLength(INT32_MAX))), S(10)},
        {"Round(2.5)", S(float(MathHelper::Round(2.5f))), S(3)},
        {"Round(-1.3)", S(float(MathHelper::Round(-1.3f))), S(0)},
        {"Round(-1.7)", S(float(MathHelper::Round(-1.7f))), S(-1)},
        {"Round(-0.5)", S(float(MathHelper::Round(-0.5f))), S(0)},
        {"Round(NaN)", S(float(MathHelper::Round(kNaN))), S(0)},
        {"ToInt(-2.9)", S(float(MathHelper::ToInt(-2.9))), S(-2)},
    };
    // A scalar row has zeros in y, z and w on both sides, so comparing all four components is
    // right for every kind of row.
    for (const auto& c : cases) {
        EXPECT_TRUE(Matches(c.got.x, c.want.x, c.tol) && Matches(c.got.y, c.want.y, c.tol) &&
                    Matches(c.got.z, c.want.z, c.tol) && Matches(c.got.w, c.want.w, c.tol))
            << c.name << ": got (" << c.got.x << ", " << c.got.y << ", " << c.got.z << ", " << c.got.w << ")";
    }
}

// These results are compared as int32_t because a float cannot hold INT32_MAX; it would round to
// 2147483648 and hide an error of one.
TEST(MathHelper, ToIntEdges) {
    const double inf = std::numeric_limits<double>::infinity();
    struct IntCase { double in; int32_t out; };
    // Finite values beyond the range stop at the limit on their own side, but both infinities give
    // INT32_MIN, so 1e10 and +inf end at opposite limits. NaN gives 0.
    const IntCase cases[] = {
        {inf, INT32_MIN}, {-inf, INT32_MIN}, {std::nan(""), 0}, {1e10, INT32_MAX}, {-1e10, INT32_MIN}, {-0.0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(MathHelper::ToInt(c.in), c.out) << c.in;
    // Round saturates like ToInt. Its table rows fit adding 0.5 and cutting toward zero: -1.3
    // becomes -0.8 and then 0, and -1.7 becomes -1.2 and then -1.
    EXPECT_EQ(MathHelper::Round(3e9f), INT32_MAX);
}

TEST(MathHelper, SpeedToCircleAngleReplacesABadRadiusAndLogsToTheEngine) {
    platform::engine::LogCapture cap;
    // A path of PI on a circle of radius 1 is half its circumference, hence 180 degrees.
    EXPECT_NEAR(MathHelper::SpeedToCircleAngle(MathHelper::PI, 1, 1), 180.0f, 1e-4f);
    // A good radius logs nothing, so the three errors counted below come from the three bad ones.
    EXPECT_EQ(cap.Entries().size(), 0u);
    // A bad radius is replaced by 1, not refused. NaN needs care in the helper, because radius <=
    // 0 is false for it; if it slipped through, the result would be NaN and could not equal
    // anything.
    for (float radius : {0.0f, -2.0f, kNaN}) {
        EXPECT_EQ(MathHelper::SpeedToCircleAngle(2, 0.5f, radius), MathHelper::SpeedToCircleAngle(2, 0.5f, 1));
    }
    const auto errors = cap.Texts(platform::engine::LogLevel::Error);
    // Stops the test if an error is absent, so that errors[0] is not read from an empty list.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "speedToCircleAngle error, radius <= 0");
}

TEST(MathHelper, RandomRangePosTakesTwoDrawsAndStaysOnTheRing) {
    app::RandomSeed random = app::RandomSeed::FromIndex(11);
    for (int i = 0; i < 200; ++i) {
        // The copy is stepped on its own to predict the state after the call. The number of draws
        // is part of the contract: one more or one fewer would shift every later value taken from
        // the same seed.
        app::RandomSeed expected = random;
        expected.Step();
        expected.Step();
        const float3 p = MathHelper::RandomRangePos(random, {5, 5, 2}, 1, 3);
        EXPECT_EQ(random.Value, expected.Value);
        const float d = MathHelper::Distance(float3{5, 5, 2}, p);
        // The slack of 1e-5 allows for rounding when the distance is worked out again from the
        // position; the radii themselves are 1 and 3.
        EXPECT_GE(d, 1.0f - 1e-5f);
        EXPECT_LT(d, 3.0f + 1e-5f);
        // The ring lies in the xy plane, so z is handed through from the centre and can be
        // compared exactly.
        EXPECT_EQ(p.z, 2.0f);
    }
}
