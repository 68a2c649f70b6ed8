// The stress mission's steady frame, played the way the game plays it: the start-up, the scripts,
// the battle scene, one engine frame per battle frame. One run walks up the sizes: the spawner held
// at 250 and 500 live monsters by the mission's monster-count limit, then at its own cap, then
// 5,000 and 10,000 monsters made directly next to the hero. Each size reports the whole frame
// (median and worst), the time per system group, the physics system against the battle world's own
// Box2D step (and, for information, against a fresh bare Box2D copy of the same bodies), and the
// heap allocations of the battle phases per frame.
#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <sys/resource.h>
#include <box2d/box2d.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "BattleSession.h"
#include "GameOptions.h"
#include "GameStartUp.h"
#include "SystemProfile.h"
#include "app/Game/GameRunner.h"
#include "app/Resource/MaterialDetail.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalData.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Hybrid/ViewTemplateReaders.h"
#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/rules/FactoryHelper.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/JobPool.h"
#include "platform/ecs/Transforms.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/DeviceFacts.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/physics/BodyComponents.h"
#include "platform/physics/CollisionFilter.h"
#include "platform/physics/PhysicsStepSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Renderer2D.h"
#include "platform/render/ScenePass.h"
#include "app/View/BattleSprites.h"
#include "tests/support/AllocationCounter.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::engine::float3;

constexpr int32_t kStressMission = 9001;
constexpr int32_t kStressHero = 9001;
constexpr int32_t kStressMonster = 9001;
constexpr double kFrameStep = 0.02;
constexpr int kMeasuredFrames = 100;
constexpr int kRawSteps = 50;
constexpr int kColdSteps = 20;  // the fresh copy stepped once after each of these battle frames
constexpr int kSettleFrames = 550;  // after a size is reached: longer than a spark lives (10 s), so that
                                  // bullets and their hit lists are made and freed at the same rate
constexpr int kMostFramesToReach = 3000;  // 60 s of battle time
constexpr int kWarmFramesAfterThreads = 50;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// With STRESS_ALLOCATION_STACKS=N in the environment, the call stacks of the allocations made
// inside the three battle phases of the measured frames (on any thread) are kept, and the N most
// frequent are printed after each size, as addresses for addr2line, to find where they come from.
class AllocationStacks {
public:
    static void Enable(int shown) {
        Shown_ = shown;
        void* warm[1];
        backtrace(warm, 1);  // loads the unwinder now: its first use allocates
        test_support::SetAllocationHook(&Hook);
    }
    static bool Enabled() { return Shown_ > 0; }
    static void SetRecording(bool on) { Recording_.store(on, std::memory_order_relaxed); }
    // Prints the most frequent stacks since the last call, then forgets them.
    static void Print(long long monsters, long long threads) {
        const size_t n = std::min(Count_.exchange(0), kMost);
        if (!Enabled() || n == 0) return;
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i) order[i] = i;
        auto less = [](size_t a, size_t b) {
            if (Depth_[a] != Depth_[b]) return Depth_[a] < Depth_[b];
            return std::memcmp(Frames_[a], Frames_[b], sizeof(void*) * static_cast<size_t>(Depth_[a])) < 0;
        };
        auto same = [](size_t a, size_t b) {
            return Depth_[a] == Depth_[b] &&
                   std::memcmp(Frames_[a], Frames_[b], sizeof(void*) * static_cast<size_t>(Depth_[a])) == 0;
        };
        std::sort(order.begin(), order.end(), less);
        std::vector<std::pair<size_t, size_t>> groups;  // count, first record
        for (size_t i = 0; i < n;) {
            size_t j = i;
            while (j < n && same(order[i], order[j])) ++j;
            groups.push_back({j - i, order[i]});
            i = j;
        }
        std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::fprintf(stderr, "allocation stacks at %lld monsters, %lld threads: %zu allocations, %zu stacks\n", monsters,
                     threads, n, groups.size());
        for (size_t g = 0; g < groups.size() && g < static_cast<size_t>(Shown_); ++g) {
            std::fprintf(stderr, "  %zu allocations, %zu bytes:\n", groups[g].first, Bytes_[groups[g].second]);
            backtrace_symbols_fd(Frames_[groups[g].second], Depth_[groups[g].second], 2);
        }
    }

private:
    static constexpr size_t kMost = 1 << 16;
    static constexpr int kDepth = 24;
    static void Hook(std::size_t bytes) {
        if (!Recording_.load(std::memory_order_relaxed)) return;
        const size_t i = Count_.fetch_add(1, std::memory_order_relaxed);
        if (i >= kMost) return;
        Bytes_[i] = bytes;
        Depth_[i] = backtrace(Frames_[i], kDepth);
    }
    static inline int Shown_ = 0;
    static inline std::atomic<bool> Recording_{false};
    static inline std::atomic<size_t> Count_{0};
    static inline void* Frames_[kMost][kDepth];
    static inline int Depth_[kMost];
    static inline size_t Bytes_[kMost];
};

// The profile of the game's --profile, the allocations made inside the three battle phases, and
// the allocations each system makes itself (its members' not included), to name the ones that do.
class FrameObserver final : public platform::ecs::UpdateObserver {
public:
    game::SystemProfile Profile;
    uint64_t Allocations = 0;
    uint64_t FramesAllocating = 0;  // measured frames with at least one allocation in the phases
    uint64_t MostInAFrame = 0;
    const platform::ecs::SystemBase* Phases[3]{};
    std::unordered_map<const platform::ecs::SystemBase*, uint64_t> Own;

    // Where a system's time went: its loops shared over the workers, the loops it ran on the main
    // thread alone, its command playback, and the rest of its own main-thread work.
    struct Split {
        uint64_t Ns = 0;
        uint64_t SharedNs = 0;
        uint64_t SerialLoopNs = 0;
        uint64_t PlaybackNs = 0;
        uint64_t Runs = 0;
        uint64_t Batches = 0;
    };
    std::unordered_map<const platform::ecs::SystemBase*, Split> Splits;
    const platform::ecs::JobPool* Jobs = nullptr;

    void Track(const platform::ecs::World& world) {
        Profile.Track(world);
        Own.clear();
        Splits.clear();
        for (const auto& s : world.Systems()) {
            Own[s.get()] = 0;
            Splits[s.get()] = {};
        }
        Allocations = 0;
        FramesAllocating = 0;
        MostInAFrame = 0;
        Depth_ = 0;
    }
    void Enter(const platform::ecs::SystemBase& s) override {
        if (Depth_ < kMaxDepth) Stack_[Depth_] = {test_support::AllocationCount(), 0, Clock::now(), Clock::time_point{}, Pool()};
        ++Depth_;
        Profile.Enter(s);
        if (IsPhase(s)) AllocationStacks::SetRecording(true);
    }
    void BeforePlayback(const platform::ecs::SystemBase&) override {
        if (Depth_ > 0 && Depth_ <= kMaxDepth) Stack_[Depth_ - 1].Playback = Clock::now();
    }
    void Leave(const platform::ecs::SystemBase& s) override {
        Profile.Leave(s);
        if (IsPhase(s)) AllocationStacks::SetRecording(false);
        if (Depth_ == 0 || --Depth_ >= kMaxDepth) return;
        const Open& open = Stack_[Depth_];
        const uint64_t inclusive = test_support::AllocationCount() - open.Start;
        if (auto it = Own.find(&s); it != Own.end()) it->second += inclusive - open.Children;
        if (Depth_ > 0) Stack_[Depth_ - 1].Children += inclusive;
        if (IsPhase(s)) Allocations += inclusive;
        if (s.Kind() != platform::ecs::SystemKind::System) return;
        if (auto it = Splits.find(&s); it != Splits.end()) {
            const Clock::time_point now = Clock::now();
            const platform::ecs::JobPool::Timing pool = Pool();
            Split& split = it->second;
            split.Ns += static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now - open.Begin).count());
            if (open.Playback != Clock::time_point{})
                split.PlaybackNs += static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now - open.Playback).count());
            split.SharedNs += pool.SharedNs - open.Pool.SharedNs;
            split.SerialLoopNs += pool.SerialNs - open.Pool.SerialNs;
            split.Runs += pool.Runs - open.Pool.Runs;
            split.Batches += pool.Batches - open.Pool.Batches;
        }
    }

private:
    bool IsPhase(const platform::ecs::SystemBase& s) const { return &s == Phases[0] || &s == Phases[1] || &s == Phases[2]; }
    platform::ecs::JobPool::Timing Pool() const { return Jobs ? Jobs->Timings() : platform::ecs::JobPool::Timing{}; }
    struct Open {
        uint64_t Start;
        uint64_t Children;
        Clock::time_point Begin;
        Clock::time_point Playback;
        platform::ecs::JobPool::Timing Pool;
    };
    static constexpr size_t kMaxDepth = 32;
    Open Stack_[kMaxDepth]{};
    size_t Depth_ = 0;
};

// The bodies of the battle's physics world, rebuilt in a bare Box2D world with the same settings,
// and stepped the way the physics step steps them: the velocities the movement systems set, one
// step, positions and velocities read back.
class BareBodies {
public:
    explicit BareBodies(platform::ecs::World& world) {
        World_.SetContactFilter(&Filter_);
        World_.SetAllowSleeping(false);
        World_.SetContinuousPhysics(false);
        auto velocities = world.Lookup<platform::physics::BodyVelocity>();
        auto masses = world.Lookup<platform::physics::BodyMass>();
        auto dampings = world.Lookup<platform::physics::BodyDamping>();
        world.Query<const platform::ecs::EntityTransform, const platform::physics::BodyCollider,
                    const platform::physics::BodyWorldIndex>()
            .ForEach([&](platform::ecs::Entity e, const platform::ecs::EntityTransform& t,
                         const platform::physics::BodyCollider& c, const platform::physics::BodyWorldIndex&) {
                if (!c.Value) return;
                const auto* v = velocities.TryGet(e);
                const auto* m = masses.TryGet(e);
                const auto* d = dampings.TryGet(e);
                b2BodyDef def;
                def.type = !v ? b2_staticBody : (!m || m->InverseMass == 0 ? b2_kinematicBody : b2_dynamicBody);
                def.position.Set(t.Position.x, t.Position.y);
                def.fixedRotation = true;
                def.allowSleep = false;
                def.gravityScale = 0;
                if (d) def.linearDamping = d->Linear;
                if (v) def.linearVelocity.Set(v->Linear.x, v->Linear.y);
                b2Body* body = World_.CreateBody(&def);
                b2CircleShape circle;
                b2PolygonShape box;
                b2FixtureDef fixture;
                const platform::physics::Collider& shape = *c.Value;
                if (shape.Type() == platform::physics::ColliderType::Sphere) {
                    circle.m_p.Set(shape.Center().x, shape.Center().y);
                    circle.m_radius = shape.Radius();
                    fixture.shape = &circle;
                } else {
                    box.SetAsBox(shape.Size().x * 0.5f, shape.Size().y * 0.5f,
                                 b2Vec2(shape.Center().x, shape.Center().y), 0.0f);
                    fixture.shape = &box;
                }
                fixture.userData.pointer = reinterpret_cast<uintptr_t>(&shape);
                body->CreateFixture(&fixture);
                if (def.type == b2_dynamicBody) {
                    b2MassData mass{1.0f / m->InverseMass, b2Vec2(0, 0), 0.0f};
                    body->SetMassData(&mass);
                }
                Shapes_.push_back(c.Value);
                Bodies_.push_back(body);
                Velocities_.push_back(v ? b2Vec2(v->Linear.x, v->Linear.y) : b2Vec2(0, 0));
            });
        Positions_.resize(Bodies_.size());
        Read_.resize(Bodies_.size());
    }
    size_t Count() const { return Bodies_.size(); }
    void Step() {
        for (size_t i = 0; i < Bodies_.size(); ++i)
            if (Bodies_[i]->GetType() != b2_staticBody) Bodies_[i]->SetLinearVelocity(Velocities_[i]);
        World_.Step(platform::physics::PhysicsWorld::FixedTimeStep, platform::physics::PhysicsWorld::VelocityIterations,
                    platform::physics::PhysicsWorld::PositionIterations);
        const b2Profile& profile = World_.GetProfile();
        Time_.CollideMs += profile.collide;
        Time_.SolveMs += profile.solve;
        Time_.BroadPhaseMs += profile.broadphase;
        ++Time_.Steps;
        for (size_t i = 0; i < Bodies_.size(); ++i) {
            Positions_[i] = Bodies_[i]->GetPosition();
            Read_[i] = Bodies_[i]->GetLinearVelocity();
        }
    }
    // Box2D's own split of the steps since the last call (StepMs is left to the caller's clock).
    platform::physics::PhysicsWorld::Box2DTime TakeTime() { return std::exchange(Time_, {}); }
    platform::physics::PhysicsWorld::Box2DFacts Facts() const { return platform::physics::PhysicsWorld::FactsOf(World_); }

private:
    struct Filter final : b2ContactFilter {
        bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
            const auto* ca = reinterpret_cast<const platform::physics::Collider*>(a->GetUserData().pointer);
            const auto* cb = reinterpret_cast<const platform::physics::Collider*>(b->GetUserData().pointer);
            return platform::physics::CanCollide(ca->Filter(), cb->Filter());
        }
    } Filter_;
    b2World World_{b2Vec2(0, 0)};
    std::vector<platform::physics::ColliderRef> Shapes_;
    std::vector<b2Body*> Bodies_;
    std::vector<b2Vec2> Velocities_, Positions_, Read_;
    platform::physics::PhysicsWorld::Box2DTime Time_;
};

// The least any gathering of the bodies must touch: one pass over the body tables reading what
// the physics step reads of each row (entity, transform, collider, world index, velocity, mass,
// damping, gravity factor), column by column. Returns what it read folded into one word (no chain
// of additions to wait on), so that it is read.
uint32_t ReadBodyColumns(platform::ecs::World& world) {
    namespace ecs = platform::ecs;
    namespace ph = platform::physics;
    auto query = world.Query<ecs::EntityTransform, const ph::BodyCollider, const ph::BodyWorldIndex>();
    ecs::QueryData& tables = world.ResolveQuery(query.Desc());
    world.RefreshQuery(tables);
    auto column = [](ecs::Archetype& a, ecs::TypeId t) -> const std::byte* {
        const int32_t c = a.ColumnOf(t);
        return c < 0 ? nullptr : a.ColumnAt(c).Data;
    };
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    uint32_t folded = 0;
    for (const ecs::QueryMatch& m : tables.Matches) {
        ecs::Archetype& a = world.ArchetypeAt(m.Archetype);
        const auto* t = reinterpret_cast<const ecs::EntityTransform*>(a.ColumnAt(m.Columns[0]).Data);
        const auto* c = reinterpret_cast<const ph::BodyCollider*>(a.ColumnAt(m.Columns[1]).Data);
        const auto* w = reinterpret_cast<const ph::BodyWorldIndex*>(a.ColumnAt(m.Columns[2]).Data);
        const auto* v = reinterpret_cast<const ph::BodyVelocity*>(column(a, ecs::TypeIdOf<ph::BodyVelocity>()));
        const auto* ms = reinterpret_cast<const ph::BodyMass*>(column(a, ecs::TypeIdOf<ph::BodyMass>()));
        const auto* d = reinterpret_cast<const ph::BodyDamping*>(column(a, ecs::TypeIdOf<ph::BodyDamping>()));
        const auto* g = reinterpret_cast<const ph::BodyGravityFactor*>(column(a, ecs::TypeIdOf<ph::BodyGravityFactor>()));
        const ecs::Entity* e = a.Entities();
        for (uint32_t r = 0; r < a.Count(); ++r) {
            folded ^= uint32_t(e[r].Index) ^ bits(t[r].Position.x) ^ bits(t[r].Position.y) ^ bits(t[r].Rotation.w) ^
                      uint32_t(reinterpret_cast<uintptr_t>(c[r].Value.get())) ^ w[r].Value;
            if (v) folded ^= bits(v[r].Linear.x) ^ bits(v[r].Linear.y);
            if (ms) folded ^= bits(ms[r].InverseMass);
            if (d) folded ^= bits(d[r].Linear);
            if (g) folded ^= bits(g[r].Value);
        }
    }
    return folded;
}

// The game, started once for the whole run.
class StressRun {
public:
    static StressRun& Get() {
        static StressRun run;
        return run;
    }
    bool Ok() const { return Ok_; }
    game::BattleSession& Session() { return *Session_; }
    platform::engine::Engine& Engine() { return Engine_; }
    FrameObserver& Observer() { return *Observer_; }

    double Frame() {
        const Clock::time_point begin = Clock::now();
        Engine_.RunFrame();
        return Ms(Clock::now() - begin);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // The spawner's monster-count limit; 0 leaves only its own cap.
    void SetMonsterLimit(int32_t limit) {
        auto& world = Session_->World();
        if (auto* data = world.TryGetComponent<battle::GlobalData>(world.GetSingletonEntity<battle::GlobalInitialized>()))
            data->GlobalMissionParams.MonsterCountLimit = limit;
    }
    // Frames until `monsters` are alive (or the time runs out), then the settling frames.
    void Reach(int32_t monsters) {
        for (int i = 0; i < kMostFramesToReach && Session_->CountAlive().Monsters < monsters; ++i) Frame();
        Frames(kSettleFrames);
    }
    // Monsters of the stress row on rings around the hero, made in one go.
    void MakeMonsters(int32_t count) {
        auto& world = Session_->World();
        auto global = battle::GlobalAspect::TryGet(world, world.GetSingletonEntity<battle::GlobalInitialized>());
        const auto cache = battle::CacheAspect::TryGet(world, world.GetSingletonEntity<battle::CacheProperties>());
        const platform::ecs::Entity hero = world.GetSingletonEntity<battle::LocalPlayerTag>();
        if (!global || !cache || hero.IsNull()) return;
        const float3 centre = world.GetComponent<platform::ecs::EntityTransform>(hero).Position;
        battle::SpawnMonsterProperties record;
        record.Id = kStressMonster;
        record.MonsterType = app::ECreatureType::Small;
        platform::ecs::CommandBuffer cmd(world);
        constexpr float kSpacing = 0.6f;
        float radius = 8.0f;
        int32_t made = 0;
        while (made < count) {
            const int32_t onRing = std::max(1, static_cast<int32_t>(2.0f * 3.14159265f * radius / kSpacing));
            for (int32_t i = 0; i < onRing && made < count; ++i, ++made) {
                const float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(onRing);
                const float3 pos{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), 0};
                battle::FactoryHelper::CreateMonster(*global, *cache, kStressMonster, record, {},
                                                     global->MonsterProps(), battle::ETeamId::Monster, pos, pos, cmd,
                                                     app::ESide::Up, 0, 0, 0, 0, app::ECreatureType::Small, 1);
            }
            radius += kSpacing;
        }
        cmd.Playback();
    }

private:
    StressRun() {
        if (const char* shown = std::getenv("STRESS_ALLOCATION_STACKS")) AllocationStacks::Enable(std::atoi(shown));
        platform::engine::EngineLog::SetEchoInfo(false);
        Engine_.SetDevice(platform::engine::DeviceFacts::OfThisMachine());
        game::GameOptions options;
        options.MissionId = kStressMission;
        options.HeroId = kStressHero;
        options.Quiet = true;
        app::GameRunner::MissionId = kStressMission;
        app::GameRunner::HeroId = kStressHero;
        game::StartUp(Engine_, options);
        Session_ = std::make_unique<game::BattleSession>(Engine_);
        const std::string root = platform::engine::AppFolders::ContentRoot();
        app::MaterialDetail::RegisterTemplateReader(Engine_.Templates());
        battle::RegisterViewTemplateReaders(Engine_.Templates());
        Engine_.Templates().LoadDescriptionFolder(root + "/Templates");
        Engine_.Templates().LoadDescriptionFile(root + "/AutoMaterial/AutoMaterial.json");
        Engine_.Clock().SetFrameStep(kFrameStep);
        Engine_.Clock().SetFixedDeltaTime(kFrameStep);
        Observer_ = std::make_unique<FrameObserver>();
        Observer_->Phases[0] = &Session_->Runner().InitializationPhase();
        Observer_->Phases[1] = &Session_->Runner().SimulationPhase();
        Observer_->Phases[2] = &Session_->Runner().PresentationPhase();
        game::ReleaseScripts();
        for (int i = 0; i < 1000 && !Session_->Started(); ++i) Engine_.RunFrame();
        Ok_ = Session_->Started();
    }

    platform::engine::Engine Engine_;
    std::unique_ptr<game::BattleSession> Session_;
    std::unique_ptr<FrameObserver> Observer_;
    bool Ok_ = false;
};

// Box2D's own part of the measured frames: what the battle world's step spent inside Box2D.
using Box2DTime = platform::physics::PhysicsWorld::Box2DTime;
Box2DTime Since(const Box2DTime& before, const Box2DTime& after) {
    return {after.Steps - before.Steps, after.StepMs - before.StepMs, after.CollideMs - before.CollideMs,
            after.SolveMs - before.SolveMs, after.BroadPhaseMs - before.BroadPhaseMs};
}

// One world's Box2D state and its own split of a step, for the line that compares the battle's
// long-lived world with the fresh copy.
std::string Describe(const platform::physics::PhysicsWorld::Box2DFacts& f, const Box2DTime& t) {
    const double steps = t.Steps > 0 ? static_cast<double>(t.Steps) : 1.0;
    return fmt::format("{} bodies, {} contacts ({} touching), tree height {} balance {} quality {:.1f}; "
                       "per step collide {:.3f} ms, solve {:.3f} ms (broad phase {:.3f} ms)",
                       f.Bodies, f.Contacts, f.TouchingContacts, f.TreeHeight, f.TreeBalance, f.TreeQuality,
                       t.CollideMs / steps, t.SolveMs / steps, t.BroadPhaseMs / steps);
}

void Report(benchmark::State& state, StressRun& run, std::vector<double>& frames, const Box2DTime& own) {
    auto& session = run.Session();
    FrameObserver& observer = run.Observer();
    const double perFrame = 1.0 / static_cast<double>(frames.size());
    auto ms = [&](const platform::ecs::SystemBase& s) {
        const game::SystemProfile::Entry* e = observer.Profile.Find(s);
        return e ? static_cast<double>(e->Nanoseconds) / 1e6 * perFrame : 0.0;
    };
    for (const platform::ecs::SystemGroup* group : session.Frame().Groups())
        state.counters[group->Name()] = ms(*group);
    // The physics system alone; its group also runs the engine's fixed-step hook (scene objects).
    const platform::ecs::SystemBase* stepSystem = nullptr;
    for (const auto& s : session.World().Systems())
        if (dynamic_cast<const platform::physics::PhysicsStepSystem*>(s.get())) stepSystem = s.get();
    const double physics = stepSystem ? ms(*stepSystem) : 0.0;
    state.counters["physics_ms"] = physics;
    state.counters["fixed_step_group_ms"] = ms(*session.Runner().Steps().FixedStep);
    // The transform hierarchy: the parent/child links, the attachments' poses, the depths, the
    // world matrices and the pruning of the attachment lists, each and together.
    static constexpr std::pair<const char*, const char*> kHierarchy[] = {
        {"parent/child link update", "hierarchy_links_ms"}, {"XLocalSyncSystem", "hierarchy_poses_ms"},
        {"ZPositionSystem", "hierarchy_depths_ms"},        {"world-matrix computation", "hierarchy_matrices_ms"},
        {"XChildSync", "hierarchy_lists_ms"}};
    double hierarchy = 0;
    for (const auto& s : session.World().Systems())
        for (const auto& [name, counter] : kHierarchy)
            if (s->Name() == name) {
                state.counters[counter] = ms(*s);
                hierarchy += ms(*s);
            }
    state.counters["hierarchy_ms"] = hierarchy;
    std::sort(frames.begin(), frames.end());
    state.counters["frame_ms_median"] = frames[frames.size() / 2];
    state.counters["frame_ms_max"] = frames.back();
    state.counters["allocs_per_frame"] = static_cast<double>(observer.Allocations) * perFrame;
    state.counters["frames_allocating"] = static_cast<double>(observer.FramesAllocating);
    state.counters["allocs_most_in_a_frame"] = static_cast<double>(observer.MostInAFrame);
    const game::BattleSession::Counts alive = session.CountAlive();
    state.counters["monsters"] = alive.Monsters;
    state.counters["bullets"] = alive.Bullets;

    std::vector<std::pair<uint64_t, const platform::ecs::SystemBase*>> allocating;
    for (const auto& [system, count] : observer.Own)
        if (count > 0) allocating.push_back({count, system});
    std::sort(allocating.begin(), allocating.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second->Name() < b.second->Name();
    });
    std::string line;
    for (size_t i = 0; i < allocating.size() && i < 8; ++i)
        line += fmt::format(" {} {:.1f};", allocating[i].second->Name(), static_cast<double>(allocating[i].first) * perFrame);
    std::fprintf(stderr, "allocations per frame by system at %lld monsters:%s\n", static_cast<long long>(state.range(0)), line.c_str());
    // The costliest systems by their own wall time (command playback included), ms per frame.
    line.clear();
    for (const game::SystemProfile::Entry& e : observer.Profile.Costliest(30))
        line += fmt::format(" {} {:.3f};", e.System->Name(), static_cast<double>(e.Nanoseconds) / 1e6 * perFrame);
    std::fprintf(stderr, "costliest systems at %lld monsters, %lld threads, ms per frame:%s\n",
                 static_cast<long long>(state.range(0)), static_cast<long long>(state.range(1)), line.c_str());
    AllocationStacks::Print(static_cast<long long>(state.range(0)), static_cast<long long>(state.range(1)));

    // The battle world's own Box2D step over the measured frames: the target's measure. The
    // physics system's bookkeeping is the system's time less that step.
    const auto* world = session.World().GetResource<platform::physics::PhysicsWorld>();
    const double ownStep = own.StepMs * perFrame;
    state.counters["own_step_ms"] = ownStep;
    state.counters["physics_vs_own"] = ownStep > 0 ? physics / ownStep : 0.0;
    state.counters["bookkeeping_ms"] = physics - ownStep;

    // A fresh copy of the same bodies: information only, since it solves fewer contacts than the
    // long-lived world (Box2D's state, not the adapter's).
    BareBodies bare(session.World());
    bare.Step();
    bare.TakeTime();
    const Clock::time_point begin = Clock::now();
    for (int i = 0; i < kRawSteps; ++i) bare.Step();
    const double raw = Ms(Clock::now() - begin) / kRawSteps;
    const Box2DTime bareTime = bare.TakeTime();
    const platform::physics::PhysicsWorld::Box2DFacts ownFacts = world ? world->Facts() : platform::physics::PhysicsWorld::Box2DFacts{};
    const platform::physics::PhysicsWorld::Box2DFacts bareFacts = bare.Facts();
    // The same copy stepped once after each of a few battle frames, so that the rest of the
    // frame leaves its memory as cold as it leaves the battle world's: what is left of the gap
    // is the long-lived world's own state (its contacts, tree and scattered allocations).
    // Before each, the least any gathering must cost at that point: one pass over the bodies'
    // columns (a floor for the physics step's bookkeeping, which runs mid-frame).
    double coldMs = 0.0;
    std::vector<double> passes;
    uint32_t read = 0;
    for (int i = 0; i < kColdSteps; ++i) {
        run.Frame();
        const Clock::time_point passBegin = Clock::now();
        read ^= ReadBodyColumns(session.World());
        passes.push_back(Ms(Clock::now() - passBegin));
        const Clock::time_point coldBegin = Clock::now();
        bare.Step();
        coldMs += Ms(Clock::now() - coldBegin);
    }
    std::sort(passes.begin(), passes.end());
    const double pass = passes[passes.size() / 2];
    state.counters["body_columns_pass_ms"] = pass;
    benchmark::DoNotOptimize(read);
    const Box2DTime coldTime = bare.TakeTime();
    const double cold = coldMs / kColdSteps;
    state.counters["box2d_raw_amid_frames_ms"] = cold;
    state.counters["bodies"] = static_cast<double>(bare.Count());
    state.counters["box2d_raw_ms"] = raw;
    state.counters["physics_vs_raw"] = raw > 0 ? physics / raw : 0.0;
    const double frameSteps = raw > 0 ? frames[frames.size() / 2] / raw : 0.0;
    state.counters["frame_vs_raw"] = frameSteps;
    const double serialSteps = raw > 0 ? state.counters["serial_ms"].value / raw : 0.0;
    state.counters["serial_vs_raw"] = serialSteps;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mib"] = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    const auto monsters = state.range(0);
    const auto threads = state.range(1);
    // The frame's targets in bare steps: one core at the cap, all of them at the cap and at 10,000.
    const double frameTarget = threads == 1 ? (monsters == 1000 ? 6.0 : 0.0)
                               : monsters == 1000 ? 3.0 : monsters == 10000 ? 1.7 : 0.0;
    const std::string frameGoal = frameTarget > 0 ? fmt::format(" (target {:.1f})", frameTarget) : std::string();
    const std::string physicsGoal = monsters >= 1000 ? " (target 1.10)" : "";
    std::fprintf(stderr,
                 "at %lld monsters, %lld threads: frame %.2f bare steps%s, its serial part %.2f; physics %.3f ms, %.3fx the world's own "
                 "step of %.3f ms%s, bookkeeping %.3f ms; %.2fx a fresh copy's step of %.3f ms; "
                 "allocations %.2f a frame, %llu of %zu frames allocating, at most %llu in one (target 0)\n",
                 static_cast<long long>(monsters), static_cast<long long>(threads), frameSteps, frameGoal.c_str(), serialSteps,
                 physics, ownStep > 0 ? physics / ownStep : 0.0, ownStep, physicsGoal.c_str(), physics - ownStep,
                 raw > 0 ? physics / raw : 0.0, raw, static_cast<double>(observer.Allocations) * perFrame,
                 static_cast<unsigned long long>(observer.FramesAllocating), frames.size(),
                 static_cast<unsigned long long>(observer.MostInAFrame));
    if (world) {
        std::fprintf(stderr, "  Box2D, battle world: %s\n", Describe(ownFacts, own).c_str());
        std::fprintf(stderr, "  Box2D, fresh copy:   %s\n", Describe(bareFacts, bareTime).c_str());
        std::fprintf(stderr, "  Box2D, fresh copy stepped between battle frames: %.3f ms a step (%.2fx the world's own); %s\n",
                     cold, cold > 0 ? ownStep / cold : 0.0, Describe(bare.Facts(), coldTime).c_str());
        std::fprintf(stderr, "  one pass over the bodies' columns after a battle frame: %.3f ms (%.3f of the world's own step)\n",
                     pass, ownStep > 0 ? pass / ownStep : 0.0);
    }
}

// The measured frames split into what runs where: Box2D's own step, the engine's callbacks, each
// system's main-thread work (its playback and the loops it ran alone apart) and the loops shared
// over the workers, with the pool's own part (batch time summed over the threads, the caller's wait
// for the last helpers).
void PrintSplit(benchmark::State& state, StressRun& run, const std::vector<double>& frames, const Box2DTime& own,
                const platform::ecs::JobPool& jobs) {
    FrameObserver& observer = run.Observer();
    const double n = static_cast<double>(frames.size());
    auto ms = [&](uint64_t ns) { return static_cast<double>(ns) / 1e6 / n; };
    double mean = 0;
    for (const double f : frames) mean += f;
    mean /= n;
    using platform::engine::FrameStepKind;
    const auto& engine = run.Engine();
    const platform::ecs::JobPool::Timing pool = jobs.Timings();
    const double threads = static_cast<double>(jobs.WorkerCount() + 1);
    std::string line = fmt::format(
        "split at {} monsters, {} threads, ms a frame: frame mean {:.3f}; Box2D own step {:.3f}; engine: fixed updates {:.3f}, "
        "updates {:.3f}, late updates {:.3f}, routines {:.3f}, starts {:.3f}, destroys {:.3f}, scene loads {:.3f}; "
        "initialization phase {:.3f}, simulation phase {:.3f} (fixed updates in it), presentation phase {:.3f}\n",
        state.range(0), state.range(1), mean, own.StepMs / n, ms(engine.StepNanoseconds(FrameStepKind::FixedUpdates)),
        ms(engine.StepNanoseconds(FrameStepKind::Updates)), ms(engine.StepNanoseconds(FrameStepKind::LateUpdates)),
        ms(engine.StepNanoseconds(FrameStepKind::RoutineResumes)), ms(engine.StepNanoseconds(FrameStepKind::Starts)),
        ms(engine.StepNanoseconds(FrameStepKind::Destroys)), ms(engine.StepNanoseconds(FrameStepKind::SceneLoads)),
        ms(engine.StepNanoseconds(FrameStepKind::InitializationPhase)),
        ms(engine.StepNanoseconds(FrameStepKind::SimulationPhase)),
        ms(engine.StepNanoseconds(FrameStepKind::PresentationPhase)));
    line += fmt::format(
        "  pool: {:.1f} shared loops a frame ({:.1f} batches, {:.1f} of them by the caller, {:.1f} loops waking a sleeper) {:.3f} ms wall, batches {:.3f} ms summed "
        "over the threads ({:.3f} ms per thread), caller's wait for the last helpers {:.3f} ms; {:.1f} loops run alone "
        "{:.3f} ms\n",
        static_cast<double>(pool.Runs) / n, static_cast<double>(pool.Batches) / n,
        static_cast<double>(pool.CallerBatches) / n, static_cast<double>(pool.Wakes) / n,
        ms(pool.SharedNs), ms(pool.BatchNs), ms(pool.BatchNs) / threads, ms(pool.TailNs),
        static_cast<double>(pool.SerialRuns) / n, ms(pool.SerialNs));
    std::vector<std::pair<const platform::ecs::SystemBase*, FrameObserver::Split>> systems(observer.Splits.begin(),
                                                                                            observer.Splits.end());
    auto mainThread = [](const FrameObserver::Split& s) { return s.Ns - std::min(s.Ns, s.SharedNs); };
    std::sort(systems.begin(), systems.end(), [&](const auto& a, const auto& b) {
        const uint64_t x = mainThread(a.second), y = mainThread(b.second);
        return x != y ? x > y : a.first->Name() < b.first->Name();
    });
    double serialSum = 0, playbackSum = 0, aloneSum = 0, sharedSum = 0;
    for (const auto& [system, split] : systems) {
        serialSum += ms(mainThread(split));
        playbackSum += ms(split.PlaybackNs);
        aloneSum += ms(split.SerialLoopNs);
        sharedSum += ms(split.SharedNs);
    }
    line += fmt::format("  systems: main thread {:.3f} ms (playback {:.3f}, loops run alone {:.3f}), shared loops {:.3f}\n",
                        serialSum, playbackSum, aloneSum, sharedSum);
    for (size_t i = 0; i < systems.size() && i < 30; ++i) {
        const auto& [system, split] = systems[i];
        if (split.Ns == 0) break;
        line += fmt::format("    {:<44} {:.3f} ms: main thread {:.3f} (playback {:.3f}, alone {:.3f}), shared {:.3f} in {:.1f} "
                            "loops of {:.1f} batches\n",
                            system->Name(), ms(split.Ns), ms(mainThread(split)), ms(split.PlaybackNs), ms(split.SerialLoopNs),
                            ms(split.SharedNs), static_cast<double>(split.Runs) / n,
                            split.Runs ? static_cast<double>(split.Batches) / static_cast<double>(split.Runs) : 0.0);
    }
    std::fputs(line.c_str(), stderr);
}

// The second argument is the number of threads, the calling one included.
void Measure(benchmark::State& state, StressRun& run) {
    run.Session().World().SetWorkerCount(static_cast<uint32_t>(std::max<int64_t>(1, state.range(1)) - 1));
    // A new worker pool starts new threads: their per-thread lists (command streams, query
    // scratch, buffer blocks) fill again over the frames that first reach each path. Only up to
    // the cap: beyond it every frame more lets the sparks' hit lists grow longer, and the peak
    // memory with them.
    static const int warm = std::getenv("STRESS_WARM_FRAMES") ? std::atoi(std::getenv("STRESS_WARM_FRAMES"))
                                                               : kWarmFramesAfterThreads;
    run.Frames(state.range(1) > 1 && state.range(0) <= 1000 ? warm : 3);
    std::vector<double> frames;
    frames.reserve(kMeasuredFrames);
    FrameObserver& observer = run.Observer();
    observer.Track(run.Session().World());
    run.Session().World().SetResource<platform::ecs::UpdateObserver>(&observer);
    const auto* physics = run.Session().World().GetResource<platform::physics::PhysicsWorld>();
    platform::ecs::JobPool& jobs = run.Session().World().Jobs();
    jobs.SetTiming(true);
    jobs.ResetTiming();
    observer.Jobs = &jobs;
    run.Engine().ResetStepTiming();
    run.Engine().SetStepTiming(true);
    const Box2DTime before = physics ? physics->OwnStepTime() : Box2DTime{};
    // The physics system's own split: the rows' reading, the hand-over, Box2D, the read-back, the grid.
    const platform::physics::PhysicsStepSystem* stepSystem = nullptr;
    for (const auto& s : run.Session().World().Systems())
        if (const auto* p = dynamic_cast<const platform::physics::PhysicsStepSystem*>(s.get())) stepSystem = p;
    const double gatherBefore = stepSystem ? stepSystem->GatherMs() : 0.0;
    const uint64_t wholeBefore = stepSystem ? stepSystem->WholeListings() : 0;
    const double wholeMsBefore = stepSystem ? stepSystem->WholeListingMs() : 0.0;
    const uint64_t relistedBefore = stepSystem ? stepSystem->Relistings() : 0;
    const double relistedMsBefore = stepSystem ? stepSystem->RelistingMs() : 0.0;
    const platform::physics::PhysicsWorld::AdapterTime adapterBefore =
        physics ? physics->OwnAdapterTime() : platform::physics::PhysicsWorld::AdapterTime{};
    for (auto _ : state) {
        const uint64_t allocationsBefore = observer.Allocations;
        frames.push_back(run.Frame());
        const uint64_t made = observer.Allocations - allocationsBefore;
        observer.FramesAllocating += made > 0 ? 1 : 0;
        observer.MostInAFrame = std::max(observer.MostInAFrame, made);
    }
    const Box2DTime own = physics ? Since(before, physics->OwnStepTime()) : Box2DTime{};
    if (stepSystem && physics) {
        const double n = static_cast<double>(frames.size());
        const platform::physics::PhysicsWorld::AdapterTime& after = physics->OwnAdapterTime();
        const double gather = (stepSystem->GatherMs() - gatherBefore) / n;
        const double push = (after.PushMs - adapterBefore.PushMs) / n;
        const double readBack = (after.ReadBackMs - adapterBefore.ReadBackMs) / n;
        const double deal = (after.GridMs - adapterBefore.GridMs) / n;
        const double whole = (stepSystem->WholeListingMs() - wholeMsBefore) / n;
        const double relisted = (stepSystem->RelistingMs() - relistedMsBefore) / n;
        state.counters["physics_gather_ms"] = gather;
        state.counters["physics_push_ms"] = push;
        state.counters["physics_read_back_ms"] = readBack;
        state.counters["physics_grid_deal_ms"] = deal;
        state.counters["physics_whole_listings_ms"] = whole;
        state.counters["physics_relistings_ms"] = relisted;
        std::fprintf(stderr,
                     "physics split at %lld monsters, %lld threads, ms a frame: reading the rows %.4f (every step); "
                     "steps without a whole listing: hand-over %.4f, read-back and grid staging %.4f, grid deal %.4f; "
                     "outside Box2D's Step (their reading included): %llu steps with bodies gone, moved, made or "
                     "reshaped %.4f, %llu steps given every body's state %.4f\n",
                     static_cast<long long>(state.range(0)), static_cast<long long>(state.range(1)), gather, push, readBack,
                     deal, static_cast<unsigned long long>(stepSystem->Relistings() - relistedBefore), relisted,
                     static_cast<unsigned long long>(stepSystem->WholeListings() - wholeBefore), whole);
    }
    jobs.SetTiming(false);
    run.Engine().SetStepTiming(false);
    run.Session().World().SetResource<platform::ecs::UpdateObserver>(nullptr);
    PrintSplit(state, run, frames, own, jobs);
    observer.Jobs = nullptr;
    // The frame's serial part: everything outside the loops shared out over the workers (physics,
    // command playback, the main-thread systems, the loops too small to share).
    double total = 0;
    for (const double f : frames) total += f;
    const double shared = static_cast<double>(jobs.SharedNanoseconds()) / 1e6 / static_cast<double>(frames.size());
    state.counters["shared_loops_ms"] = shared;
    state.counters["serial_ms"] = total / static_cast<double>(frames.size()) - shared;
    Report(state, run, frames, own);
}

// The spawner held at a live-monster count: the mission's limit for 250 and 500, its own cap for
// 1,000.
void BM_StressFrame(benchmark::State& state) {
    StressRun& run = StressRun::Get();
    if (!run.Ok()) {
        state.SkipWithError("no battle started (is the text archive built?)");
        return;
    }
    const auto monsters = static_cast<int32_t>(state.range(0));
    run.SetMonsterLimit(monsters >= 1000 ? 0 : monsters);
    run.Reach(monsters);
    Measure(state, run);
}
// Sizes in the order the run walks up; each measured with 1 and then 8 threads.
BENCHMARK(BM_StressFrame)
    ->Args({250, 1})
    ->Args({250, 8})
    ->Args({500, 1})
    ->Args({500, 8})
    ->Args({1000, 1})
    ->Args({1000, 8})
    ->Iterations(kMeasuredFrames)
    ->Unit(benchmark::kMillisecond);

// The render pass at the spawner's cap, 1280 x 720: our own part (gathering, culling, sorting,
// batching, with nothing handed to SDL) against a bare Box2D step of the same bodies, and SDL's own
// part (the whole pass minus ours) for the back end: 0 the software renderer over a memory surface,
// 1 OpenGL on the offscreen video driver. Battle frames run between the measured draws.
void BM_RenderPass(benchmark::State& state) {
    StressRun& run = StressRun::Get();
    if (!run.Ok()) {
        state.SkipWithError("no battle started (is the text archive built?)");
        return;
    }
    constexpr int kW = 1280, kH = 720;
    std::string error;
    std::unique_ptr<platform::render::Renderer2D> renderer;
    SDL_Window* window = nullptr;
    SDL_Renderer* gl = nullptr;
    const std::string root = platform::engine::AppFolders::ContentRoot();
    if (state.range(0) == 0) {
        renderer = platform::render::Renderer2D::CreateOffscreen(kW, kH, root, error);
    } else {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            window = SDL_CreateWindow("bench", 0, 0, kW, kH, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        if (window) gl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (gl) renderer = platform::render::Renderer2D::CreateOnRenderer(gl, kW, kH, root, error);
    }
    if (!renderer) {
        state.SkipWithError(("no renderer: " + error + SDL_GetError()).c_str());
        return;
    }
    // At the cap with 8 threads, as the cap's own measurement before it leaves the run, also when
    // this benchmark runs alone.
    run.SetMonsterLimit(0);
    if (run.Session().CountAlive().Monsters < 1000) run.Reach(1000);
    run.Session().World().SetWorkerCount(7);
    platform::render::ScenePass pass(run.Engine());
    app::BattleSprites sprites(run.Session().World(), run.Engine().Templates());
    pass.SetParallelFor(sprites.OverWorkers());
    pass.AddProvider([&](platform::render::ScenePass& p) { sprites.AddTo(p); });
    auto draw = [&](bool submit) {
        renderer->SetSubmit(submit);
        const Clock::time_point begin = Clock::now();
        renderer->BeginFrame({0, 0, 0, 1});
        pass.Draw(*renderer, nullptr, run.Engine().Clock().ElapsedTime());
        renderer->EndFrame();
        if (submit && renderer->Target()) {  // a read-back waits for the GPU work to finish
            SDL_Rect px{0, 0, 1, 1};
            uint8_t rgba[4];
            SDL_RenderReadPixels(renderer->Sdl(), &px, SDL_PIXELFORMAT_RGBA32, rgba, 4);
        }
        return Ms(Clock::now() - begin);
    };
    for (int i = 0; i < 3; ++i) {  // warm: textures, glyphs, list capacities
        run.Frame();
        draw(true);
        draw(false);
    }
    std::vector<double> ours, whole;
    // Made before the measured draws, so that their growth is not counted as the pass's.
    ours.reserve(kMeasuredFrames);
    whole.reserve(kMeasuredFrames);
    uint64_t ourAllocs = 0, wholeAllocs = 0;
    for (auto _ : state) {
        run.Frame();
        uint64_t a0 = test_support::AllocationCount();
        ours.push_back(draw(false));
        uint64_t a1 = test_support::AllocationCount();
        whole.push_back(draw(true));
        uint64_t a2 = test_support::AllocationCount();
        ourAllocs += a1 - a0;
        wholeAllocs += a2 - a1;
        state.SetIterationTime(ours.back() / 1000.0);
    }
    std::sort(ours.begin(), ours.end());
    std::sort(whole.begin(), whole.end());
    const double perFrame = 1.0 / static_cast<double>(ours.size());
    BareBodies bare(run.Session().World());
    bare.Step();
    const Clock::time_point begin = Clock::now();
    for (int i = 0; i < kRawSteps; ++i) bare.Step();
    const double raw = Ms(Clock::now() - begin) / kRawSteps;
    const game::BattleSession::Counts alive = run.Session().CountAlive();
    state.counters["monsters"] = alive.Monsters;
    state.counters["bullets"] = alive.Bullets;
    state.counters["sprites"] = static_cast<double>(pass.SpritesGathered());
    state.counters["drawn"] = static_cast<double>(pass.SpritesDrawn());
    state.counters["batches"] = renderer->LastFrame().Batches;
    state.counters["ours_ms"] = ours[ours.size() / 2];
    state.counters["ours_allocs_per_frame"] = static_cast<double>(ourAllocs) * perFrame;
    state.counters["box2d_raw_ms"] = raw;
    state.counters["ours_vs_raw"] = raw > 0 ? ours[ours.size() / 2] / raw : 0.0;
    state.counters["sdl_ms"] = whole[whole.size() / 2] - ours[ours.size() / 2];
    state.counters["sdl_allocs_per_frame"] = static_cast<double>(wholeAllocs) * perFrame;
    std::fprintf(stderr, "render pass on %s\n", renderer->BackendName().c_str());
    renderer.reset();
    if (gl) SDL_DestroyRenderer(gl);
    if (window) SDL_DestroyWindow(window);
}
BENCHMARK(BM_RenderPass)->Arg(0)->Arg(1)->Iterations(kMeasuredFrames / 2)->UseManualTime()->Unit(benchmark::kMillisecond);

// Beyond the spawner's cap: the missing monsters made directly, after the cap's measurement.
void BM_StressFrameDirect(benchmark::State& state) {
    StressRun& run = StressRun::Get();
    if (!run.Ok()) {
        state.SkipWithError("no battle started (is the text archive built?)");
        return;
    }
    const auto monsters = static_cast<int32_t>(state.range(0));
    run.SetMonsterLimit(0);
    run.MakeMonsters(monsters - run.Session().CountAlive().Monsters);
    run.Frames(kSettleFrames);
    Measure(state, run);
}
BENCHMARK(BM_StressFrameDirect)
    ->Args({5000, 1})
    ->Args({5000, 8})
    ->Args({10000, 1})
    ->Args({10000, 8})
    ->Iterations(kMeasuredFrames / 2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
