/*
 * Exercises the requests that end in a monster or in something attached to one: single monsters,
 * summons, formations, bars and shadows, and the sweep that clears monsters when a boss comes.
 * Tests fill the global buffers directly, which the next frame serves, or through the Writer,
 * which costs one frame more; the sweep test also calls the monster constructor itself through the
 * Spawner. Results are then looked up in the world by class, id or team, and the log is searched
 * for the errors of requests that could not be built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Common/MaterialFillRate.h"
#include "battle/Common/XChild.h"
#include "battle/Creature/CreatureDataProcess.h"
#include "battle/Creature/CreatureShareHpWithMasterTag.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/SummonEntities.h"
#include "battle/Global/ClearMonsterTag.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/Monster/ProgressBarComponent.h"
#include "battle/Monster/ShadowParentComponent.h"
#include "battle/Skill/SkillProperties.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/rules/CreatureHelper.h"
#include "battle/rules/FactoryHelper.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Global/WriterBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::engine::LogLevel;

namespace {

// Two tests look for this text, and both rely on id 999 staying out of the Monster table set
// below.
constexpr std::string_view MissingRow = "SpawnMonster Error, 找不到配置, monsterId:999";

struct MonsterBattle : test::WriterBattle {
    MonsterBattle() {
        // Read by the config cache in frame 1; 999 has no row.
        app::TableDatabase::SetHotTableText("Monster", "id\tHpFactor\tAtkFactor\tMass\n1001\t1\t1\t1\n1002\t1\t1\t1\n");
        Boot();
    }
    // The order is that of the query, not of creation, so tests with several monsters have to find
    // theirs by class or id.
    std::vector<Entity> Monsters() {
        std::vector<Entity> all;
        World().Query<const MonsterProperties>().ToEntityArray(all);
        return all;
    }
    const CreatureProperties& Props(Entity e) { return World().GetComponent<CreatureProperties>(e); }
    int32_t MonsterId(Entity e) { return World().GetComponent<MonsterProperties>(e).Id; }
    // Asked to die: the monsters' death step of the same frame may already have taken the tag up.
    bool Dying(Entity e) {
        return World().IsComponentEnabled<EnterDieTag>(e) || World().IsComponentEnabled<InDeadTag>(e);
    }
    // Only hit points and attack are set; the other values keep their defaults.
    static app::FightProps Fight(float hp, float atk) {
        app::FightProps p;
        p.Hp = hp;
        p.Atk = atk;
        return p;
    }
    // Runs the constructor the way the spawner does, in the spawn group of the next frame.
    void Spawn(std::function<void(GlobalAspect&, const CacheAspect&, platform::ecs::CommandBuffer&)> make) {
        // make is captured by value because Spawn returns before the frame calls it. Whatever the
        // passed function itself refers to must still be alive when that frame runs.
        Spawner->Next([this, make](platform::ecs::CommandBuffer& cmd, Entity global) {
            auto g = GlobalAspect::TryGet(World(), global);
            // Looked up inside the frame through the CacheInitialed singleton, so the config cache
            // has to exist by the time the spawn group runs; both results are dereferenced without
            // a check.
            auto c = CacheAspect::TryGet(World(), World().GetSingletonEntity<CacheInitialed>());
            make(*g, *c, cmd);
        });
    }
};

TEST(FactoryMonsterSystemTest, MonsterRequestsTakeTheirClassAndHitPointsAndOnlyAMadeBossCounts) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    const int32_t bosses = b.Global().CurrBossCount();
    const auto request = [](int32_t id, bool boss, bool elite, float hp) {
        MonsterCreateBuffer r;
        r.MonsterId = id;
        r.Props = MonsterBattle::Fight(100, 5);
        r.TeamId = ETeamId::Monster;
        r.IsBoss = boss;
        r.IsElite = elite;
        r.HpPercent = hp;
        r.BornPos = {3, 4, 0};
        return r;
    };
    b.Writer->Next([&](platform::ecs::CommandBuffer& cmd, Entity global) {
        // Both flags are set and the result must be a boss: boss goes before elite. An HpPercent
        // of 0 means full hit points, 100 of 100.
        cmd.AppendToBuffer(global, request(1001, true, true, 0));
        // 0.5 of the 100 hit points gives 50, while the maximum stays at 100.
        cmd.AppendToBuffer(global, request(1002, false, true, 0.5f));
        // A negative percentage counts as full too, and with neither flag the monster is Small.
        cmd.AppendToBuffer(global, request(1001, false, false, -1));
        cmd.AppendToBuffer(global, request(999, true, false, 0));
    });
    b.Frames(1);
    EXPECT_TRUE(b.Monsters().empty());
    b.Frames(1);
    std::map<app::ECreatureType, std::pair<int32_t, int32_t>> hp;
    // Keyed by class, which works as the three monsters must all differ in it; two of the same
    // class would overwrite each other and fail the comparison below.
    for (const Entity m : b.Monsters()) hp[b.Props(m).Type] = {b.Props(m).CurHp, b.Props(m).MaxHp};
    EXPECT_EQ(hp, (std::map<app::ECreatureType, std::pair<int32_t, int32_t>>{
                      {app::ECreatureType::Small, {100, 100}},
                      {app::ECreatureType::Elite, {50, 100}},
                      {app::ECreatureType::Boss, {100, 100}}}));
    EXPECT_EQ(b.Global().CurrBossCount(), bosses + 1);  // the missing boss left the count alone
    EXPECT_TRUE(log.Contains(LogLevel::Error, MissingRow));
    EXPECT_EQ(b.Global().MonsterCreateBuffer.Length(), 0);
}

struct SummonBattle : MonsterBattle {
    Entity Master;
    std::vector<Entity> Skills;
    SummonBattle() {
        Master = Creature(app::ECreatureType::Character);
        auto& w = World();
        auto& props = w.GetComponent<CreatureProperties>(Master);
        props.Props = Fight(500, 100);
        // A summon request names no team, so a summon found on the player's team can only have
        // taken it from this master.
        props.AtkValue.Team = ETeamId::Player;
        w.AddBuffer<SummonEntities>(Master);
        w.AddBuffer<CreatureDataProcess>(Master);
        // Switched off to begin with, so that finding it enabled later shows that the summon did
        // it.
        w.SetBufferEnabled<CreatureDataProcess>(Master, false);
        // Two skills and a listed entity that is no skill: only skills hear of a summon.
        for (int i = 0; i < 3; ++i) {
            const Entity s = w.CreateEntity();
            w.AddBuffer<SkillTriggerData>(s);
            w.AddComponent(s, SkillProperties{});  // a listed entity without one is pruned as gone
            // The first two become skills 10 and 11; the third has SkillProperties but no SkillTag
            // and must hear nothing.
            if (i < 2) w.AddComponent(s, SkillTag{10 + i});
            w.GetBuffer<SkillEntities>(Master).Add({s});
            Skills.push_back(s);
        }
    }
    // An angle of 0 is a case of its own: such a summon asks its master to arrange all summons
    // anew, while another angle is left as given.
    static SummonMonsterCreateBuffer Summon(int32_t id, Entity master, float angle, bool shareHp, SummonServantInfo s) {
        SummonMonsterCreateBuffer r;
        r.MonsterId = id;
        r.Parent = master;
        r.BornPos = {1, 2, 0};
        r.BornAngle = angle;
        r.ShareHp = shareHp;
        r.ServantInfo = s;
        return r;
    }
};

TEST(FactoryMonsterSystemTest, ASummonJoinsItsMasterAndTellsItsSkillsAMissingRowChangesNothing) {
    platform::engine::LogCapture log;
    SummonBattle b;
    // Has a place in the world but none of a creature's components, so it cannot act as a master.
    const Entity stranger = b.World().CreateEntity();
    b.World().AddComponent(stranger, platform::ecs::EntityTransform{});
    b.Writer->Next([&](platform::ecs::CommandBuffer& cmd, Entity global) {
        cmd.AppendToBuffer(global, SummonBattle::Summon(1001, b.Master, 0, true, {true, 40}));
        // The 40 is given here as well but with the flag off, so it must not count: the attack
        // comes out as the master's plain 100.
        cmd.AppendToBuffer(global, SummonBattle::Summon(1002, b.Master, 30, false, {false, 40}));
        cmd.AppendToBuffer(global, SummonBattle::Summon(999, b.Master, 0, true, {true, 40}));
        cmd.AppendToBuffer(global, SummonBattle::Summon(1001, stranger, 0, false, {}));
    });
    // The first frame writes the four requests, the second serves them.
    b.Frames(2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, MissingRow));
    EXPECT_EQ(b.Global().SummonCreateBuffer.Length(), 0);
    ASSERT_EQ(b.Monsters().size(), 2u);  // the stranger summons nothing

    auto& w = b.World();
    const auto summons = w.GetBuffer<SummonEntities>(b.Master);
    // Taken from the newest end, the stranger's request and 999 fall away first, then 1002 is made
    // and after it 1001.
    ASSERT_EQ(summons.Length(), 2);  // newest request first
    const Entity plain = summons[0].Value;
    const Entity servant = summons[1].Value;
    EXPECT_EQ(b.MonsterId(plain), 1002);
    EXPECT_EQ(b.MonsterId(servant), 1001);

    EXPECT_EQ(b.Props(servant).Type, app::ECreatureType::Servant);
    EXPECT_FLOAT_EQ(b.Props(servant).AtkValue.Atk, 90);  // 40 and half the master's 100
    // Without the servant flag the summon gets neither the Servant class nor one of the ordinary
    // monster classes.
    EXPECT_EQ(b.Props(plain).Type, app::ECreatureType::None);
    EXPECT_FLOAT_EQ(b.Props(plain).AtkValue.Atk, 100);
    for (const Entity s : {plain, servant}) {
        EXPECT_EQ(b.Props(s).SummonParent, b.Master);
        EXPECT_EQ(b.Props(s).AtkValue.Team, ETeamId::Player);
    }
    EXPECT_TRUE(w.IsComponentEnabled<CreatureShareHpWithMasterTag>(servant));
    EXPECT_FALSE(w.IsComponentEnabled<CreatureShareHpWithMasterTag>(plain));

    // Only the summon born at angle 0 asks to spread the summons again.
    const auto process = w.GetBuffer<CreatureDataProcess>(b.Master);
    // The plain summon was born at 30 degrees, so of the two only the servant leaves an entry.
    ASSERT_EQ(process.Length(), 1);
    EXPECT_EQ(process[0].Type, ECreatureDataProcess::ResetSummonsAroundAngle);
    EXPECT_EQ(process[0].EntityValue, servant);
    EXPECT_TRUE(w.IsBufferEnabled<CreatureDataProcess>(b.Master));

    for (int i = 0; i < 2; ++i) {
        const auto triggers = w.GetBuffer<SkillTriggerData>(b.Skills[static_cast<size_t>(i)]);
        // One trigger per summon, in the order they were made; the two failed requests leave none.
        ASSERT_EQ(triggers.Length(), 2);
        EXPECT_EQ(triggers[0].Type, app::ESkillTrigger::OnSummonMonster);
        EXPECT_EQ(triggers[0].Entity, plain);
        EXPECT_EQ(triggers[0].IntValue1, 1002);
        EXPECT_EQ(triggers[1].Entity, servant);
        EXPECT_EQ(triggers[1].IntValue1, 1001);
    }
    EXPECT_EQ(w.GetBuffer<SkillTriggerData>(b.Skills[2]).Length(), 0);
}

TEST(FactoryMonsterSystemTest, FormationsFollowTheirShapeAndABadShapeOrSpacingBuildsNothing) {
    struct Case {
        int32_t Shape;
        // Degrees for shape 0, a distance for the others. A step of 0 would never advance, NaN
        // fails every ordered comparison, and 0.0001 degrees would ask for 3.6 million members on
        // one circle, so such requests have to be refused as a whole.
        float Interval;
        bool Builds;
        int32_t Members;  // worked out by hand from the placement loops, both ends included
    } cases[] = {{0, 90, true, 4},    // 0, 90, 180, 270 degrees
                 {1, 2, true, 16},    // rows x = -4, -2, 0, 2, 4 twice; columns y = -2, 0, 2 twice
                 {2, 2, true, 6},     // the two columns only
                 {3, 2, true, 10},    // the two rows only
                 {7, 2, false, 0},
                 {0, 0, false, 0},
                 {1, std::numeric_limits<float>::quiet_NaN(), false, 0},
                 {0, 0.0001f, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.Shape << " interval " << c.Interval);
        platform::engine::LogCapture log;
        MonsterBattle b;
        log.Clear();  // the fixture's load logs one missing template on purpose
        SpawnFormationBuffer r;
        r.MonsterId = 1001;
        r.Props = MonsterBattle::Fight(10, 1);
        r.Team = ETeamId::Monster;
        // The cast lets the table send 7, a shape that the factory has no placement for and names
        // in its error.
        r.Shape = static_cast<app::ESpawnShape>(c.Shape);
        r.Interval = c.Interval;
        // With width 8 and height 4, x runs from -4 to 4 in five places and y from -2 to 2 in
        // three. Shape 1 therefore has 2 * 5 + 2 * 3 = 16 members: the ends of rows and columns
        // count in both.
        r.Width = 8;
        r.Height = 4;
        b.Global().SpawnFormationBuffer.Add(r);
        b.Frames(1);
        // A refused request is removed as well, otherwise it would fail again in each frame.
        EXPECT_EQ(b.Global().SpawnFormationBuffer.Length(), 0);
        // Every position the placement loops visit holds one member.
        EXPECT_EQ(static_cast<int32_t>(b.Monsters().size()), c.Members);
        // Compares two booleans: an error must be logged in exactly those cases that build
        // nothing. This needs the log cleared after the fixture's load.
        EXPECT_EQ(log.Count(LogLevel::Error) > 0, !c.Builds) << testing::PrintToString(log.Texts(LogLevel::Error));
        if (c.Shape == 7) {
            EXPECT_TRUE(log.Contains(LogLevel::Error, "不支持的阵型Shape:7"));
        }
    }
}

TEST(FactoryMonsterSystemTest, BarsAndShadowsAreBuiltForLiveOwnersOnly) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    MonsterCreateBuffer r;
    r.MonsterId = 1001;
    r.Props = MonsterBattle::Fight(10, 1);
    r.TeamId = ETeamId::Monster;
    // Built a frame ahead, since the bar and shadow requests below need the entity of a living
    // owner.
    b.Global().MonsterCreateBuffer.Add(r);
    b.Frames(1);
    ASSERT_EQ(b.Monsters().size(), 1u);
    const Entity monster = b.Monsters()[0];
    const Entity dead = b.Creature(app::ECreatureType::Small, true);
    // Gives the dead creature a child buffer, so that its death and not a missing buffer is what
    // keeps the bar and shadow away.
    b.World().AddBuffer<XChild>(dead);
    b.Global().ProgressBarCreateBuffer.Add({{0, 0, 0}, 1, monster});
    b.Global().ProgressBarCreateBuffer.Add({{0, 0, 0}, 1, dead});
    b.Global().ShadowCreateBuffer.Add({monster, 0.3f, 0, 1});
    b.Global().ShadowCreateBuffer.Add({dead, 0.3f, 0, 1});
    b.Frames(1);
    EXPECT_EQ(b.World().Query<const MaterialFillRate>().Count(), 1);
    ASSERT_TRUE(b.World().IsComponentEnabled<ProgressBarComponent>(monster));
    // The owner's component is switched on and holds the bar's entity, which is the one with the
    // fill rate.
    EXPECT_TRUE(b.World().HasComponent<MaterialFillRate>(b.World().GetComponent<ProgressBarComponent>(monster).Value));
    std::vector<Entity> shadowOwners;
    b.World().Query<const ShadowParentComponent>().ForEach(
        [&](const ShadowParentComponent& s) { shadowOwners.push_back(s.Parent); });
    // The monster's own set-up asks for a shadow too; the dead owner gets none.
    EXPECT_FALSE(shadowOwners.empty());
    // The number of shadows is left open; what counts is that each of them names the monster as
    // its owner.
    EXPECT_EQ(std::count(shadowOwners.begin(), shadowOwners.end(), monster),
              static_cast<std::ptrdiff_t>(shadowOwners.size()));
    EXPECT_EQ(b.Global().ProgressBarCreateBuffer.Length() + b.Global().ShadowCreateBuffer.Length(), 0);
}

// A timeline boss comes: every other monster of the monster team dies in the same frame, the dead
// again included; bosses, boxes, fences, the player's side and monsters built in that frame stay.
TEST(FactoryMonsterSystemTest, ATimelineBossSweepsTheMonsterTeamSparingBossesBoxesFencesAndPlayers) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    const auto make = [](GlobalAspect& g, const CacheAspect& c, platform::ecs::CommandBuffer& cmd, ETeamId team,
                         app::ECreatureType type, app::ECreatureType spawnType) {
        SpawnMonsterProperties spawn;
        // The class can come by two ways: the type argument states it outright, while spawnType
        // travels in the spawn properties. The boss that starts the sweep below uses the second,
        // with type None.
        spawn.MonsterType = spawnType;
        return FactoryHelper::CreateMonster(g, c, 1001, spawn, Entity::Null(), MonsterBattle::Fight(10, 1), team,
                                            {0, 0, 0}, {0, 0, 0}, cmd, app::ESide::Up, 0, 0, 0, 0, type, 1);
    };
    // Deferred handles are only valid in their own buffer: the test finds them by class afterwards.
    b.Spawn([&](GlobalAspect& g, const CacheAspect& c, platform::ecs::CommandBuffer& cmd) {
        using T = app::ECreatureType;
        for (const T type : {T::Small, T::Elite, T::Box, T::Fence, T::Boss, T::Servant})
            make(g, c, cmd, ETeamId::Monster, type, T::None);
        // A second Small on the other side, so that the team alone decides which of the two dies.
        make(g, c, cmd, ETeamId::Player, T::Small, T::None);
    });
    b.Frames(1);
    std::vector<Entity> before = b.Monsters();
    ASSERT_EQ(before.size(), 7u);
    Entity dead = Entity::Null();
    for (const Entity m : before)
        if (b.Props(m).Type == app::ECreatureType::Servant) dead = m;
    // Puts a monster that is already dead among those the sweep will meet; the Servant is used
    // because its class occurs once.
    b.World().SetComponentEnabled<InDeadTag>(dead, true);

    b.Writer->Next([&](platform::ecs::CommandBuffer& cmd, Entity global) {
        MonsterCreateBuffer r;
        // Without the boss or elite flag this one becomes Small, the same class and team as the
        // 1001 made earlier, so that key ends up with one dying and one spared monster.
        r.MonsterId = 1002;
        r.TeamId = ETeamId::Monster;
        cmd.AppendToBuffer(global, r);
    });
    b.Frames(1);  // the request waits for the boss frame
    b.Spawn([&](GlobalAspect& g, const CacheAspect& c, platform::ecs::CommandBuffer& cmd) {
        make(g, c, cmd, ETeamId::Monster, app::ECreatureType::None, app::ECreatureType::Boss);
    });
    // Read after the first boss was made, so only the new one may raise the count.
    const int32_t bosses = b.Global().CurrBossCount();
    b.Frames(1);
    // The tag on the global entity is what asks for a sweep. Left in place, it would ask again in
    // the next frame and reach the monster that was just spared.
    EXPECT_FALSE(b.World().HasComponent<ClearMonsterTag>(b.Scene.Global));
    EXPECT_EQ(b.Global().CurrBossCount(), bosses + 1);
    // Each key holds a list because Small and Boss of the monster team occur twice; one flag per
    // key would lose a monster.
    std::map<std::pair<app::ECreatureType, ETeamId>, std::vector<bool>> dying;
    for (const Entity m : b.Monsters())
        dying[{b.Props(m).Type, b.Props(m).AtkValue.Team}].push_back(b.Dying(m));
    using T = app::ECreatureType;
    // The flags below are sorted through reverse iterators, which puts true first, so {true,
    // false} is the one form a mixed pair can take. Both bosses, the earlier and the new one, have
    // to stay.
    const std::map<std::pair<app::ECreatureType, ETeamId>, std::vector<bool>> expected{
        {{T::Small, ETeamId::Monster}, {true, false}},  // the one built in the boss frame is spared
        {{T::Elite, ETeamId::Monster}, {true}},
        {{T::Servant, ETeamId::Monster}, {true}},
        {{T::Box, ETeamId::Monster}, {false}},
        {{T::Fence, ETeamId::Monster}, {false}},
        {{T::Boss, ETeamId::Monster}, {false, false}},
        {{T::Small, ETeamId::Player}, {false}}};
    // Sorted per class: the order of the query is not the order of creation.
    for (auto& [key, flags] : dying) std::sort(flags.rbegin(), flags.rend());
    EXPECT_EQ(dying, expected);
    for (const Entity m : b.Monsters())
        if (b.Dying(m)) {
            // Dying may rest on InDeadTag alone, so this tag can already be switched off; its
            // contents are read either way.
            const EnterDieTag& die = b.World().GetComponent<EnterDieTag>(m);  // the plain death: drops and triggers
            EXPECT_FALSE(die.FromHatch || die.BanDrop || die.BanTrigger);
            EXPECT_EQ(die.HitForward, (platform::engine::float3{0, 0, 0}));
        }
}

TEST(FactoryMonsterSystemTest, ASweepThatContainsBossesTakesThemToo) {
    platform::engine::LogCapture log;
    MonsterBattle b;
    MonsterCreateBuffer r;
    r.MonsterId = 1001;
    r.TeamId = ETeamId::Monster;
    r.IsBoss = true;
    b.Global().MonsterCreateBuffer.Add(r);
    b.Frames(1);
    ASSERT_EQ(b.Monsters().size(), 1u);
    const Entity boss = b.Monsters()[0];
    // Checked before the tag is added by hand, so that the death below can be put down to that
    // tag.
    EXPECT_FALSE(b.Dying(boss));  // a factory boss asks for no sweep
    // The true makes the sweep include bosses, where the one started by a timeline boss spares
    // them. The boss also has to exist from an earlier frame, as monsters built in the frame of
    // the sweep are left out.
    b.World().AddComponent(b.Scene.Global, ClearMonsterTag{true});
    b.Frames(1);
    EXPECT_TRUE(b.Dying(boss));
    EXPECT_FALSE(b.World().HasComponent<ClearMonsterTag>(b.Scene.Global));
}

}  // namespace
