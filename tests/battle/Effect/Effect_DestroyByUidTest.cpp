/*
 * Checks how a list of uids on an owner ends the owner's child effects. UidBattle makes the owner,
 * binds looping effects to it, which no timer ends, and fills the DestroyEffectChild list; one
 * frame then lets the system match the entries against the children. A matched entry is used up,
 * an unmatched one waits in the list, and the list is disabled once empty. One test runs the
 * system alone in a bare world to give it a child that no longer exists.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "battle/Common/XChild.h"
#include "battle/Creature/DestroyEffectChild.h"
#include "battle/Effect/Effect_DestroyByUid.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Effect/EffectBattle.h"

using namespace battle;
using battle::test::EffectBattle;
using platform::ecs::Entity;

namespace {

struct UidBattle : EffectBattle {
    Entity Owner;

    // Without the child list the owner has no XChild buffer at all, not just a disabled one. The
    // uid list starts disabled and is switched on by List.
    explicit UidBattle(bool withChildList = true) {
        Owner = World().CreateEntity(platform::ecs::EntityTransform{});
        if (withChildList) {
            World().AddBuffer<XChild>(Owner);
            World().SetBufferEnabled<XChild>(Owner, false);
        }
        World().AddBuffer<DestroyEffectChild>(Owner);
        World().SetBufferEnabled<DestroyEffectChild>(Owner, false);
    }
    // A looping effect bound under the owner.
    Entity Child(uint32_t uid) {
        // The delay of 0 and the looping row leave the uid list as the only way for this effect to
        // end during a test.
        EffectCreateBuffer r = Effect(Looping, 0, uid);
        r.Parent = Owner;
        return MakeEffect(r);
    }
    // Appends to what is already listed. Call it after Child, which runs a frame: entries listed
    // earlier would be processed in that frame.
    void List(std::initializer_list<uint32_t> uids) {
        auto list = World().GetBuffer<DestroyEffectChild>(Owner);
        for (uint32_t u : uids) list.Add({u});
        World().SetBufferEnabled<DestroyEffectChild>(Owner, true);
    }
    std::vector<uint32_t> Listed() {
        std::vector<uint32_t> out;
        for (const DestroyEffectChild& d : World().GetBuffer<DestroyEffectChild>(Owner)) out.push_back(d.Uid);
        return out;
    }
    bool ListEnabled() { return World().IsBufferEnabled<DestroyEffectChild>(Owner); }
};

// Of the entries 7 and 9 only 9 has a child, so 7 remains and keeps the list enabled. The child
// with uid 3 shows that unlisted effects are left alone.
TEST(Effect_DestroyByUidTest, AMatchedEntryEndsItsEffectAndAnUnmatchedOneStays) {
    platform::engine::LogCapture log;
    UidBattle b;
    const Entity nine = b.Child(9);
    const Entity three = b.Child(3);
    b.List({7, 9});
    b.Frames(1);
    EXPECT_FALSE(b.World().Exists(nine));
    EXPECT_TRUE(b.World().Exists(three));
    EXPECT_EQ(b.Listed(), (std::vector<uint32_t>{7}));
    EXPECT_TRUE(b.ListEnabled());
    b.Frames(5);  // walked again every frame, to no effect
    EXPECT_TRUE(b.World().Exists(three));
    EXPECT_EQ(b.Listed(), (std::vector<uint32_t>{7}));
}

TEST(Effect_DestroyByUidTest, AnEmptiedListIsDisabled) {
    platform::engine::LogCapture log;
    UidBattle b;
    const Entity a = b.Child(4);
    const Entity c = b.Child(5);
    b.List({5, 4});
    b.Frames(1);
    EXPECT_FALSE(b.World().Exists(a));
    EXPECT_FALSE(b.World().Exists(c));
    EXPECT_TRUE(b.Listed().empty());
    EXPECT_FALSE(b.ListEnabled());
}

// An entry is spent on a single child, and the child added last is the one taken; ending both
// would need the uid listed twice.
TEST(Effect_DestroyByUidTest, OneEntryEndsOnlyTheLastListedOfTwoNamesakes) {
    platform::engine::LogCapture log;
    UidBattle b;
    const Entity first = b.Child(8);
    const Entity second = b.Child(8);
    b.List({8});
    b.Frames(1);
    EXPECT_TRUE(b.World().Exists(first));
    EXPECT_FALSE(b.World().Exists(second));
}

// Effects requested without a uid carry 0, so a listed 0 must not end them; the entry stays in the
// list like any unmatched one.
TEST(Effect_DestroyByUidTest, UidZeroNeverMatches) {
    platform::engine::LogCapture log;
    UidBattle b;
    const Entity anonymous = b.Child(0);
    b.List({0});
    b.Frames(2);
    EXPECT_TRUE(b.World().Exists(anonymous));
    EXPECT_EQ(b.Listed(), (std::vector<uint32_t>{0}));
    EXPECT_TRUE(b.ListEnabled());
}

TEST(Effect_DestroyByUidTest, WithoutAChildListEveryEntryStays) {
    platform::engine::LogCapture log;
    UidBattle b(false);
    b.List({1, 2});
    b.Frames(2);
    EXPECT_EQ(b.Listed(), (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(b.ListEnabled());
}

// The late pruning of XChild runs earlier in the frame; on its own the system still passes over
// gone children.
TEST(Effect_DestroyByUidTest, AGoneChildStillListedIsPassedOver) {
    platform::ecs::World w;
    const Entity global = w.CreateEntity(GlobalInitialized{});
    w.AddBuffer<EntityDestroyBuffer>(global);
    const Entity kept = w.CreateEntity(EffectProperties{6, 1, false, {}});
    // Has the same uid as the kept child and is listed after it, so it would be the preferred
    // match. The single entry must not be spent on it but go on to the kept one.
    const Entity gone = w.CreateEntity(EffectProperties{6, 1, false, {}});
    w.DestroyEntity(gone);
    const Entity owner = w.CreateEntity();
    w.AddBuffer<XChild>(owner);
    w.GetBuffer<XChild>(owner).Add({kept});
    w.GetBuffer<XChild>(owner).Add({gone});
    w.AddBuffer<DestroyEffectChild>(owner);
    w.GetBuffer<DestroyEffectChild>(owner).Add({6});
    w.CreateSystem<Effect_DestroyByUid>().Update();
    auto queued = w.GetBuffer<EntityDestroyBuffer>(global);
    // Stops the test here on a wrong length, since the next line reads the first element.
    ASSERT_EQ(queued.Length(), 1);
    EXPECT_EQ(queued[0].Value, kept);
    EXPECT_TRUE(w.GetBuffer<DestroyEffectChild>(owner).IsEmpty());
    EXPECT_FALSE(w.IsBufferEnabled<DestroyEffectChild>(owner));
}

TEST(Effect_DestroyByUidTest, OnlyTheNewestEntriesOfALongListSurvive) {
    platform::engine::LogCapture log;
    UidBattle b;
    // A live child whose uid is not in the list, so that no entry is removed by a match and only
    // the limit shortens the list.
    b.Child(200);
    std::vector<uint32_t> expected;
    auto list = b.World().GetBuffer<DestroyEffectChild>(b.Owner);
    for (uint32_t u = 1; u <= 70; ++u) list.Add({u});
    b.World().SetBufferEnabled<DestroyEffectChild>(b.Owner, true);
    // 70 entries against a limit of 64 drop the six oldest, 1 to 6, and leave 7 to 70 in their
    // order.
    for (uint32_t u = 7; u <= 70; ++u) expected.push_back(u);
    b.Frames(1);
    EXPECT_EQ(b.Listed(), expected);
    EXPECT_EQ(static_cast<int32_t>(expected.size()), Effect_DestroyByUid::MaxEntries);
    EXPECT_TRUE(b.ListEnabled());
}

}  // namespace
