/*
 * Runs whole battle frames to pin down how queued buff requests turn into buffs on a creature.
 * Requests reach the global CreateBuffData buffer either directly or through the Writer's command
 * buffer; after some frames the tests read the creature's buff list and what is left in the queue.
 * A directly added request is served by the next frame, one from the Writer only by the frame
 * after that, which is why the frame counts differ.
 */
#include <gtest/gtest.h>

#include <vector>

#include "battle/Buff/BuffProperties.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Global/WriterBattle.h"

using namespace battle;
using platform::ecs::Entity;

namespace {

// The boot fixture's buff rows are 5 and 6.
struct BuffBattle : test::WriterBattle {
    BuffBattle() { Boot(); }
    // Ids come in the order of the creature's own list, so comparing vectors also checks the order
    // in which buffs were made. An entry whose entity has no BuffProperties is left out.
    std::vector<int32_t> Buffs(Entity creature) {
        std::vector<int32_t> ids;
        for (const BuffEntities& b : World().GetBuffer<BuffEntities>(creature))
            if (const auto* p = World().TryGetComponent<BuffProperties>(b.Value)) ids.push_back(p->BuffId);
        return ids;
    }
    static CreateBuffData Request(Entity master, int32_t buffId) {
        return CreateBuffData(master, buffId, master, 0, EBuffFrom::Skill, 1);
    }
    void Queue(Entity master, int32_t buffId) { Global().CreateBuffData.Add(Request(master, buffId)); }
};

TEST(FactoryBuffSystemTest, OneRequestPerMasterAFrameNewestFirstOthersAtOnce) {
    platform::engine::LogCapture log;
    BuffBattle b;
    const Entity a = b.Creature();
    const Entity c = b.Creature();
    const Entity d = b.Creature();
    b.Writer->Next([&](platform::ecs::CommandBuffer& cmd, Entity global) {
        // Oldest first the queue is a5, c5, a6, d6. Only a asks twice: its newer a6 takes the
        // frame's turn, c and d have turns of their own, and a5 is what remains.
        for (const auto& [m, id] : std::vector<std::pair<Entity, int32_t>>{{a, 5}, {c, 5}, {a, 6}, {d, 6}})
            cmd.AppendToBuffer(global, BuffBattle::Request(m, id));
    });
    b.Frames(1);  // written in the simulation phase: nothing is served yet
    EXPECT_EQ(b.Global().CreateBuffData.Length(), 4);
    EXPECT_TRUE(b.Buffs(a).empty());

    b.Frames(1);
    EXPECT_EQ(b.Buffs(a), std::vector<int32_t>{6});
    EXPECT_EQ(b.Buffs(c), std::vector<int32_t>{5});
    EXPECT_EQ(b.Buffs(d), std::vector<int32_t>{6});
    auto queue = b.Global().CreateBuffData;
    ASSERT_EQ(queue.Length(), 1);  // the older request keeps its place
    EXPECT_EQ(queue[0].Master, a);
    EXPECT_EQ(queue[0].BuffId, 5);

    b.Frames(1);
    // 6 stands before 5 because the list follows the order of serving, not of asking.
    EXPECT_EQ(b.Buffs(a), (std::vector<int32_t>{6, 5}));
    EXPECT_EQ(b.Global().CreateBuffData.Length(), 0);
}

TEST(FactoryBuffSystemTest, RequestsOfTheDeadAndOfNonCreaturesVanishTogetherAndWhilePaused) {
    platform::engine::LogCapture log;
    BuffBattle b;
    const Entity dead = b.Creature(app::ECreatureType::Small, true);
    const Entity noProps = b.Creature();
    b.World().RemoveComponent<CreatureProperties>(noProps);
    const Entity noDeathTag = b.Creature();
    // Removing the tag is not the same as having it switched off: an entity without the component
    // is not served at all.
    b.World().RemoveComponent<InDeadTag>(noDeathTag);
    const Entity alive = b.Creature();
    b.Global().SetInPause(true);  // a pause holds no buff back
    b.Queue(alive, 5);
    b.Queue(dead, 5);
    b.Queue(noProps, 5);
    b.Queue(noDeathTag, 6);
    // The second request for dead shows that dropping uses up no turn: if it did, one of the two
    // would still wait and the length below would be 1.
    b.Queue(dead, 6);

    b.Frames(1);
    EXPECT_EQ(b.Global().CreateBuffData.Length(), 0);  // a dropped request serves no one
    EXPECT_TRUE(b.Buffs(dead).empty());
    EXPECT_TRUE(b.Buffs(noProps).empty());
    EXPECT_TRUE(b.Buffs(noDeathTag).empty());
    EXPECT_EQ(b.Buffs(alive), std::vector<int32_t>{5});
}

TEST(FactoryBuffSystemTest, ARepeatedBuffStacksOnTheOneTheFrameBeforeMade) {
    platform::engine::LogCapture log;
    BuffBattle b;
    const Entity a = b.Creature();
    b.Queue(a, 5);
    b.Queue(a, 5);
    // Two frames, since one master gets one request a frame: the first makes the buff, the second
    // finds it and raises its layer.
    b.Frames(2);
    EXPECT_EQ(b.Buffs(a), std::vector<int32_t>{5});  // the second saw the first: no second buff
    // ...and stacked on it: a dropped second request would leave one layer.
    const auto& list = b.World().GetBuffer<BuffEntities>(a);
    ASSERT_EQ(list.Length(), 1);
    EXPECT_EQ(b.World().GetComponent<BuffProperties>(list[0].Value).Layer, 2);
    EXPECT_EQ(b.Global().CreateBuffData.Length(), 0);
}

}  // namespace
