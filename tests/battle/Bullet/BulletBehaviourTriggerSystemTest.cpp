#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "battle/Bullet/BulletActionBuffer.h"
#include "battle/Bullet/BulletBehaviourBuffer.h"
#include "battle/Bullet/BulletTriggerBuffer.h"
#include "battle/rules/PhysicsLayers.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Bullet/BulletBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

// 32 flies at 5 and carries a rule id without a rule row; 40 flies at 5, 41 for 0.05 s, 42 at 6,
// 43 stands still and hits whatever comes within 0.5 (all without rules: the tests attach them).
constexpr std::string_view kRows =
    "id\tResourceId\tScale\tVelocity\tContTime\tBehaviour\n"
    "32\t3\t1\t5\t0\t5\n"
    "40\t3\t1\t5\t0\t0\n"
    "41\t3\t1\t5\t0.05\t0\n"
    "42\t3\t1\t6\t0\t0\n"
    "43\t3\t1\t0\t0\t0\n";

constexpr std::string_view kHeader =
    "id\tBindingGroup\tTriggerAction\tTriggerParam1\tTriggerParam2\tTriggerParam3\tTriggerParam4\tTriggerParam5\t"
    "TriggerParam6\tAction\tParam1\tParam2\tParam3\tParam4\tParam5\tParam6\n";

std::string Rule(int id, const std::string& trigger, const std::string& params) {
    return std::to_string(id) + "\t0\t" + trigger + "\t" + params + "\tNone\t\t\t\t\t\t\n";
}

struct Firing {
    int32_t Frame;
    int32_t Id;
    float3 Normal;
};

// A bullet of `bulletId` with the given rule ids attached at creation, watched frame by frame:
// its queued actions are taken out after every frame (the action step is left out).
struct Watch {
    test::BulletBattle B;
    Entity Bullet;
    std::vector<Firing> Firings;
    int32_t Frame = 0;

    Watch(const std::string& rules, int32_t bulletId, std::vector<int32_t> ids, float3 at = {0, 0, 0})
        : B(kRows, std::string(kHeader) + rules) {
        BulletCreateBuffer r;
        r.BulletId = bulletId;
        r.ParentCreature = B.Hero;
        r.ShootPos = at;
        r.Direction = {0, 1, 0};
        r.AtkValue.Team = ETeamId::Player;
        r.AtkValue.Atk = 10;
        Attach(ids);
        Bullet = B.Shoot(r);
        Take();
    }
    void Attach(const std::vector<int32_t>& ids) { Pending = ids; }
    std::vector<int32_t> Pending;

    void Take() {
        auto& w = B.World();
        if (!w.Exists(Bullet)) return;
        if (!Pending.empty()) {
            // Rules land after the creation frame, as a later attachment does.
            auto rules = w.GetBuffer<BulletBehaviourBuffer>(Bullet);
            for (const int32_t id : Pending) rules.Add(BulletBehaviourBuffer{id});
            w.SetBufferEnabled<BulletBehaviourBuffer>(Bullet, true);
            w.SetBufferEnabled<BulletTriggerBuffer>(Bullet, true);
            Pending.clear();
        }
        auto queue = w.GetBuffer<BulletActionBuffer>(Bullet);
        for (int32_t i = 0; i < queue.Length(); ++i) Firings.push_back({Frame, queue[i].BehaviourId, queue[i].HitNormal});
        queue.Clear();
        w.SetBufferEnabled<BulletActionBuffer>(Bullet, false);
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            B.Frames(1);
            ++Frame;
            Take();
        }
    }
    std::vector<int32_t> FramesOf(int32_t id) const {
        std::vector<int32_t> out;
        for (const Firing& f : Firings)
            if (f.Id == id) out.push_back(f.Frame);
        return out;
    }
};

TEST(BulletBehaviourTriggerSystemTest, EachTriggerFiresOnItsOwnFrames) {
    struct Case {
        const char* Name;
        std::string Trigger;
        std::string Params;  // TriggerParam1..6
        int32_t BulletId;
        int Frames;
        std::vector<int32_t> Expected;  // frames after the rule landed (its first evaluated frame is 1)
    };
    const std::vector<Case> cases = {
        {"delay 0 fires at once", "Delay", "0\t\t\t\t\t", 40, 5, {1}},
        {"delay 0.09 in the fifth frame", "Delay", "0.09\t\t\t\t\t", 40, 10, {5}},
        {"interval 0.49 from age 0.95", "Interval", "0.49\t0.95\t\t\t\t", 40, 100, {47, 72, 97}},
        {"interval without period fires every frame", "Interval", "0\t0\t\t\t\t", 40, 3, {1, 2, 3}},
        {"slower than 6", "OnVelocityLess", "6\t\t\t\t\t", 40, 3, {1}},
        {"at least 5", "OnVelocityGreater", "5\t\t\t\t\t", 40, 3, {1}},
        {"at least 6 never", "OnVelocityGreater", "6\t\t\t\t\t", 40, 3, {}},
        {"flown out", "OnFlyOver", "\t\t\t\t\t", 41, 5, {2}},
        {"before destruction", "BeforeDestroy", "\t\t\t\t\t", 41, 6, {4}},
        {"every whole unit flown, twice", "OnFlyDist", "1.7\t0\t2\t0\t\t", 42, 40, {9, 18}},
        {"a distance of 0 rolls every frame", "OnFlyDist", "0\t0\t0\t0\t\t", 42, 3, {1, 2, 3}},
        {"no chance passes", "OnFlyDist", "0\t0.0000001\t0\t0\t\t", 42, 20, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::engine::LogCapture log;
        Watch w(Rule(60, c.Trigger, c.Params), c.BulletId, {60});
        w.Run(c.Frames);
        EXPECT_EQ(w.FramesOf(60), c.Expected);
        for (const std::string& t : log.Texts(platform::engine::LogLevel::Error))
            if (t.find("Bullet") != std::string::npos) ADD_FAILURE() << t;
    }
}

TEST(BulletBehaviourTriggerSystemTest, RulesFiringTogetherQueueTheLaterRuleFirstAndFinishedRulesStayInTheList) {
    platform::engine::LogCapture log;
    Watch w(Rule(60, "Delay", "0\t\t\t\t\t") + Rule(61, "OnVelocityLess", "9\t\t\t\t\t"), 40, {60, 61});
    w.Run(3);
    ASSERT_EQ(w.Firings.size(), 2u);
    EXPECT_EQ(w.Firings[0].Id, 61);
    EXPECT_EQ(w.Firings[1].Id, 60);
    auto rules = w.B.World().GetBuffer<BulletBehaviourBuffer>(w.Bullet);
    ASSERT_EQ(rules.Length(), 2);
    EXPECT_TRUE(rules[0].TriggerFinished);
    EXPECT_TRUE(rules[1].TriggerFinished);
}

TEST(BulletBehaviourTriggerSystemTest, HitsCountOverTheWholeLifeAndSeveralInOneFrameFireSeveralTimes) {
    struct Case {
        const char* Params;
        size_t Firings;
    };
    for (const Case c : {Case{"2\t0\t1\t\t\t", 2}, Case{"3\t0\t0\t\t\t", 1}, Case{"4\t0\t0\t\t\t", 0},
                         Case{"1\t5\t0\t\t\t", 0}}) {
        SCOPED_TRACE(c.Params);
        platform::engine::LogCapture log;
        // The rules land after the creation frame and the monsters come with them, so all three
        // are hit in the rules' first frame.
        Watch w(Rule(60, "OnHitEnemy", c.Params), 43, {60});
        w.B.Monster({0.1f, 0, 0});
        w.B.Monster({-0.1f, 0, 0});
        w.B.Monster({0, 0.1f, 0});
        w.Run(1);
        EXPECT_EQ(w.Firings.size(), c.Firings);
        for (const Firing& f : w.Firings) EXPECT_EQ(f.Frame, 1);
    }
}

TEST(BulletBehaviourTriggerSystemTest, OutsideTheScreenFiresWithTheEdgeNormalOnceEveryCooldown) {
    struct Case {
        float3 At;
        const char* Params;
        float3 Normal;
        std::vector<int32_t> Expected;
    };
    const std::vector<Case> cases = {
        {{-20, 0, 0}, "0\t\t\t\t\t", {-1, 0, 0}, {1, 7, 13, 19}},
        {{0, -20, 0}, "2\t\t\t\t\t", {0, 1, 0}, {1, 7}},
        {{20, 0, 0}, "1\t\t\t\t\t", {1, 0, 0}, {1}},
        {{0, 20, 0}, "0\t\t\t\t\t", {0, -1, 0}, {1, 7, 13, 19}},
        {{0, 0, 0}, "0\t\t\t\t\t", {0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Params);
        platform::engine::LogCapture log;
        Watch w(Rule(60, "OnOutScreen", c.Params), 43, {60}, c.At);
        for (int i = 0; i < 20; ++i) {
            w.B.Global().SetScreenBound({-10, -10, 10, 10});
            w.Run(1);
        }
        EXPECT_EQ(w.FramesOf(60), c.Expected);
        for (const Firing& f : w.Firings) EXPECT_EQ(f.Normal, c.Normal);
    }
}

TEST(BulletBehaviourTriggerSystemTest, AHomingBulletArrivesWithinItsDistanceOfTheAimPoint) {
    struct Case {
        float Distance;   // to the target
        const char* P1;   // arrival distance
        bool Fires;
    };
    for (const Case c : {Case{0.29f, "0", true}, Case{0.31f, "0", false}, Case{0.9f, "1", true},
                         Case{1.1f, "1", false}}) {
        SCOPED_TRACE(c.Distance);
        platform::engine::LogCapture log;
        Watch w(Rule(60, "HeadingTargetOver", std::string(c.P1) + "\t\t\t\t\t"), 43, {60});
        const Entity target = w.B.Monster({c.Distance, 0, 0});
        w.B.Props(w.Bullet).HeadingToTarget = target;
        w.Run(3);
        EXPECT_EQ(w.FramesOf(60).size(), c.Fires ? 1u : 0u);
    }
}

TEST(BulletBehaviourTriggerSystemTest, AMissingRowIsLoggedEveryFrameAndPausedFramesKeepTheEvents) {
    platform::engine::LogCapture log;
    test::BulletBattle b(kRows);
    const Entity bullet = b.Shoot(32, {0, 0, 0});
    ASSERT_TRUE(b.World().IsBufferEnabled<BulletTriggerBuffer>(bullet));
    // The factory keeps only ids with a row; one without is met when a row goes missing later.
    b.World().GetBuffer<BulletBehaviourBuffer>(bullet).Add(BulletBehaviourBuffer{5});
    log.Clear();
    for (int i = 0; i < 3; ++i) {
        b.Frames(1);
        EXPECT_EQ(b.World().GetBuffer<BulletTriggerBuffer>(bullet).Length(), 0);
    }
    EXPECT_EQ(log.Texts(platform::engine::LogLevel::Error),
              std::vector<std::string>(3, "GetBulletBehaviourConfig error, id:5"));
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "GetBulletBehaviourConfig error, id:5"));
    b.World().GetBuffer<BulletTriggerBuffer>(bullet).Add(
        BulletTriggerBuffer{app::EBulletBehaviourTrigger::OnFlyDist, Entity::Null(), 1});
    b.Global().SetInPause(true);
    b.Frames(2);
    EXPECT_EQ(b.World().GetBuffer<BulletTriggerBuffer>(bullet).Length(), 1);
}

// A wall a ray of 0.2 along the flight meets: each firing carries the wall's normal and starts a
// cooldown of 0.1 s; a maximum of firings finishes the rule.
TEST(BulletBehaviourTriggerSystemTest, AnObstacleAheadFiresWithItsNormalOnceEveryCooldown) {
    struct Case {
        const char* Name;
        int32_t Bullet;
        float WallY;     // the centre of a 1 x 1 box; its lower face is half a unit below
        const char* P1;  // the maximum of firings
        size_t Least, Most;  // firings in 40 frames
    };
    const Case cases[] = {
        {"flying into it, once", 40, 1.5f, "1", 1, 1},
        {"standing before it, twice", 43, 0.6f, "2", 2, 2},
        // Every fifth or sixth frame, as the cooldown's sum of frame steps reaches 0.1.
        {"standing before it, no maximum", 43, 0.6f, "0", 7, 8},
        {"no wall within reach", 43, 1.5f, "0", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::engine::LogCapture log;
        const std::string rules = Rule(80, "OnHitObstacle", std::string(c.P1) + "\t\t\t\t\t");
        Watch w(rules, c.Bullet, {80});
        auto& world = w.B.World();
        const auto collider =
            PhysicsHelper::CreateBoxCollider({}, {1, 1, 1}, PhysicsLayers::Obstacle, PhysicsLayers::Character);
        const Entity wall = world.CreateEntity();
        {
            platform::ecs::CommandBuffer cb(world);
            cb.AddComponent(wall, platform::ecs::EntityTransform{{0, c.WallY, 0}, {}, 1});
            cb.AddComponent(wall, platform::ecs::WorldMatrix{});
            cb.AddComponent(wall, platform::physics::BodyCollider{collider});
            PhysicsHelper::CreatePhysicsBody(wall, platform::physics::MotionType::Static, cb, 1, 0);
            cb.Playback();
        }
        std::vector<float> heights;  // the bullet's height in each frame that fired
        for (int i = 0; i < 40; ++i) {
            const size_t before = w.Firings.size();
            w.Run(1);
            if (w.Firings.size() > before && world.Exists(w.Bullet)) heights.push_back(w.B.Pos(w.Bullet).y);
        }
        ASSERT_GE(w.Firings.size(), c.Least);
        ASSERT_LE(w.Firings.size(), c.Most);
        for (const Firing& f : w.Firings) {
            EXPECT_EQ(f.Id, 80);
            EXPECT_NEAR(f.Normal.x, 0, 1e-4f);
            EXPECT_NEAR(f.Normal.y, -1, 1e-4f);
        }
        // Within reach of the ray: no more than 0.2 below the lower face.
        for (const float y : heights) {
            EXPECT_GE(y, c.WallY - 0.5f - 0.2f - 1e-4f);
            EXPECT_LT(y, c.WallY - 0.5f);
        }
        // Firings at least a cooldown apart (0.1 s, five frames of 0.02 s).
        for (size_t i = 1; i < w.Firings.size(); ++i) EXPECT_GE(w.Firings[i].Frame - w.Firings[i - 1].Frame, 5);
        const auto rule = world.GetBuffer<BulletBehaviourBuffer>(w.Bullet)[0];
        EXPECT_EQ(rule.TriggerFinished, std::string_view(c.P1) != "0" && c.Most > 0);
    }
}

}  // namespace
