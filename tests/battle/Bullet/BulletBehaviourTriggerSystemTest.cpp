#include <gtest/gtest.h>

#include "battle/Bullet/BulletTriggerBuffer.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Bullet/BulletBattle.h"

using namespace battle;
using platform::ecs::Entity;

namespace {

// 32 flies at 5 and carries a rule id without a rule row, so it records its flight events.
constexpr std::string_view kRows =
    "id\tResourceId\tScale\tVelocity\tBehaviour\n"
    "32\t3\t1\t5\t5\n";

TEST(BulletBehaviourTriggerSystemTest, TheEventsOfABulletWithRulesAreEmptiedEveryFrame) {
    platform::engine::LogCapture log;
    test::BulletBattle b(kRows);
    const Entity bullet = b.Shoot(32, {0, 0, 0});
    ASSERT_TRUE(b.World().IsBufferEnabled<BulletTriggerBuffer>(bullet));
    for (int i = 0; i < 5; ++i) {
        b.Frames(1);
        EXPECT_EQ(b.World().GetBuffer<BulletTriggerBuffer>(bullet).Length(), 0);
    }
}

}  // namespace
