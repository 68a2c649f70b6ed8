/*
 * Compares BodyGrid's neighbour search with a brute-force distance check over the same bodies.
 * Each body is placed once outside the grid as a reference, then added to the grid between Begin
 * and Finish. ForEachNear is run from many probe points, and its visits are counted per body
 * through Entity.Index. The layouts come from seeded generators and cover mixed sizes, extreme
 * coordinates, a moving crowd and empty grids.
 */
#include "platform/physics/BodyGrid.h"

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::engine::float2;
using namespace platform::physics;

// At is derived from the other three fields, so a body is moved by calling PlaceAt again, never by
// changing Position alone.
struct Placed {
    ColliderRef Shape;
    float2 Position, Axis;
    PlacedShape At;
};
Placed PlaceAt(const ColliderRef& shape, float2 position, float2 axis) {
    return {shape, position, axis, PlacedShape::Place(*shape, position, axis)};
}

// A point inside the shape counts as distance 0, so a body covering the probe is within reach even
// when reach is 0.
float DistanceTo(const PlacedShape& s, float2 p) {
    const ClosestPoint c = ClosestPointTo(s, p);
    return c.Inside ? 0.0f : std::hypot(p.x - c.Point.x, p.y - c.Point.y);
}

// A body's place in the vector becomes its Entity.Index, which is how a visitor finds the matching
// Placed.
void Rebuild(BodyGrid& grid, const std::vector<Placed>& bodies) {
    grid.Begin();
    for (size_t i = 0; i < bodies.size(); ++i) grid.Add({int32_t(i), 1}, *bodies[i].Shape, bodies[i].Position, bodies[i].Axis);
    grid.Finish();
}

// Every collider within reach is visited exactly once, whatever the mix of sizes and spread.
void ExpectEveryNearBodyOnce(const BodyGrid& grid, const std::vector<Placed>& bodies, const std::vector<float2>& probes,
                             float reach) {
    std::vector<int> seen(bodies.size());
    for (const float2 p : probes) {
        std::fill(seen.begin(), seen.end(), 0);
        grid.ForEachNear(p.x, p.y, reach, [&](const GridBody& b) {
            ++seen[size_t(b.Entity.Index)];
            const PlacedShape& at = bodies[size_t(b.Entity.Index)].At;
            // Compared without tolerance: the grid must hold exactly the centre and radius that
            // PlacedShape::Place gives.
            if (at.Type == ColliderType::Sphere) {
                EXPECT_EQ(b.X, at.Center.x);
                EXPECT_EQ(b.Y, at.Center.y);
                EXPECT_EQ(b.Radius, at.Radius);
            } else {
                EXPECT_EQ(grid.BoxAt(b.Box).Center, at.Center);
            }
        });
        for (size_t i = 0; i < bodies.size(); ++i) {
            // A body beyond reach may be visited, since the search can be generous, but not twice.
            // A failed ASSERT leaves just this helper, and the calling test carries on with its
            // next case.
            ASSERT_LE(seen[i], 1) << "body " << i;
            if (DistanceTo(bodies[i].At, p) <= reach) {
                ASSERT_EQ(seen[i], 1) << "body " << i << " probe " << p.x << "," << p.y;
            }
        }
    }
}

// One body in three is a box and the rest are spheres. Every thirtieth, from index 0, is a box as
// wide as the whole spread, and indices such as 50 and 100 give spheres of radius 5, so large
// shapes mix with small ones.
std::vector<Placed> RandomBodies(std::mt19937& rng, int n, float spread) {
    std::uniform_real_distribution<float> coord(-spread, spread), size(0.05f, 1.0f), angle(-3.14159f, 3.14159f);
    std::vector<Placed> out;
    for (int i = 0; i < n; ++i) {
        ColliderRef shape;
        if (i % 3 == 0) {
            // Some boxes: turned, off their body's origin, and now and then a wall.
            const float w = i % 30 == 0 ? spread : size(rng), h = size(rng);
            shape = Collider::CreateBox({size(rng), -size(rng), 0}, {w, h, 1}, {1, 1, 0});
        } else {
            shape = Collider::CreateSphere({i % 4 == 1 ? size(rng) : 0.0f, 0, 0}, i % 50 == 0 ? 5.0f : size(rng) * 0.5f,
                                           {1, 1, 0});
        }
        // Drawn once and kept, because the cosine and sine must come from the same angle to make a
        // unit axis.
        const float a = angle(rng);
        out.push_back(PlaceAt(shape, {coord(rng), coord(rng)}, {std::cos(a), std::sin(a)}));
    }
    return out;
}

TEST(BodyGrid, FindsEveryColliderWithinReachOnce) {
    // One generator runs through all the cases, so adding or reordering a case changes the layouts
    // of those after it.
    std::mt19937 rng(7);
    struct Case {
        int Bodies;
        float Spread, Reach;
    };
    for (const Case c : {Case{1, 1, 1}, Case{40, 2, 0.5f}, Case{500, 20, 3}, Case{500, 20, 0}, Case{2000, 30, 10},
                         Case{300, 1e5f, 2e4f}}) {
        const std::vector<Placed> bodies = RandomBodies(rng, c.Bodies, c.Spread);
        // Probes reach a fifth beyond the spread, so some fall outside the area where bodies are
        // centred.
        std::uniform_real_distribution<float> coord(-c.Spread * 1.2f, c.Spread * 1.2f);
        std::vector<float2> probes;
        for (int i = 0; i < 200; ++i) probes.push_back({coord(rng), coord(rng)});
        // Probes on the bodies themselves and just off their edges, where rounding decides.
        for (size_t i = 0; i < bodies.size() && i < 100; ++i) {
            const PlacedShape& s = bodies[i].At;
            probes.push_back(s.Center);
            const float edge = s.Type == ColliderType::Sphere ? s.Radius : s.HalfExtents.x;
            // For a sphere this point is exactly reach away from the edge, up to rounding: centre
            // x 2, radius 0.25 and reach 3 give 5.25. Boxes are turned, so for them it is merely a
            // point nearby.
            probes.push_back({s.Center.x + edge + c.Reach, s.Center.y});
        }
        SCOPED_TRACE(c.Bodies);
        BodyGrid grid;
        Rebuild(grid, bodies);
        ExpectEveryNearBodyOnce(grid, bodies, probes, c.Reach);
    }
}

TEST(BodyGrid, OutliersAndPilesStayFindable) {
    const ColliderRef dot = Collider::CreateSphere({}, 0.25f, {1, 1, 0});
    std::vector<Placed> bodies;
    for (int i = 0; i < 100; ++i) bodies.push_back(PlaceAt(dot, {0.5f, 0.5f}, {1, 0}));  // one pile
    // Squaring distances between these outliers overflows a float, and adding the radius of 0.25
    // to such a coordinate changes nothing. The pile must still be found with bounds this wide.
    bodies.push_back(PlaceAt(dot, {-3e37f, 2e37f}, {1, 0}));
    bodies.push_back(PlaceAt(dot, {3e37f, -3e37f}, {1, 0}));
    BodyGrid grid;
    Rebuild(grid, bodies);
    ExpectEveryNearBodyOnce(grid, bodies, {{0.5f, 0.5f}, {0, 0}, {-3e37f, 2e37f}, {3e37f, -3e37f}, {1e30f, 0}}, 1);
}

// A crowd that moves a little between rebuilds keeps the cells of the rebuild before: bodies that
// cross a cell's edge, leave the bounds the cells were made for, grow too big for a cell, come and
// go are all still found, as they are by a grid built afresh.
TEST(BodyGrid, CellsKeptBetweenRebuildsStillFindEveryBody) {
    std::mt19937 rng(11);
    std::vector<Placed> bodies = RandomBodies(rng, 600, 15);
    std::uniform_real_distribution<float> step(-0.4f, 0.4f), coord(-18, 18);
    const ColliderRef wall = Collider::CreateBox({}, {12, 0.5f, 1}, {1, 1, 0});
    BodyGrid kept;
    for (int rebuild = 0; rebuild < 40; ++rebuild) {
        for (Placed& b : bodies) b = PlaceAt(b.Shape, b.Position + float2{step(rng), step(rng)}, b.Axis);
        // Body 7 was a small sphere. Its centre is among the probes of every rebuild, as the loop
        // below takes every seventh body.
        if (rebuild == 10) bodies[7] = PlaceAt(wall, bodies[7].Position, {1, 0});
        if (rebuild == 20) bodies.resize(560);
        // The forty bodies added are copies of bodies[3] on the same spot, and they drift apart
        // from the next rebuild on.
        if (rebuild == 25) bodies.resize(600, bodies[3]);
        if (rebuild == 30)  // the whole crowd drifts past its old bounds by under a cell
            for (Placed& b : bodies) b = PlaceAt(b.Shape, b.Position + float2{1.0f, -1.0f}, b.Axis);
        Rebuild(kept, bodies);
        std::vector<float2> probes;
        for (int i = 0; i < 60; ++i) probes.push_back({coord(rng), coord(rng)});
        for (size_t i = 0; i < bodies.size(); i += 7) probes.push_back(bodies[i].At.Center);
        SCOPED_TRACE(rebuild);
        ExpectEveryNearBodyOnce(kept, bodies, probes, 2);
    }
    // Fewer than half of the 40 rebuilds may make new cells. Without this bound the test would
    // also pass for a grid that never keeps any.
    EXPECT_LT(kept.CellsMade(), 20u);
}

TEST(BodyGrid, EmptyAndRebuiltGridsHoldOnlyTheLatestBodies) {
    BodyGrid grid;
    int visits = 0;
    // A grid that has never been built must answer a query with no visits.
    grid.ForEachNear(0, 0, 10, [&](const GridBody&) { ++visits; });
    EXPECT_EQ(visits, 0);
    const ColliderRef dot = Collider::CreateSphere({}, 0.25f, {1, 1, 0});
    grid.Begin();
    grid.Add({1, 1}, *dot, {0, 0}, {1, 0});
    grid.Finish();
    // Body 1 would still lie within this reach of 10, so finding just body 2 shows that Begin
    // drops the earlier bodies.
    grid.Begin();
    grid.Add({2, 1}, *dot, {5, 0}, {1, 0});
    grid.Finish();
    std::vector<int32_t> found;
    grid.ForEachNear(0, 0, 10, [&](const GridBody& b) { found.push_back(b.Entity.Index); });
    EXPECT_EQ(found, std::vector<int32_t>{2});
    grid.Begin();
    grid.Finish();
    // Index 2 is still in the list from the query before, so it is cleared to let an empty result
    // show.
    found.clear();
    grid.ForEachNear(0, 0, 10, [&](const GridBody& b) { found.push_back(b.Entity.Index); });
    EXPECT_TRUE(found.empty());
}

}  // namespace
