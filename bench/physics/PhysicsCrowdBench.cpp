// A crowd of monsters walking to one point, one per square unit at the start, stepped through the
// physics world and, for comparison, through a bare Box2D loop doing the same work. Reports ms per
// step and µs per nearest-creature and creature-list query at 1,000 random points, through the
// world's own queries and through the battle's enemy queries on an entity world.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "battle/Cache/SharedColliders.h"
#include "battle/rules/PhysicsHelper.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/physics/PhysicsStepSystem.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using platform::engine::float3;
using namespace platform::physics;

// At this radius grid neighbours one unit apart start with a gap of 0.5, so the crowd has no
// contacts until it walks together.
constexpr float kRadius = 0.25f;
constexpr float kSpeed = 3.0f;  // units per second toward the origin
constexpr float kDamping = 10.0f;
constexpr int kWarmUpSteps = 50;
constexpr int kMeasuredSteps = 100;
constexpr int kQueryPoints = 1000;
// 44 is 32 + 8 + 4, so the mask contains the monster bit itself and members of the crowd collide
// with each other.
constexpr uint16_t kMonster = 4, kCollidesWith = 44;

// Fills a square row by row and stops at n, so the last rows may stay short or empty. For n = 1000
// the side is 32 and the coordinates run from -15.5 to 15.5: 31 full rows make 992 points and the
// last row adds 8. An odd side, such as 71 for n = 5000, puts the square half a unit off centre.
std::vector<float3> Grid(int n) {
    const int side = int(std::ceil(std::sqrt(double(n))));
    std::vector<float3> points;
    for (int i = 0; i < side && int(points.size()) < n; ++i)
        for (int j = 0; j < side && int(points.size()) < n; ++j)
            points.push_back({float(i - side / 2) + 0.5f, float(j - side / 2) + 0.5f, 0});
    return points;
}

// Moves by one fixed step straight at the origin. A point no farther away than one step lands
// exactly on it, which prevents overshooting and also the division by a zero length.
float3 TowardOrigin(float3 p) {
    const float len = std::sqrt(p.x * p.x + p.y * p.y);
    const float step = kSpeed * PhysicsWorld::FixedTimeStep;
    if (len <= step) return {0, 0, p.z};
    return {p.x - p.x / len * step, p.y - p.y / len * step, p.z};
}

// The points cover the same square as Grid, from -16 to 16 for n = 1000. The fixed seed gives the
// same points on each run, and the braces guarantee that x is drawn before y.
std::vector<float3> QueryPoints(int n) {
    const float half = float(std::ceil(std::sqrt(double(n)))) * 0.5f;
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> coord(-half, half);
    std::vector<float3> points(kQueryPoints);
    for (float3& p : points) p = {coord(rng), coord(rng), 0};
    return points;
}

// --- through the adapter -----------------------------------------------------------------------

struct AdapterCrowd {
    // The states carry just the raw pointer to this shape, so the reference here has to outlive
    // them. Declared first, it is destroyed after World and States.
    ColliderRef Shape = Collider::CreateSphere({}, kRadius, {kMonster, kCollidesWith, 0});
    PhysicsWorld World;
    std::vector<BodyState> States;

    // Indexes start at 1 in grid order, exactly as in BareCrowd, so one number names the same
    // creature in both crowds.
    explicit AdapterCrowd(int n) {
        int index = 1;
        for (const float3& p : Grid(n)) {
            BodyState s;
            s.Entity = {index++, 1};
            s.Shape = Shape.get();
            s.Position = p;
            s.HasVelocity = s.HasMass = true;
            s.InverseMass = 1;
            s.LinearDamping = kDamping;
            States.push_back(s);
        }
        // The query benchmarks do not call Step, so this one step is what brings the crowd into
        // the world before they ask. It runs without moving anybody toward the origin first.
        World.Step(States);
    }
    // Walking is done by writing positions before the world steps, in the same order as
    // BareCrowd::Step, so both sides get a crowd moved in the same way.
    void Step() {
        for (BodyState& s : States) s.Position = TowardOrigin(s.Position);
        World.Step(States);
    }
};


// All category bits are set so that the crowd's own mask accepts the query; the second field
// narrows the hits to monsters.
const CollisionFilter kQuery{0xFFFFFFFFu, kMonster, 0};

// The nearest by squared distance to the closest point; ties go to the lower index.
BodyEntity AdapterNearest(AdapterCrowd& crowd, float3 p) {
    // The best hit so far lives in the visitor rather than in Visit, so it carries over if the
    // hits are delivered in several spans.
    struct Nearest final : PhysicsWorld::OverlapVisitor {
        float3 From;
        float Best = std::numeric_limits<float>::max();
        BodyEntity Found{};
        void Visit(std::span<const DistanceHit> hits) override {
            for (const DistanceHit& h : hits) Consider(h);
        }
        void Consider(const DistanceHit& h) {
            // The key stays squared because the comparison needs no root: a closest point 3 and 4
            // units away gives 25. Circles whose closest point is the query point itself all tie
            // at 0, and there the index makes the answer independent of the order of hits.
            const float dx = h.Position.x - From.x, dy = h.Position.y - From.y, key = dx * dx + dy * dy;
            if (key < Best || (key == Best && h.Entity.Index < Found.Index)) {
                Best = key;
                Found = h.Entity;
            }
        }
    } nearest;
    nearest.From = p;
    crowd.World.VisitOverlaps(p, 10.0f, kQuery, nearest);
    return nearest.Found;
}

// --- bare Box2D ----------------------------------------------------------------------------------

struct BareCrowd {
    b2World World{b2Vec2(0, 0)};
    // Index i means the same creature in all three vectors. The bodies belong to World and are
    // freed with it, so these pointers must not be deleted.
    std::vector<b2Body*> Bodies;
    std::vector<float3> Positions, Velocities;

    explicit BareCrowd(int n) {
        // A body at rest would otherwise fall asleep and drop out of the solver, making later
        // steps cheaper. With sleeping and the time-of-impact pass off, each step solves the whole
        // crowd.
        World.SetAllowSleeping(false);
        World.SetContinuousPhysics(false);
        b2CircleShape circle;
        circle.m_radius = kRadius;
        b2FixtureDef fixture;
        // CreateFixture clones the shape, so one local circle and one definition can serve all
        // bodies.
        fixture.shape = &circle;
        fixture.filter.categoryBits = kMonster;
        fixture.filter.maskBits = kCollidesWith;
        uintptr_t index = 1;
        for (const float3& p : Grid(n)) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(p.x, p.y);
            def.fixedRotation = true;
            def.allowSleep = false;
            def.linearDamping = kDamping;
            def.gravityScale = 0;
            def.userData.pointer = index++;
            b2Body* body = World.CreateBody(&def);
            body->CreateFixture(&fixture);
            // The fixture keeps Box2D's default density of 0 and gives the body no mass, so it is
            // set by hand afterwards. Mass 1 matches the adapter's InverseMass of 1, and the
            // inertia can be 0 because rotation is fixed.
            b2MassData mass{1.0f, b2Vec2(0, 0), 0.0f};
            body->SetMassData(&mass);
            Bodies.push_back(body);
            Positions.push_back(p);
            Velocities.push_back({});
        }
        World.Step(PhysicsWorld::FixedTimeStep, PhysicsWorld::VelocityIterations, PhysicsWorld::PositionIterations);
        ReadBack();
    }
    // Brings the solver's result back into Positions, from which the next Step walks on. Without
    // it TowardOrigin would continue from the place before the circles were pushed apart, and
    // SetTransform would undo the push.
    void ReadBack() {
        for (size_t i = 0; i < Bodies.size(); ++i) {
            const b2Vec2 p = Bodies[i]->GetPosition(), v = Bodies[i]->GetLinearVelocity();
            Positions[i].x = p.x;
            Positions[i].y = p.y;
            Velocities[i].x = v.x;
            Velocities[i].y = v.y;
        }
    }
    void Step() {
        for (size_t i = 0; i < Bodies.size(); ++i) {
            Positions[i] = TowardOrigin(Positions[i]);
            // SetTransform must be called outside World.Step, because Box2D locks the world while
            // stepping. It leaves the velocity alone, so what contacts gave a body lasts until
            // damping takes it away.
            Bodies[i]->SetTransform(b2Vec2(Positions[i].x, Positions[i].y), 0.0f);
        }
        World.Step(PhysicsWorld::FixedTimeStep, PhysicsWorld::VelocityIterations, PhysicsWorld::PositionIterations);
        ReadBack();
    }
};


// QueryAABB plus the exact closest-point test on each candidate circle.
struct BareOverlap final : b2QueryCallback {
    b2Vec2 Center;
    float Radius = 0;
    std::vector<std::pair<uintptr_t, b2Vec2>>* Hits = nullptr;
    bool ReportFixture(b2Fixture* fixture) override {
        // Returning true asks Box2D for the next fixture; false would end the whole query here.
        if (!(fixture->GetFilterData().categoryBits & kMonster)) return true;
        // The cast holds because BareCrowd creates nothing but circles; another shape type in that
        // world would need a check first.
        const b2CircleShape* circle = static_cast<const b2CircleShape*>(fixture->GetShape());
        const b2Vec2 c = b2Mul(fixture->GetBody()->GetTransform(), circle->m_p);
        const b2Vec2 d = Center - c;
        const float len = d.Length();
        b2Vec2 point = Center;
        float distance = 0;
        // With the query at the origin and a circle of radius 0.25 at (3, 4), len is 5, the
        // distance 4.75 and the closest point (2.85, 3.8). A centre inside the circle keeps
        // distance 0 and its own position, which also avoids dividing by a zero len.
        if (len > circle->m_radius) {
            point = c + (circle->m_radius / len) * d;
            distance = len - circle->m_radius;
        }
        // The box alone lets too much through: its corners lie about 14.1 away for a radius of 10,
        // and Box2D's tree stores enlarged boxes.
        if (distance <= Radius) Hits->push_back({fixture->GetBody()->GetUserData().pointer, point});
        return true;
    }
};

// Clears hits but keeps its capacity, so a caller that passes the same vector again soon stops
// paying for allocations.
void BareQuery(BareCrowd& crowd, float3 p, float radius, std::vector<std::pair<uintptr_t, b2Vec2>>& hits) {
    hits.clear();
    BareOverlap q;
    q.Center.Set(p.x, p.y);
    q.Radius = radius;
    q.Hits = &hits;
    b2AABB box;
    box.lowerBound.Set(p.x - radius, p.y - radius);
    box.upperBound.Set(p.x + radius, p.y + radius);
    crowd.World.QueryAABB(&q, box);
}

// Uses the same radius of 10 as AdapterNearest. A result of 0 means nothing was in reach, which is
// unambiguous because ids start at 1.
uintptr_t BareNearest(BareCrowd& crowd, float3 p, std::vector<std::pair<uintptr_t, b2Vec2>>& hits) {
    BareQuery(crowd, p, 10.0f, hits);
    float best = std::numeric_limits<float>::max();
    uintptr_t found = 0;
    for (const auto& [id, point] : hits) {
        const float dx = point.x - p.x, dy = point.y - p.y, key = dx * dx + dy * dy;
        if (key < best) {
            best = key;
            found = id;
        }
    }
    return found;
}


// Both runs side by side, one step or one query at a time, so that the load of a shared machine
// falls on both alike. The reported time is the adapter's; the counters give both and their ratio.
// A pair in which either run took over kInterrupted times its own median was cut off the processor
// (a query lasts microseconds, a time slice milliseconds) and is left out of the counters, both
// runs together; "dropped" counts those pairs.
constexpr double kInterrupted = 5.0;

// Calls bare before adapter in each pair, and the query benchmarks depend on that order: their
// bare lambda picks the point that the adapter lambda then reads. The factor unit turns seconds
// into the unit of the counters, 1e3 for ms and 1e6 for µs.
template <typename Adapter, typename Bare>
void Compare(benchmark::State& state, Adapter&& adapter, Bare&& bare, double unit) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> adapterRuns, bareRuns;
    adapterRuns.reserve(size_t(state.max_iterations));
    bareRuns.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        const auto t0 = Clock::now();
        bare();
        const auto t1 = Clock::now();
        adapter();
        const auto t2 = Clock::now();
        const double a = std::chrono::duration<double>(t2 - t1).count();
        adapterRuns.push_back(a);
        bareRuns.push_back(std::chrono::duration<double>(t1 - t0).count());
        // The registrations use UseManualTime, so this value is the time the library reports for
        // the iteration.
        state.SetIterationTime(a);
    }
    // Takes a copy on purpose: nth_element reorders its input, and entry i of both vectors must
    // remain one pair. It needs at least one run; with 100 runs it returns the 51st smallest.
    auto median = [](std::vector<double> runs) {
        std::nth_element(runs.begin(), runs.begin() + std::ptrdiff_t(runs.size() / 2), runs.end());
        return runs[runs.size() / 2];
    };
    const double adapterLimit = median(adapterRuns) * kInterrupted, bareLimit = median(bareRuns) * kInterrupted;
    double adapterSeconds = 0, bareSeconds = 0, kept = 0;
    for (size_t i = 0; i < adapterRuns.size(); ++i) {
        // With a median of 20 µs, a run over 100 µs drops its pair. Fewer than half of the runs
        // can lie above their median, at most 49 of 100 on each side, so at least one pair is kept
        // and the divisions by kept below are defined.
        if (adapterRuns[i] > adapterLimit || bareRuns[i] > bareLimit) continue;
        adapterSeconds += adapterRuns[i];
        bareSeconds += bareRuns[i];
        ++kept;
    }
    state.counters["adapter"] = adapterSeconds / kept * unit;
    state.counters["bare"] = bareSeconds / kept * unit;
    // A ratio of sums, not a mean of ratios, so long runs weigh more; above 1 the adapter is
    // slower.
    state.counters["ratio"] = adapterSeconds / bareSeconds;
    state.counters["dropped"] = double(adapterRuns.size()) - kept;
}

void BM_Step(benchmark::State& state) {
    const int n = int(state.range(0));
    AdapterCrowd adapter(n);
    BareCrowd bare(n);
    // The starting grid has no contacts to solve, so both crowds first walk inward for the same
    // number of steps before timing begins.
    for (int i = 0; i < kWarmUpSteps; ++i) {
        adapter.Step();
        bare.Step();
    }
    Compare(state, [&] { adapter.Step(); }, [&] { bare.Step(); }, 1e3);  // ms
    state.counters["bodies"] = double(adapter.World.BodyCount());
}

// The crowds stay on their starting grid here. In the middle of it a radius of 10 covers about 314
// centres, which is the number of candidates each side has to weigh.
void BM_NearestCreature(benchmark::State& state) {
    const int n = int(state.range(0));
    AdapterCrowd adapter(n);
    BareCrowd bare(n);
    const std::vector<float3> points = QueryPoints(n);
    std::vector<std::pair<uintptr_t, b2Vec2>> bareHits;
    size_t next = 0;
    float3 p;
    Compare(
        state,
        [&] { benchmark::DoNotOptimize(AdapterNearest(adapter, p)); },
        [&] {
            // Chooses the point for both runs; the adapter lambda reads p afterwards. Moving this
            // line there would make the bare run lag one point behind.
            p = points[next++ % points.size()];
            benchmark::DoNotOptimize(BareNearest(bare, p, bareHits));
        },
        1e6);  // µs
}

void BM_OverlapCreatures(benchmark::State& state) {
    const int n = int(state.range(0));
    AdapterCrowd adapter(n);
    BareCrowd bare(n);
    const std::vector<float3> points = QueryPoints(n);
    std::vector<DistanceHit> hits;
    std::vector<std::pair<uintptr_t, b2Vec2>> bareHits;
    std::vector<BodyEntity> list;
    std::vector<uintptr_t> bareList;
    size_t next = 0;
    float3 p;
    Compare(
        state,
        [&] {
            // Copying the entities out of the hits is part of the timed work, and the bare run
            // does the same with its ids.
            adapter.World.OverlapSphere(p, 3.0f, kQuery, hits);
            list.clear();
            for (const DistanceHit& h : hits) list.push_back(h.Entity);
            benchmark::DoNotOptimize(list.data());
        },
        [&] {
            p = points[next++ % points.size()];
            BareQuery(bare, p, 3.0f, bareHits);
            bareList.clear();
            for (const auto& h : bareHits) bareList.push_back(h.first);
            benchmark::DoNotOptimize(bareList.data());
        },
        1e6);
}

// The same crowd as monsters of an entity world, asked through the battle's enemy queries.
struct BattleCrowd {
    platform::ecs::World World;
    platform::physics::PhysicsStepSystem& Step = World.CreateSystem<platform::physics::PhysicsStepSystem>();
    battle::SharedColliders Colliders = battle::BuildSharedColliders();
    platform::ecs::ComponentLookup<battle::CreatureTag> Creatures = World.Lookup<battle::CreatureTag>();
    platform::ecs::ComponentLookup<battle::InDeadTag> Deads = World.Lookup<battle::InDeadTag>();
    platform::ecs::ComponentLookup<battle::DisableAutoTargetTag> Bans = World.Lookup<battle::DisableAutoTargetTag>();
    platform::ecs::Entity Hero;

    explicit BattleCrowd(int n) {
        platform::ecs::CommandBuffer ecb(World);
        // The hero gets a tag but neither a transform nor a body, so it can ask for enemies
        // without being a hit itself.
        Hero = World.CreateEntity(battle::CreatureTag{app::ECreatureType::Character, battle::ETeamId::Player});
        for (const float3& p : Grid(n)) {
            const platform::ecs::Entity e = World.CreateEntity(
                platform::ecs::EntityTransform{p, {}, 1}, platform::physics::BodyCollider{Colliders.Sphere_Creature},
                battle::CreatureTag{app::ECreatureType::Small, battle::ETeamId::Monster}, battle::InDeadTag{},
                battle::DisableAutoTargetTag{});
            // The tags are present but switched off, so the monsters remain living, permitted
            // targets while the queries still have these components to look up.
            World.SetComponentEnabled<battle::InDeadTag>(e, false);
            World.SetComponentEnabled<battle::DisableAutoTargetTag>(e, false);
            battle::PhysicsHelper::CreatePhysicsBody(e, MotionType::Dynamic, ecb, 1, kDamping);
        }
        // The physics bodies are only recorded in the buffer until now. Playback has to come
        // before the update, or that step would find no bodies to put into the physics world.
        ecb.Playback();
        Step.Update();
    }
};

// The bare run is the same as in BM_NearestCreature, so the difference between the two ratios
// shows what the team, death and ban lookups add.
void BM_GetNearestEnemy(benchmark::State& state) {
    const int n = int(state.range(0));
    BattleCrowd battleCrowd(n);
    BareCrowd bare(n);
    const std::vector<float3> points = QueryPoints(n);
    std::vector<std::pair<uintptr_t, b2Vec2>> bareHits;
    size_t next = 0;
    float3 p;
    Compare(
        state,
        [&] {
            platform::ecs::Entity found;
            battle::PhysicsHelper::GetNearestEnemy(battleCrowd.Hero, battleCrowd.Step.Physics(), p, 10.0f,
                                                   battleCrowd.Creatures, battleCrowd.Deads, battleCrowd.Bans,
                                                   battle::ETeamId::Player, found, app::EHitRule::Enemy);
            benchmark::DoNotOptimize(found);
        },
        [&] {
            p = points[next++ % points.size()];
            benchmark::DoNotOptimize(BareNearest(bare, p, bareHits));
        },
        1e6);
}

void BM_OverlapEnemies(benchmark::State& state) {
    const int n = int(state.range(0));
    BattleCrowd battleCrowd(n);
    BareCrowd bare(n);
    const std::vector<float3> points = QueryPoints(n);
    std::vector<std::pair<uintptr_t, b2Vec2>> bareHits;
    std::vector<platform::ecs::Entity> list;
    std::vector<uintptr_t> bareList;
    size_t next = 0;
    float3 p;
    Compare(
        state,
        [&] {
            battle::PhysicsHelper::OverlapEnemies(battleCrowd.Hero, battleCrowd.Step.Physics(), p, 3.0f,
                                                  battleCrowd.Creatures, battleCrowd.Deads, battle::ETeamId::Player,
                                                  app::EHitRule::Enemy, list);
            benchmark::DoNotOptimize(list.data());
        },
        [&] {
            p = points[next++ % points.size()];
            BareQuery(bare, p, 3.0f, bareHits);
            bareList.clear();
            for (const auto& h : bareHits) bareList.push_back(h.first);
            benchmark::DoNotOptimize(bareList.data());
        },
        1e6);
}

// The sides of the square become 32, 71 and 142 while the density stays the same, so a query in
// the interior meets about as many creatures at each size and mainly the search structure grows.
void Crowds(benchmark::internal::Benchmark* b) { b->Arg(1000)->Arg(5000)->Arg(20000); }

// The crowd keeps contracting while it is measured, so the iteration count is fixed: each run
// times the same 100 steps after the warm-up.
BENCHMARK(BM_Step)->Apply(Crowds)->Iterations(kMeasuredSteps)->UseManualTime()->Unit(benchmark::kMillisecond);
// As many iterations as points, so each point is asked exactly once.
BENCHMARK(BM_NearestCreature)->Apply(Crowds)->Iterations(kQueryPoints)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlapCreatures)->Apply(Crowds)->Iterations(kQueryPoints)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetNearestEnemy)->Apply(Crowds)->Iterations(kQueryPoints)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlapEnemies)->Apply(Crowds)->Iterations(kQueryPoints)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
