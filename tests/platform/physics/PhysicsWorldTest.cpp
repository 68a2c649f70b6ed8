#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/EngineLog.h"
#include "platform/physics/BodyComponents.h"
#include "platform/physics/PlacedShape.h"

namespace {

using platform::engine::float2;
using platform::engine::float3;
using platform::engine::LogCapture;
using platform::engine::LogLevel;
using platform::engine::quaternion;
using namespace platform::physics;

const CollisionFilter kCrowd{4, 44, 0};   // meets itself
const CollisionFilter kLoner{4, 8, 0};    // meets only the 8s
const CollisionFilter kAll{0xFFFFFFFFu, 0xFFFFFFFFu, 0};

BodyState Dynamic(int32_t index, const ColliderRef& shape, float3 pos, float mass = 1, float damping = 0) {
    BodyState s;
    s.Entity = {index, 1};
    s.Shape = shape.get();
    s.Position = pos;
    s.HasVelocity = true;
    s.HasMass = true;
    s.InverseMass = 1.0f / mass;
    s.LinearDamping = damping;
    return s;
}
BodyState Static(int32_t index, const ColliderRef& shape, float3 pos) {
    BodyState s;
    s.Entity = {index, 1};
    s.Shape = shape.get();
    s.Position = pos;
    return s;
}
float Distance2D(float3 a, float3 b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(PhysicsWorld, OverlappingCrowdSeparatesButOneWayMasksPassThrough) {
    const ColliderRef crowd = Collider::CreateSphere({}, 0.25f, kCrowd);
    const ColliderRef loner = Collider::CreateSphere({}, 0.5f, kLoner);
    PhysicsWorld world;
    std::vector<BodyState> s = {Dynamic(1, crowd, {0, 0, 0}), Dynamic(2, crowd, {0.2f, 0, 0}),
                                Dynamic(3, loner, {10, 0, 0}), Dynamic(4, loner, {10.2f, 0, 0})};
    for (int i = 0; i < 50; ++i) world.Step(s);
    EXPECT_GE(Distance2D(s[0].Position, s[1].Position), 0.5f - 0.02f);
    EXPECT_NEAR(Distance2D(s[2].Position, s[3].Position), 0.2f, 1e-5f);
    EXPECT_EQ(world.BodyCount(), 4);
}

TEST(PhysicsWorld, BodyKindsFollowTheComponents) {
    const ColliderRef shape = Collider::CreateSphere({}, 0.25f, kCrowd);
    PhysicsWorld world;
    BodyState kinematic = Dynamic(2, shape, {0, 5, 0});
    kinematic.HasMass = false;
    kinematic.LinearVelocity = {1, 0, 7};
    BodyState zeroMass = Dynamic(3, shape, {0, 10, 0});
    zeroMass.InverseMass = 0;
    zeroMass.LinearVelocity = {0, 1, 0};
    std::vector<BodyState> s = {Static(1, shape, {0, 0, 3}), kinematic, zeroMass, Dynamic(4, shape, {0, 20, 0}, 2, 2)};
    s[0].LinearVelocity = {1, 1, 0};  // ignored: no velocity component
    s[3].LinearVelocity = {1, 0, 0};
    world.Step(s);
    EXPECT_EQ(s[0].Position, (float3{0, 0, 3}));
    EXPECT_FLOAT_EQ(s[1].Position.x, 0.02f);
    EXPECT_EQ(s[1].Position.z, 0.0f);
    EXPECT_EQ(s[1].LinearVelocity.z, 7.0f);  // z is never touched
    EXPECT_FLOAT_EQ(s[2].Position.y, 10.02f);
    EXPECT_FLOAT_EQ(s[3].LinearVelocity.x, 1.0f / (1.0f + 0.02f * 2));  // Box2D's damping rule
}

TEST(PhysicsWorld, InverseMassSwitchesBetweenDynamicAndKinematic) {
    const ColliderRef shape = Collider::CreateSphere({}, 0.5f, kCrowd);
    PhysicsWorld world;
    // A light body runs into a heavy one at rest; the heavy one is pushed far less.
    auto collide = [&](float heavyInverseMass) {
        std::vector<BodyState> s = {Dynamic(1, shape, {0, 0, 0}), Dynamic(2, shape, {2, 0, 0})};
        s[1].InverseMass = heavyInverseMass;
        s[0].LinearVelocity = {5, 0, 0};
        for (int i = 0; i < 30; ++i) world.Step(s);
        return s[1].Position.x - 2;
    };
    const float pushedLight = collide(1.0f);
    EXPECT_GT(pushedLight, 0.3f);
    // Frozen: kinematic bodies are not pushed at all.
    PhysicsWorld frozen;
    std::vector<BodyState> s = {Dynamic(1, shape, {0, 0, 0}), Dynamic(2, shape, {2, 0, 0})};
    s[0].LinearVelocity = {5, 0, 0};
    s[1].InverseMass = 0;
    for (int i = 0; i < 30; ++i) frozen.Step(s);
    EXPECT_EQ(s[1].Position.x, 2.0f);
    EXPECT_LT(s[0].Position.x, 1.0f + 0.02f);
    // Thawed: dynamic again, the push resumes.
    s[1].InverseMass = 1;
    s[0].LinearVelocity = {5, 0, 0};
    for (int i = 0; i < 30; ++i) frozen.Step(s);
    EXPECT_GT(s[1].Position.x, 2.1f);
    // A mass of 100 (inverse 0.01) really is heavy.
    PhysicsWorld heavy;
    std::vector<BodyState> h = {Dynamic(1, shape, {0, 0, 0}), Dynamic(2, shape, {2, 0, 0})};
    h[1].InverseMass = 0.01f;
    h[0].LinearVelocity = {5, 0, 0};
    for (int i = 0; i < 30; ++i) heavy.Step(h);
    EXPECT_LT(h[1].Position.x - 2, pushedLight * 0.1f);
}

TEST(PhysicsWorld, GoneBodiesGoAndSwappedCollidersTakeEffect) {
    const ColliderRef small = Collider::CreateSphere({}, 0.25f, kCrowd);
    const ColliderRef ghost = Collider::CreateSphere({}, 0.25f, {4, 0, 0});
    PhysicsWorld world;
    std::vector<BodyState> s = {Dynamic(1, small, {0, 0, 0}), Dynamic(2, small, {0.1f, 0, 0})};
    std::vector<DistanceHit> hits;
    world.Step(s);
    EXPECT_EQ(world.BodyCount(), 2);
    // Swap entity 2 to a collider that meets nothing: it stops pushing and is no longer found.
    s[0].Position = {0, 0, 0};
    s[1].Position = {0.1f, 0, 0};
    s[0].LinearVelocity = s[1].LinearVelocity = {};
    s[1].Shape = ghost.get();
    for (int i = 0; i < 10; ++i) world.Step(s);
    EXPECT_FLOAT_EQ(Distance2D(s[0].Position, s[1].Position), 0.1f);
    world.OverlapSphere({0, 0, 0}, 2, kAll, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Entity.Index, 1);
    // A new version of an index is a new body; a missing entity loses its body.
    s[1].Shape = small.get();
    s[1].Entity.Version = 2;
    world.Step(s);
    EXPECT_EQ(world.BodyCount(), 2);
    world.OverlapSphere({0, 0, 0}, 2, kAll, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[1].Entity.Version, 2);
    s.pop_back();
    world.Step(s);
    EXPECT_EQ(world.BodyCount(), 1);
    s[0].Shape = nullptr;  // a collider taken away: out of the world
    world.Step(s);
    EXPECT_EQ(world.BodyCount(), 0);
}

TEST(PhysicsWorld, NonFiniteStateNeverReachesBox2D) {
    const ColliderRef shape = Collider::CreateSphere({}, 0.25f, kCrowd);
    PhysicsWorld world;
    std::vector<BodyState> s = {Dynamic(1, shape, {1, 2, 0}), Dynamic(2, shape, {NAN, 0, 0})};
    s[0].LinearVelocity = {1, 0, 0};
    LogCapture log;
    world.Step(s);
    EXPECT_EQ(world.BodyCount(), 1);  // entity 2 waits for a place
    s[0].Position.x = INFINITY;
    s[0].LinearVelocity.y = NAN;
    for (int i = 0; i < 5; ++i) world.Step(s);
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);  // one line per body, not one per step
    EXPECT_FLOAT_EQ(s[0].Position.x, 1.12f);    // kept its state, went on, and wrote it back
    EXPECT_EQ(s[0].LinearVelocity.y, 0.0f);
    s[1].Position.x = 5;
    world.Step(s);
    EXPECT_EQ(world.BodyCount(), 2);
}

TEST(PhysicsWorld, MassThatIsNotFiniteAndPositiveBecomesOne) {
    const ColliderRef shape = Collider::CreateSphere({}, 0.5f, kCrowd);
    for (float inverseMass : {INFINITY, NAN, -1.0f}) {
        LogCapture log;
        PhysicsWorld world;
        std::vector<BodyState> s = {Dynamic(1, shape, {0, 0, 0}), Dynamic(2, shape, {2, 0, 0})};
        s[0].InverseMass = inverseMass;
        s[0].LinearVelocity = {5, 0, 0};
        for (int i = 0; i < 30; ++i) world.Step(s);
        EXPECT_EQ(log.Count(LogLevel::Error), 1u) << inverseMass;
        EXPECT_TRUE(std::isfinite(s[0].Position.x) && std::isfinite(s[1].Position.x));
        EXPECT_GT(s[1].Position.x, 2.3f) << inverseMass;  // an equal-mass push
    }
}

TEST(PhysicsWorld, ApplyImpulseScalesByInverseMass) {
    BodyVelocity v{{1, 0, 0}, {0, 0, 3}};
    ApplyImpulse(v, BodyMass{0.5f, {}}, {2, 4, 0});
    EXPECT_EQ(v.Linear, (float3{2, 2, 0}));
    EXPECT_EQ(v.Angular, (float3{0, 0, 3}));
}

// How the caller lists the bodies: any order, any indices, repeated entries. Every listing of the
// same bodies with indices in the same order must give the same world, bit for bit.
// ChangedOnly hands over only the states that differ from what the world holds, whenever the
// listing is the one of the step before; Relisted also when it only lost bodies or moved them.
enum class Listing { InOrder, ShuffledEachStep, FarIndices, NegativeIndices, Repeated, ChangedOnly, Relisted };

// Row i against what its place holds: a changed state is noted for the hand-over. False when the
// place holds another kind of body, which the steady step cannot take.
bool NoteChange(const PhysicsWorld::Held& held, const BodyState& state, uint32_t i, std::vector<uint32_t>& places,
                std::vector<BodyState>& changed) {
    switch (held.Compare(state)) {
        case PhysicsWorld::Held::Fit::Other: return false;
        case PhysicsWorld::Held::Fit::Changed:
            places.push_back(i);
            changed.push_back(state);
            break;
        case PhysicsWorld::Held::Fit::Same: break;
    }
    return true;
}

// The steady step: only the states that differ, results straight into the states. False when
// the listing is not the one of the step before (a whole listing is due).
bool StepChangedOnly(PhysicsWorld& world, std::vector<BodyState>& s) {
    const std::span<const PhysicsWorld::Held> held = world.Listing();
    if (held.size() != s.size()) return false;
    std::vector<uint32_t> places;
    std::vector<BodyState> changed;
    std::vector<PhysicsWorld::Result> results;
    for (uint32_t i = 0; i < s.size(); ++i) {
        if (!NoteChange(held[i], s[i], i, places, changed)) return false;
        results.push_back(s[i].HasVelocity ? PhysicsWorld::Result{&s[i].Position.x, &s[i].LinearVelocity.x}
                                           : PhysicsWorld::Result{});
    }
    world.StepChanged(places, changed, results);
    return true;
}

// The same for any listing: each body found at its earlier place, a new one or one with another
// collider handed over whole. False when the world refuses the listing.
bool StepRelistedOnly(PhysicsWorld& world, std::vector<BodyState>& s) {
    const std::span<const PhysicsWorld::Held> held = world.Listing();
    std::vector<uint32_t> from, places, wholePlaces;
    std::vector<BodyState> changed, whole;
    std::vector<PhysicsWorld::Result> results;
    for (uint32_t i = 0; i < s.size(); ++i) {
        const uint32_t at = world.PlaceOf(s[i].Entity);
        results.push_back(s[i].HasVelocity ? PhysicsWorld::Result{&s[i].Position.x, &s[i].LinearVelocity.x}
                                           : PhysicsWorld::Result{});
        from.push_back(at);
        if (at == PhysicsWorld::kNotListed || held[at].Shape != s[i].Shape) {
            wholePlaces.push_back(i);
            whole.push_back(s[i]);
            continue;
        }
        if (!NoteChange(held[at], s[i], i, places, changed)) return false;
    }
    return world.StepRelisted(from, places, changed, wholePlaces, whole, results);
}

std::vector<float3> PlayCrowd(Listing listing) {
    const ColliderRef crowd = Collider::CreateSphere({}, 0.25f, kCrowd);
    const ColliderRef wall = Collider::CreateBox({}, {1, 1, 1}, {36, 8, 0});
    const ColliderRef big = Collider::CreateSphere({}, 0.4f, kCrowd);
    const int32_t offset = listing == Listing::FarIndices ? (1 << 28) : listing == Listing::NegativeIndices ? -1000 : 0;
    PhysicsWorld world;
    std::vector<BodyState> s;
    for (int i = 0; i < 60; ++i) {
        const float3 p{float(i % 10) * 0.45f - 2.25f, float(i / 10) * 0.45f - 1.35f, 0};
        s.push_back(i % 10 == 3 ? Static(i + offset, wall, p) : Dynamic(i + offset, crowd, p, 1 + float(i % 3), 10));
    }
    std::mt19937 shuffle(7);
    int steady = 0, relisted = 0;
    for (int step = 0; step < 120; ++step) {
        for (BodyState& b : s) {
            if (b.Motion() != MotionType::Dynamic) continue;
            const float len = std::hypot(b.Position.x, b.Position.y);
            if (len > 1e-4f) b.LinearVelocity = {-3 * b.Position.x / len, -3 * b.Position.y / len, 0};
        }
        // Now and then the battle moves, removes, adds and re-creates bodies.
        auto body = [&](int i) {
            return std::find_if(s.begin(), s.end(), [&](const BodyState& b) { return b.Entity.Index == i + offset; });
        };
        if (step == 30) body(5)->Position = {4, 4, 0};
        if (step == 40) s.erase(body(11));
        if (step == 50) s.push_back(Dynamic(70 + offset, crowd, {-4, 0, 0}));
        if (step == 60) ++body(20)->Entity.Version;
        if (step == 70) body(8)->HasVelocity = false;  // static for a while, then dynamic again
        if (step == 80) body(8)->HasVelocity = true;
        // A body's entry filled by the last one, the last one gone, both with new bodies, and a body
        // given another collider.
        auto fill = [&](int i) {
            *body(i) = s.back();
            s.pop_back();
        };
        if (step == 90) fill(30);
        if (step == 95) s.erase(body(70));  // the last entry, in order
        if (step == 100) {
            fill(40);
            s.push_back(Dynamic(73 + offset, crowd, {0.1f, 0, 0}));  // into the crowd
            s.push_back(Dynamic(71 + offset, crowd, {0, 0.2f, 0}));  // made before 73, as every change is
        }
        if (step == 105) body(6)->Shape = big.get();
        if (listing == Listing::ShuffledEachStep) std::shuffle(s.begin(), s.end(), shuffle);
        if (listing == Listing::Repeated) {
            // A second entry of an index counts for nothing: its state is ignored and left alone.
            std::vector<BodyState> with = s;
            BodyState twin = *body(4);
            twin.Position = {9, 9, 0};
            with.push_back(twin);
            world.Step(with);
            EXPECT_EQ(with.back().Position, (float3{9, 9, 0}));
            with.pop_back();
            s = with;
        } else if (listing == Listing::ChangedOnly && StepChangedOnly(world, s)) {
            ++steady;
        } else if (listing == Listing::Relisted && StepRelistedOnly(world, s)) {
            ++relisted;
        } else {
            world.Step(s);
        }
    }
    if (listing == Listing::ChangedOnly) {
        EXPECT_GT(steady, 100);
    }
    if (listing == Listing::Relisted) {
        EXPECT_EQ(relisted, 119);  // all but the first step
    }
    std::sort(s.begin(), s.end(), [](const BodyState& a, const BodyState& b) { return a.Entity.Index < b.Entity.Index; });
    std::vector<float3> out;
    for (const BodyState& b : s) out.push_back(b.Position);
    return out;
}

TEST(PhysicsWorld, EveryListingOfTheSameBodiesGivesTheSameWorld) {
    const std::vector<float3> reference = PlayCrowd(Listing::InOrder);
    for (Listing listing : {Listing::ShuffledEachStep, Listing::FarIndices, Listing::NegativeIndices, Listing::Repeated,
                            Listing::ChangedOnly, Listing::Relisted})
        EXPECT_EQ(PlayCrowd(listing), reference) << int(listing);
}

TEST(PhysicsWorld, TheSteadyStepLeavesOutAStateOfAnotherBody) {
    const ColliderRef shape = Collider::CreateSphere({}, 0.25f, kCrowd);
    PhysicsWorld world;
    std::vector<BodyState> s = {Dynamic(1, shape, {0, 0, 0}), Dynamic(2, shape, {2, 0, 0})};
    world.Step(s);
    ASSERT_EQ(world.Listing().size(), 2u);
    EXPECT_EQ(world.Listing()[1].Compare(s[1]), PhysicsWorld::Held::Fit::Same);
    // Body 2's state handed over as if it were at body 1's place, and a place past the listing.
    BodyState moved = s[1];
    moved.Position = {5, 5, 0};
    const std::vector<uint32_t> places = {0, 7};
    const std::vector<BodyState> changed = {moved, moved};
    LogCapture log;
    world.StepChanged(places, changed, {});
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_EQ(world.Listing()[0].X, 0.0f);
    EXPECT_EQ(world.Listing()[1].X, 2.0f);
    // A real change, with the results written where asked.
    moved = s[0];
    moved.LinearVelocity = {1, 0, 0};
    std::vector<PhysicsWorld::Result> results = {{&s[0].Position.x, &s[0].LinearVelocity.x}, {}};
    world.StepChanged(std::vector<uint32_t>{0}, std::vector<BodyState>{moved}, results);
    EXPECT_FLOAT_EQ(s[0].Position.x, 0.02f);
    EXPECT_EQ(s[0].LinearVelocity.x, world.Listing()[0].VelocityX);
    EXPECT_EQ(world.Listing()[0].Compare(s[0]), PhysicsWorld::Held::Fit::Same);
}

TEST(PhysicsWorld, ARelistingOfOtherBodiesIsRefusedWithNothingDone) {
    const ColliderRef shape = Collider::CreateSphere({}, 0.25f, kCrowd);
    PhysicsWorld world;
    std::vector<BodyState> s = {Dynamic(1, shape, {0, 0, 0}), Dynamic(2, shape, {2, 0, 0}), Dynamic(3, shape, {4, 0, 0})};
    world.Step(s);
    EXPECT_EQ(world.PlaceOf({2, 1}), 1u);
    EXPECT_EQ(world.PlaceOf({2, 2}), PhysicsWorld::kNotListed);  // another version of that index
    EXPECT_EQ(world.PlaceOf({9, 1}), PhysicsWorld::kNotListed);
    // A place taken twice, a place past the listing, more places than bodies, a new body without
    // its state, a new body of a kept body's index, a kept body given whole as another entity.
    const uint32_t none = PhysicsWorld::kNotListed;
    const std::vector<BodyState> twin = {Dynamic(2, shape, {6, 0, 0})}, fresh = {Dynamic(4, shape, {6, 0, 0})};
    struct Case {
        std::vector<uint32_t> From, WholePlaces;
        std::vector<BodyState> Whole;
    };
    for (const Case& c : std::vector<Case>{{{0, 0}, {}, {}},
                                           {{0, 5}, {}, {}},
                                           {{0, 1, 2, 2}, {}, {}},
                                           {{0, none}, {}, {}},
                                           {{0, 1, none}, {2}, twin},
                                           {{0, 1, 2}, {2}, fresh}}) {
        EXPECT_FALSE(world.StepRelisted(c.From, {}, {}, c.WholePlaces, c.Whole, {}));
        EXPECT_EQ(world.BodyCount(), 3);
        EXPECT_EQ(world.OwnStepTime().Steps, 1u);
        ASSERT_EQ(world.Listing().size(), 3u);
        EXPECT_EQ(world.Listing()[2].Entity, (BodyEntity{3, 1}));
    }
    // Body 2 gone, body 3 in its place, then body 1: the results land at the new places.
    std::vector<BodyState> now = {s[2], s[0]};
    now[0].LinearVelocity = {1, 0, 0};
    const std::vector<PhysicsWorld::Result> results = {{&now[0].Position.x, &now[0].LinearVelocity.x},
                                                       {&now[1].Position.x, &now[1].LinearVelocity.x}};
    ASSERT_TRUE(world.StepRelisted(std::vector<uint32_t>{2, 0}, std::vector<uint32_t>{0}, std::vector<BodyState>{now[0]},
                                   {}, {}, results));
    EXPECT_EQ(world.BodyCount(), 2);
    ASSERT_EQ(world.Listing().size(), 2u);
    EXPECT_EQ(world.PlaceOf({3, 1}), 0u);
    EXPECT_EQ(world.PlaceOf({1, 1}), 1u);
    EXPECT_EQ(world.PlaceOf({2, 1}), PhysicsWorld::kNotListed);
    EXPECT_FLOAT_EQ(now[0].Position.x, 4.02f);
    EXPECT_EQ(now[1].Position.x, 0.0f);
    EXPECT_EQ(world.Listing()[0].Compare(now[0]), PhysicsWorld::Held::Fit::Same);
    EXPECT_EQ(world.Listing()[1].Compare(now[1]), PhysicsWorld::Held::Fit::Same);
}

TEST(PhysicsWorld, ABodyTheCallerDidNotChangeKeepsItsPoseAndContacts) {
    const ColliderRef shape = Collider::CreateSphere({}, 0.5f, kCrowd);
    PhysicsWorld world;
    // Two static bodies, fed back every step, and a body pressed into the gap between them.
    std::vector<BodyState> s = {Static(1, shape, {0, 0, 0}), Static(2, shape, {0, 1, 0}),
                                Dynamic(3, shape, {0.9f, 0.5f, 0}, 1, 5)};
    auto press = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            s[2].LinearVelocity = {-1, 0, 0};
            world.Step(s);
        }
    };
    press(30);
    EXPECT_EQ(world.Facts().TouchingContacts, 2);
    press(30);
    EXPECT_EQ(world.Facts().TouchingContacts, 2);
    EXPECT_EQ(s[0].Position, (float3{0, 0, 0}));
    EXPECT_EQ(s[1].Position, (float3{0, 1, 0}));
    EXPECT_NEAR(s[2].Position.x, std::sqrt(0.75f), 0.02f);
    // Moved by the caller, a static body is where it was put, and leaves its contact.
    s[1].Position = {0, 5, 0};
    press(2);
    EXPECT_EQ(s[1].Position, (float3{0, 5, 0}));
    EXPECT_EQ(world.Facts().TouchingContacts, 1);
}

TEST(PhysicsWorld, ChangesAfterAKindOrMassChangeStillReachTheBody) {
    const ColliderRef shape = Collider::CreateSphere({}, 0.25f, kCrowd);
    PhysicsWorld world;
    std::vector<BodyState> s = {Dynamic(1, shape, {0, 0, 0})};
    s[0].LinearVelocity = {1, 0, 0};
    world.Step(s);
    EXPECT_FLOAT_EQ(s[0].Position.x, 0.02f);
    // Static for a step: Box2D drops its velocity. Dynamic again with the velocity it had before,
    // which must reach the body although it equals what the body last reported.
    s[0].HasVelocity = false;
    world.Step(s);
    EXPECT_FLOAT_EQ(s[0].Position.x, 0.02f);
    s[0].HasVelocity = true;
    s[0].LinearVelocity = {1, 0, 0};
    world.Step(s);
    EXPECT_FLOAT_EQ(s[0].Position.x, 0.04f);
    // A new mass keeps the velocity; a new damping and a teleport take effect at once.
    s[0].InverseMass = 0.5f;
    world.Step(s);
    EXPECT_FLOAT_EQ(s[0].Position.x, 0.06f);
    s[0].LinearDamping = 50;
    s[0].Position = {3, 3, 0};
    world.Step(s);
    EXPECT_FLOAT_EQ(s[0].LinearVelocity.x, 1.0f / (1.0f + 0.02f * 50));
    EXPECT_FLOAT_EQ(s[0].Position.x, 3 + 0.02f * s[0].LinearVelocity.x);
}

TEST(PhysicsWorld, CountsItsOwnStepsAndDescribesItsContacts) {
    const ColliderRef shape = Collider::CreateSphere({}, 0.5f, kCrowd);
    PhysicsWorld world;
    std::vector<BodyState> s = {Dynamic(1, shape, {0, 0, 0}), Dynamic(2, shape, {0.6f, 0, 0}),
                                Dynamic(3, shape, {10, 0, 0})};
    for (int i = 0; i < 3; ++i) world.Step(s);
    EXPECT_EQ(world.OwnStepTime().Steps, 3u);
    EXPECT_GE(world.OwnStepTime().StepMs, 0.0);
    const PhysicsWorld::Box2DFacts facts = world.Facts();
    EXPECT_EQ(facts.Bodies, 3);
    EXPECT_EQ(facts.Proxies, 3);
    EXPECT_GE(facts.Contacts, 1);
    EXPECT_LE(facts.TouchingContacts, facts.Contacts);
    EXPECT_GE(facts.TreeHeight, 1);
}

// A stretch of bodies for the query tests: circles and boxes on the x axis.
class PhysicsQueries : public ::testing::Test {
protected:
    ColliderRef circle = Collider::CreateSphere({}, 0.5f, {4, 44, 0});
    ColliderRef box = Collider::CreateBox({}, {1, 10, 1}, {32, 8, 0});
    ColliderRef deaf = Collider::CreateSphere({}, 0.5f, {4, 0, 0});
    PhysicsWorld world;
    std::vector<BodyState> states;
    void SetUp() override {
        states = {Static(7, circle, {5, 0, 0}), Static(3, circle, {-5, 0, 0}), Static(9, box, {10, 0, 0}),
                  Static(4, deaf, {3, 3, 0}), Static(5, circle, {0, 5, 0})};
        world.Step(states);
    }
};

TEST_F(PhysicsQueries, OverlapByDistanceThenIndexWithClosestPoints) {
    std::vector<DistanceHit> hits;
    ASSERT_TRUE(world.OverlapSphere({0, 0, 2}, 6, {0xFFFFFFFFu, 4, 0}, hits));
    ASSERT_EQ(hits.size(), 3u);  // the deaf collider is never found
    EXPECT_EQ(hits[0].Entity.Index, 3);  // all three tie at 4.5: by index
    EXPECT_EQ(hits[1].Entity.Index, 5);
    EXPECT_EQ(hits[2].Entity.Index, 7);
    EXPECT_EQ(hits[2].Position, (float3{4.5f, 0, 2}));
    EXPECT_FLOAT_EQ(hits[0].Distance, 4.5f);
    ASSERT_TRUE(world.OverlapSphere({5.2f, 0.1f, 0}, 0, {0xFFFFFFFFu, 4, 0}, hits));
    EXPECT_EQ(hits[0].Distance, 0.0f);
    EXPECT_EQ(hits[0].Position, (float3{5.2f, 0.1f, 0}));
    // Exact box, no skin: at 1.5 from the face it is found, at 1.501 not.
    EXPECT_TRUE(world.OverlapSphere({8, 0, 0}, 1.5f, {0xFFFFFFFFu, 32, 0}, hits));
    EXPECT_FLOAT_EQ(hits[0].Position.x, 9.5f);
    EXPECT_FALSE(world.OverlapSphere({7.999f, 0, 0}, 1.5f, {0xFFFFFFFFu, 32, 0}, hits));
    EXPECT_TRUE(hits.empty());
    EXPECT_FALSE(world.OverlapSphere({NAN, 0, 0}, 1, kAll, hits));
}

void ExpectVisitsMatchTheList(const PhysicsWorld& world, float3 center, float radius) {
    struct Collect final : PhysicsWorld::OverlapVisitor {
        std::vector<DistanceHit> Hits;
        void Visit(std::span<const DistanceHit> hits) override { Hits.insert(Hits.end(), hits.begin(), hits.end()); }
    } visited;
    std::vector<DistanceHit> listed;
    world.OverlapSphere(center, radius, kAll, listed);
    world.VisitOverlaps(center, radius, kAll, visited);
    ASSERT_EQ(visited.Hits.size(), listed.size());
    std::sort(visited.Hits.begin(), visited.Hits.end(), [](const DistanceHit& a, const DistanceHit& b) {
        return a.Distance < b.Distance || (a.Distance == b.Distance && a.Entity.Index < b.Entity.Index);
    });
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(visited.Hits[i].Entity, listed[i].Entity);
        EXPECT_EQ(visited.Hits[i].Position, listed[i].Position);
    }
}

TEST_F(PhysicsQueries, VisitingSeesTheSameHitsAsTheList) { ExpectVisitsMatchTheList(world, {1, 1, 0}, 20); }

TEST(PhysicsWorld, VisitingACrowdSeesTheSameHitsAsTheList) {
    // More hits than one batch of visits, ties at distance 0 among overlapping circles.
    const ColliderRef shape = Collider::CreateSphere({}, 0.5f, kCrowd);
    PhysicsWorld world;
    std::vector<BodyState> s;
    for (int i = 0; i < 300; ++i) s.push_back(Static(i, shape, {float(i % 20) * 0.4f, float(i / 20) * 0.4f, 0}));
    world.Step(s);
    ExpectVisitsMatchTheList(world, {4, 3, 0}, 30);
    ExpectVisitsMatchTheList(world, {1.3f, 2.1f, 0}, 2.5f);
}

TEST_F(PhysicsQueries, RaysFirstAndAll) {
    std::vector<CastHit> hits;
    const RaycastInput ray{{0, 0, 1}, {20, 0, 1}, {0xFFFFFFFFu, 36, 0}};
    ASSERT_TRUE(world.CastRay(ray, hits));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].Entity.Index, 7);
    EXPECT_NEAR(hits[0].Position.x, 4.5f, 1e-5f);
    EXPECT_EQ(hits[0].Position.z, 1.0f);
    EXPECT_NEAR(hits[0].SurfaceNormal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(hits[0].Fraction, 4.5f / 20, 1e-6f);
    EXPECT_EQ(hits[1].Entity.Index, 9);
    EXPECT_NEAR(hits[1].Position.x, 9.5f, 1e-5f);
    CastHit first;
    ASSERT_TRUE(world.CastRay(RaycastInput{{0, 0, 0}, {20, 0, 0}, {0xFFFFFFFFu, 32, 0}}, first));
    EXPECT_EQ(first.Entity.Index, 9);
    // From inside a collider: that collider is not hit, the next one is.
    ASSERT_TRUE(world.CastRay(RaycastInput{{5, 0, 0}, {20, 0, 0}, {0xFFFFFFFFu, 36, 0}}, first));
    EXPECT_EQ(first.Entity.Index, 9);
    EXPECT_FALSE(world.CastRay(RaycastInput{{10, 0, 0}, {20, 0, 0}, {0xFFFFFFFFu, 32, 0}}, first));  // inside the box
    EXPECT_FALSE(world.CastRay(RaycastInput{{3, 0, 0}, {3, 0, 0}, kAll}, first));  // no length
    EXPECT_FALSE(world.CastRay(RaycastInput{{0, 0, 0}, {0, 20, 0}, {0xFFFFFFFFu, 8, 0}}, hits));
}

TEST_F(PhysicsQueries, SphereCastFirstTouch) {
    std::vector<CastHit> hits;
    SphereCastInput cast{{0, 0, 0}, {20, 0, 0}, 0.25f, {0xFFFFFFFFu, 36, 0}};
    ASSERT_TRUE(world.CastSphere(cast, hits));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].Entity.Index, 7);
    EXPECT_NEAR(hits[0].Fraction, 4.25f / 20, 1e-6f);
    EXPECT_NEAR(hits[0].Position.x, 4.5f, 1e-5f);
    EXPECT_NEAR(hits[0].SurfaceNormal.x, -1.0f, 1e-5f);
    EXPECT_EQ(hits[1].Entity.Index, 9);
    EXPECT_NEAR(hits[1].Fraction, 9.25f / 20, 1e-6f);  // the exact face, no polygon skin
    // Starting inside: fraction 0, the centre itself, the way out of the circle.
    cast.Start = {5, 0.2f, 0};
    ASSERT_TRUE(world.CastSphere(cast, hits));
    EXPECT_EQ(hits[0].Entity.Index, 7);
    EXPECT_EQ(hits[0].Fraction, 0.0f);
    EXPECT_NEAR(hits[0].Position.y, 0.2f, 1e-6f);
    EXPECT_NEAR(hits[0].SurfaceNormal.y, 1.0f, 1e-5f);
}

// Spheres placed where a short sweep only just reaches them or only just misses (straight ahead of
// its end, beside its middle and end, diagonally past the end), at small and large coordinates: the
// cast reports exactly the spheres the exact sweep accepts when every body is tried, none passed over.
TEST(PhysicsWorld, SphereCastAtTheEdgeOfItsReachFindsWhatTheExactSweepFinds) {
    const float radii[] = {0.05f, 0.25f, 0.6f};
    std::vector<ColliderRef> shapes;
    for (const float r : radii) shapes.push_back(Collider::CreateSphere({}, r, kAll));
    std::mt19937 random(20261228u);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    struct Cast {
        SphereCastInput Input;
        int32_t First, End;  // its bodies' indices
    };
    std::vector<Cast> casts;
    std::vector<BodyState> states;
    const float scales[] = {0.0f, 3.0f, 60.0f, 2500.0f};
    for (int i = 0; i < 96; ++i) {
        const float scale = scales[i % 4];
        const float angle = 3.1415927f * unit(random);
        const float2 way{std::cos(angle), std::sin(angle)}, side{-way.y, way.x};
        const float length = i % 3 == 0 ? 2.5f : 0.1f;
        const float castRadius = i % 5 == 0 ? 1.0f : 0.25f;
        const float3 start{scale + scale * 0.37f * unit(random) + 7.0f * float(i), scale * unit(random), 0};
        const float3 end{start.x + way.x * length, start.y + way.y * length, 0};
        const float3 middle{start.x + way.x * length * 0.5f, start.y + way.y * length * 0.5f, 0};
        Cast cast{SphereCastInput{start, end, castRadius, kAll}, int32_t(states.size()) + 1, 0};
        for (int k = -6; k <= 6; ++k) {
            const size_t shape = size_t(k + 6) % 3;
            const float touch = (radii[shape] + castRadius) * (1.0f + float(k) * 2e-7f);
            const float diagonal = 0.70710677f * touch;
            const float3 at[] = {{end.x + way.x * touch, end.y + way.y * touch, 0},
                                 {middle.x + side.x * touch, middle.y + side.y * touch, 0},
                                 {end.x - side.x * touch, end.y - side.y * touch, 0},
                                 {end.x + (way.x + side.x) * diagonal, end.y + (way.y + side.y) * diagonal, 0}};
            for (const float3& p : at) states.push_back(Static(int32_t(states.size()) + 1, shapes[shape], p));
        }
        cast.End = int32_t(states.size()) + 1;
        casts.push_back(cast);
    }
    PhysicsWorld world;
    world.Step(states);

    std::vector<CastHit> hits;
    size_t touched = 0, missed = 0;
    for (const Cast& cast : casts) {
        const float2 start{cast.Input.Start.x, cast.Input.Start.y};
        const float2 translation = float2{cast.Input.End.x, cast.Input.End.y} - start;
        std::vector<int32_t> expected;
        for (const BodyState& b : states) {
            const PlacedShape shape = PlacedShape::Place(*b.Shape, {b.Position.x, b.Position.y}, {1.0f, 0.0f});
            float fraction = 0.0f;
            if (SweepDisc(shape, start, translation, cast.Input.Radius, fraction)) expected.push_back(b.Entity.Index);
        }
        world.CastSphere(cast.Input, hits);
        std::vector<int32_t> found;
        for (const CastHit& h : hits) found.push_back(h.Entity.Index);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << "cast from " << cast.Input.Start.x << ", " << cast.Input.Start.y;
        for (int32_t e = cast.First; e < cast.End; ++e)
            (std::binary_search(expected.begin(), expected.end(), e) ? touched : missed) += 1;
    }
    // Both sides of the edge were tried.
    EXPECT_GT(touched, 500u);
    EXPECT_GT(missed, 500u);
}

TEST(PhysicsWorld, QueriesFromSeveralThreadsAgreeWithTheSerialRun) {
    const ColliderRef shape = Collider::CreateSphere({}, 0.25f, kCrowd);
    PhysicsWorld world;
    std::vector<BodyState> s;
    for (int i = 0; i < 400; ++i) s.push_back(Static(i, shape, {float(i % 20), float(i / 20), 0}));
    world.Step(s);
    auto sweep = [&](int first, std::vector<size_t>& counts) {
        std::vector<DistanceHit> hits;
        std::vector<CastHit> casts;
        for (int q = first; q < first + 200; ++q) {
            const float3 p{float(q % 17) * 1.1f, float(q % 13) * 1.3f, 0};
            world.OverlapSphere(p, 2.5f, kAll, hits);
            world.CastSphere(SphereCastInput{p, p + float3{3, 1, 0}, 0.3f, kAll}, casts);
            counts.push_back(hits.size() * 1000 + casts.size());
        }
    };
    std::vector<size_t> serial, parallel[4];
    for (int t = 0; t < 4; ++t) sweep(t * 200, serial);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back([&, t] { sweep(t * 200, parallel[t]); });
    for (std::thread& t : threads) t.join();
    std::vector<size_t> joined;
    for (auto& p : parallel) joined.insert(joined.end(), p.begin(), p.end());
    EXPECT_EQ(joined, serial);
}

// FNV-1a over the bits of every position: two worlds fed the same must agree bit for bit.
uint64_t RunCrowd() {
    const ColliderRef crowd = Collider::CreateSphere({}, 0.25f, kCrowd);
    const ColliderRef wall = Collider::CreateBox({}, {1, 1, 1}, {36, 8, 0});
    PhysicsWorld world;
    std::vector<BodyState> s;
    for (int i = 0; i < 200; ++i) {
        const float3 p{float(i % 20) * 0.45f - 4.5f, float(i / 20) * 0.45f - 2.25f, 0};
        s.push_back(i % 10 == 3 ? Static(i + 1, wall, p) : Dynamic(i + 1, crowd, p, 1 + float(i % 3), 10));
    }
    for (int step = 0; step < 500; ++step) {
        for (BodyState& b : s) {
            if (b.Motion() != MotionType::Dynamic) continue;
            const float len = std::hypot(b.Position.x, b.Position.y);
            if (len > 1e-4f) b.LinearVelocity = {-3 * b.Position.x / len, -3 * b.Position.y / len, 0};
        }
        world.Step(s);
    }
    uint64_t h = 1469598103934665603ull;
    for (const BodyState& b : s)
        for (float f : {b.Position.x, b.Position.y}) {
            uint32_t u;
            std::memcpy(&u, &f, 4);
            for (int k = 0; k < 4; ++k) {
                h ^= (u >> (8 * k)) & 0xffu;
                h *= 1099511628211ull;
            }
        }
    return h;
}

TEST(PhysicsWorld, SameInputsGiveTheSameWorld) {
    EXPECT_EQ(RunCrowd(), RunCrowd());
}

TEST(PhysicsWorld, StateOrderDoesNotMatter) {
    const ColliderRef crowd = Collider::CreateSphere({}, 0.25f, kCrowd);
    auto run = [&](bool reversed) {
        PhysicsWorld world;
        std::vector<BodyState> s;
        for (int i = 0; i < 30; ++i) s.push_back(Dynamic(i, crowd, {float(i % 6) * 0.3f, float(i / 6) * 0.3f, 0}));
        if (reversed) std::reverse(s.begin(), s.end());
        for (int step = 0; step < 50; ++step) world.Step(s);
        if (reversed) std::reverse(s.begin(), s.end());
        std::vector<float3> out;
        for (const BodyState& b : s) out.push_back(b.Position);
        return out;
    };
    EXPECT_EQ(run(false), run(true));
}

}  // namespace
