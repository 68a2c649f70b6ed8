// Skill and buff requests applied on a booted battle: its own global queues, its own empty
// template, and the examples' rows put into its config cache.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/Buff/BuffUpdateBuffer.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Skill/SkillLayerAddBuffer.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/SkillHelper.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/BootedBattle.h"

namespace battle::test {
namespace {

using platform::ecs::CommandBuffer;
using platform::ecs::Entity;

struct BootedRules : BootedBattle {
    // The battle is booted and runs one frame before anything is replaced, so the rows below go
    // into a cache entity that exists. No test here runs a further frame, which is why queues and
    // update lists keep what each request added.
    BootedRules() {
        Boot();
        Frames(1);
        auto& w = World();
        w.AddBuffer<BuffEntities>(Hero);
        CacheProperties& p = w.GetComponent<CacheProperties>(Scene.Cache);
        // Skills 102 and 103 share Group 5, so learning one replaces the other. Skills 201 to 203
        // share BindingGroup 9 and have no Group, so they arrive and leave together.
        p.SkillConfig = std::make_shared<const CacheSkillConfig>(CacheSkillConfig{
            {SkillConfig{.Id = 102, .Group = 5}, SkillConfig{.Id = 103, .Group = 5},
             SkillConfig{.Id = 201, .BindingGroup = 9}, SkillConfig{.Id = 202, .BindingGroup = 9},
             SkillConfig{.Id = 203, .BindingGroup = 9}}});
        // Buffs 11 and 12 compete in group 3. Buff 20 has group 0, which means no group, so it
        // stays out of their way.
        p.BuffConfig = std::make_shared<const CacheBuffConfig>(CacheBuffConfig{
            {BuffConfig{.Id = 11, .Duration = 2, .Group = 3}, BuffConfig{.Id = 12, .Duration = 2, .Group = 3},
             BuffConfig{.Id = 20, .Duration = 1, .Group = 0}}});
    }
    CacheAspect Cache() { return *CacheAspect::TryGet(World(), Scene.Cache); }
    // Records the request and plays it back before returning, so a test can look at the new skill
    // at once. The cache, globals and lookups are fetched again for every call.
    void Learn(int32_t id) {
        CommandBuffer cb(World());
        auto g = Global();
        SkillHelper::CreateSkill(g, Cache(), CreateSkillBuffer(Hero, id, {}, Hero, {}), cb, RuleLookups(World()),
                                 0.02f);
        cb.Playback();
    }
    // Same pattern as Learn, with the hero as both holder and attacker. The source pair is what
    // ties a buff to a skill: a buff given from skill 103 is told to go when that skill is
    // replaced.
    void Give(int32_t buffId, EBuffFrom from = EBuffFrom::None, int32_t fromId = 0) {
        CommandBuffer cb(World());
        auto g = Global();
        BuffHelper::AddBuff(g, Cache(), CreateBuffData(Hero, buffId, Hero, 0, from, fromId), RuleLookups(World()),
                            cb);
        cb.Playback();
    }
    // Returns the entities in list order, which the tests rely on when they use fixed indexes.
    // Only the skill list is filtered; the buff list is returned as it stands.
    std::vector<Entity> Listed(bool skills) {
        std::vector<Entity> out;
        if (skills)
            for (const auto& s : World().GetBuffer<SkillEntities>(Hero)) {
                // A destroyed skill stays listed until the late phase prunes the list.
                if (World().HasComponent<SkillProperties>(s.Value)) out.push_back(s.Value);
            }
        else
            for (const auto& b : World().GetBuffer<BuffEntities>(Hero)) out.push_back(b.Value);
        return out;
    }
    // Carries out the queued destructions between frames, as the end-of-frame step does.
    int DestroyQueued() {
        auto queue = Global().EntityDestroyBuffer;
        std::vector<Entity> doomed;
        // The entities are copied out and the queue is emptied before the first one is destroyed,
        // so the loop doesn't walk a buffer of a world it is changing.
        for (const auto& r : queue) doomed.push_back(r.Value);
        queue.Clear();
        for (const Entity e : doomed) World().DestroyEntity(e);
        return static_cast<int>(doomed.size());
    }
    int32_t SkillId(Entity s) { return World().GetComponent<SkillProperties>(s).Id; }
    int32_t BuffId(Entity b) { return World().GetComponent<BuffProperties>(b).BuffId; }
    // Copies the whole update history of a buff, oldest first. Entries add up over several
    // requests, so the expected lists below repeat the earlier ones.
    std::vector<EBuffUpdate> Events(Entity b) {
        std::vector<EBuffUpdate> out;
        for (const auto& u : World().GetBuffer<BuffUpdateBuffer>(b)) out.push_back(u.Value);
        return out;
    }
};

// Follows one hero through three rules in turn: a skill of the same group is replaced, a binding
// group is learned as a whole and then gains layers, and deleting one member takes the whole
// binding group away.
TEST(BootedRulesTest, GroupsStacksAndBindingGroupsOfSkills) {
    BootedRules b;
    platform::engine::LogCapture log;
    b.Learn(103);
    b.Give(20, EBuffFrom::Skill, 103);
    const Entity old = b.Listed(true).at(0);
    const Entity skillBuff = b.Listed(false).at(0);
    EXPECT_EQ(b.Events(skillBuff), std::vector<EBuffUpdate>{EBuffUpdate::Add});

    // Skill 103 is in the same group, so it is queued for destruction and its buff gets a Remove.
    // Nothing is destroyed yet, hence two listed skills, with the new one at index 1.
    b.Learn(102);
    auto skills = b.Listed(true);
    ASSERT_EQ(skills.size(), 2u);
    EXPECT_EQ(b.SkillId(skills[1]), 102);
    auto destroy = b.Global().EntityDestroyBuffer;
    ASSERT_EQ(destroy.Length(), 1);
    EXPECT_EQ(destroy[0].Value, old);
    EXPECT_EQ(b.Events(skillBuff), (std::vector<EBuffUpdate>{EBuffUpdate::Add, EBuffUpdate::Remove}));
    // Carries out the destruction of 103, so the later counts start from 102 alone and the queue
    // is empty again.
    EXPECT_EQ(b.DestroyQueued(), 1);

    b.Learn(201);
    skills = b.Listed(true);
    ASSERT_EQ(skills.size(), 4u);  // 102 and the three of binding group 9
    for (const Entity s : skills) EXPECT_EQ(b.World().GetBuffer<SkillLayerAddBuffer>(s).Length(), 0);
    // Learning 201 a second time builds nothing. Every member of the binding group gets one layer
    // entry instead, and its buffer is enabled, while 102 at index 0 is left alone.
    b.Learn(201);
    EXPECT_EQ(b.Listed(true).size(), 4u);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(b.World().GetBuffer<SkillLayerAddBuffer>(skills[i]).Length(), 1) << b.SkillId(skills[i]);
        EXPECT_TRUE(b.World().IsBufferEnabled<SkillLayerAddBuffer>(skills[i]));
    }
    EXPECT_EQ(b.World().GetBuffer<SkillLayerAddBuffer>(skills[0]).Length(), 0);

    CommandBuffer cb(b.World());
    // Skill 203 is the last of its binding group, yet 201 and 202 are queued too, in list order.
    SkillHelper::DeleteSkill(b.Hero, 203, cb, b.Global(), b.Cache(), RuleLookups(b.World()));
    cb.Playback();
    destroy = b.Global().EntityDestroyBuffer;
    ASSERT_EQ(destroy.Length(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(destroy[i].Value, skills[size_t(i) + 1]);
    EXPECT_EQ(log.Count(platform::engine::LogLevel::Error), 0u);
}

// Buff 20 is listed between 11 and 12 to show that a buff without a group neither removes others
// nor is removed: its history stays a single Add to the end.
TEST(BootedRulesTest, TheNewerBuffOfAGroupReplacesTheOlderOrStacks) {
    BootedRules b;
    b.Give(11);
    b.Give(20);
    auto buffs = b.Listed(false);
    ASSERT_EQ(buffs.size(), 2u);
    const Entity b11 = buffs[0], b20 = buffs[1];

    b.Give(12);  // only 11 of group 3 yet: it is told to go and 12 is built
    buffs = b.Listed(false);
    ASSERT_EQ(buffs.size(), 3u);
    const Entity b12 = buffs[2];
    EXPECT_EQ(b.BuffId(b12), 12);
    EXPECT_EQ(b.Events(b11), (std::vector<EBuffUpdate>{EBuffUpdate::Add, EBuffUpdate::Remove}));
    EXPECT_EQ(b.Events(b12), std::vector<EBuffUpdate>{EBuffUpdate::Add});

    b.Give(12);  // 11, 12 and 20 listed: 11 goes again, 12 stacks, nothing is built
    EXPECT_EQ(b.Listed(false).size(), 3u);
    EXPECT_EQ(b.Events(b11),
              (std::vector<EBuffUpdate>{EBuffUpdate::Add, EBuffUpdate::Remove, EBuffUpdate::Remove}));
    EXPECT_EQ(b.Events(b12), (std::vector<EBuffUpdate>{EBuffUpdate::Add, EBuffUpdate::Overlap}));
    EXPECT_EQ(b.Events(b20), std::vector<EBuffUpdate>{EBuffUpdate::Add});
}

}  // namespace
}  // namespace battle::test
