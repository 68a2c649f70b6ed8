/*
 * Checks the 2D geometry of placed colliders against values worked out by hand: closest points,
 * disc sweeps and contact normals for circles and boxes. Two helpers place a collider in the
 * plane, and the geometry tests walk a table of cases that pass the shape straight to the free
 * function under test. The last test leaves geometry aside and covers how the collider factories
 * answer bad and good sizes.
 */
#include "platform/physics/PlacedShape.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/engine/EngineLog.h"

namespace {

using platform::engine::float2;
using platform::engine::float3;
using namespace platform::physics;

// The factory's result is dereferenced at once, so r must be a size it accepts: a negative or NaN
// radius gives null.
PlacedShape Circle(float2 c, float r) {
    return PlacedShape::Place(*Collider::CreateSphere({}, r, {}), c, {1, 0});
}
// The angle is in radians and reaches Place as a cosine and sine pair; 0 gives {1, 0}, the
// unturned direction.
PlacedShape Box(float2 c, float2 size, float angle = 0) {
    return PlacedShape::Place(*Collider::CreateBox({}, {size.x, size.y, 1}, {}), c, {std::cos(angle), std::sin(angle)});
}

TEST(PlacedShape, ClosestPoints) {
    struct Case { PlacedShape shape; float2 probe; float2 point; bool inside; };
    // Half the diagonal of a unit square, about 0.707: how far a corner reaches along x once the
    // box is turned 45 degrees.
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {Circle({5, 0}, 0.5f), {4, 0}, {4.5f, 0}, false},
        {Circle({5, 0}, 0.5f), {5.1f, 0}, {5.1f, 0}, true},   // inside: the probe itself
        {Circle({5, 0}, 0.5f), {5.5f, 0}, {5.5f, 0}, true},   // on the rim counts as inside
        {Box({0, 0}, {1, 1}), {2, 0.25f}, {0.5f, 0.25f}, false},
        {Box({0, 0}, {1, 1}), {2, 2}, {0.5f, 0.5f}, false},    // corner
        {Box({0, 0}, {1, 1}), {0.1f, -0.2f}, {0.1f, -0.2f}, true},
        {Box({0, 0}, {1, 1}, 0.78539816f), {2, 0}, {h, 0}, false},  // turned 45 degrees: corner on +x
    };
    for (const Case& c : cases) {
        const ClosestPoint got = ClosestPointTo(c.shape, c.probe);
        EXPECT_NEAR(got.Point.x, c.point.x, 1e-5f);
        EXPECT_NEAR(got.Point.y, c.point.y, 1e-5f);
        EXPECT_EQ(got.Inside, c.inside);
    }
}

TEST(PlacedShape, DiscSweeps) {
    struct Case { PlacedShape shape; float2 start, translation; float radius; bool hit; float fraction; };
    // A circle is hit when the centres are 0.5 + 0.25 = 0.75 apart, so at x = 4.25 of a path of
    // 20. In the corner case the disc runs 0.1 above the box's corner, so it touches sqrt(0.0625 -
    // 0.01), about 0.229, before x = 9.5. At height 0.8 the gap is 0.3, more than the radius, and
    // it misses.
    const Case cases[] = {
        {Circle({5, 0}, 0.5f), {0, 0}, {20, 0}, 0.25f, true, 4.25f / 20},
        {Circle({5, 0}, 0.5f), {4.8f, 0}, {20, 0}, 0.25f, true, 0},     // starts overlapping
        {Circle({5, 0}, 0.5f), {0, 0}, {-20, 0}, 0.25f, false, 0},      // moving away
        {Circle({5, 2}, 0.5f), {0, 0}, {20, 0}, 0.25f, false, 0},       // passes beside
        {Circle({5, 0}, 0.5f), {0, 0}, {4, 0}, 0.25f, false, 0},        // stops short
        {Box({10, 0}, {1, 10}), {0, 0}, {20, 0}, 0.25f, true, 9.25f / 20},  // face, no skin
        {Box({10, 0}, {1, 1}), {0, 0.6f}, {20, 0}, 0.25f, true, (10 - 0.5f - std::sqrt(0.25f * 0.25f - 0.1f * 0.1f)) / 20},  // corner
        {Box({10, 0}, {1, 1}), {0, 0.8f}, {20, 0}, 0.25f, false, 0},
        {Box({10, 0}, {1, 1}), {10, 0}, {0, 0}, 0.25f, true, 0},        // no motion, inside
    };
    for (const Case& c : cases) {
        // Starts outside the range of valid fractions, so a hit that leaves it unwritten fails,
        // even where 0 is expected.
        float fraction = -1;
        EXPECT_EQ(SweepDisc(c.shape, c.start, c.translation, c.radius, fraction), c.hit) << c.start.x << "," << c.start.y;
        if (c.hit) {
            EXPECT_NEAR(fraction, c.fraction, 1e-5f);
        }
    }
}

TEST(PlacedShape, ContactNormals) {
    struct Case { PlacedShape shape; float2 center, direction, normal; };
    // Inside a box the smallest depth decides: at (0.9, 0.1) the right face is 0.1 away and the
    // top 0.4, so the normal is +x.
    const Case cases[] = {
        {Circle({5, 0}, 0.5f), {4.25f, 0}, {1, 0}, {-1, 0}},
        {Circle({5, 0}, 0.5f), {5, 0.2f}, {1, 0}, {0, 1}},   // inside: from the circle's centre
        {Circle({5, 0}, 0.5f), {5, 0}, {1, 0}, {-1, 0}},     // centres coincide: against the motion
        {Box({0, 0}, {2, 1}), {0.9f, 0.1f}, {1, 0}, {1, 0}}, // inside: nearest face
        {Box({0, 0}, {2, 1}), {-0.2f, -0.45f}, {1, 0}, {0, -1}},
        {Box({0, 0}, {2, 1}), {1.5f, 1}, {1, 0}, {std::sqrt(0.5f), std::sqrt(0.5f)}},  // off a corner
    };
    for (const Case& c : cases) {
        const float2 n = ContactNormal(c.shape, c.center, c.direction);
        EXPECT_NEAR(n.x, c.normal.x, 1e-5f) << c.center.x << "," << c.center.y;
        EXPECT_NEAR(n.y, c.normal.y, 1e-5f) << c.center.x << "," << c.center.y;
    }
}

TEST(Collider, BadSizesGiveNullWithAnError) {
    // Must exist before the factory calls, since it counts the errors they log: one for each of
    // the three refusals.
    platform::engine::LogCapture log;
    EXPECT_EQ(Collider::CreateSphere({}, -1, {}), nullptr);
    EXPECT_EQ(Collider::CreateSphere({}, NAN, {}), nullptr);
    EXPECT_EQ(Collider::CreateBox({}, {1, INFINITY, 1}, {}), nullptr);
    EXPECT_EQ(log.Count(platform::engine::LogLevel::Error), 3u);
    const ColliderRef ok = Collider::CreateBox({0, 0.5f, 0}, {1, 2, 3}, {36, 8, 0});
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->Type(), ColliderType::Box);
    EXPECT_EQ(ok->Size(), (float3{1, 2, 3}));
    EXPECT_EQ(ok->Filter().BelongsTo, 36u);
    EXPECT_EQ(ok->Ref(), ok);
}

}  // namespace
