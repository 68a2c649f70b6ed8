// Several seconds of a battle: a monster is made the way the spawners make it, its birth lock
// runs out, it walks into the hero and hurts him on contact at its interval; the hero dies (a
// stand-in does what the hero's death handling does), takes no second death while dead, and
// revives three seconds later with full hit points and a short invulnerability.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Game/FightData.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Creature/CollisionDamageCdTag.h"
#include "battle/Creature/DisableHurtTag.h"
#include "battle/Creature/DisableMoveTag.h"
#include "battle/Creature/EnterReviveTag.h"
#include "battle/Creature/InBornTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Global/CreateBuffData.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "battle/Player/PlayerProperties.h"
#include "battle/rules/FactoryHelper.h"
#include "tests/battle/Creature/CombatBattle.h"

using namespace battle;
using battle::test::CombatBattle;
using platform::ecs::Entity;

namespace {

// A walker with a birth of 4 s behind its birth effect, 50 attack, a contact hit every second
// and buff 5 attached to each.
constexpr std::string_view kRows =
    "id\tScale\tHpFactor\tAtkFactor\tMoveMode\tMoveParam1\tCollisionType\tBornTime\tBornResId\tDamageFactor\t"
    "CollisionDamageInterval\tCollisionHitSound\tAttachBuffId\n"
    "31\t1\t1\t1\tDirect\t2\tDynamic_All\t4\t1\t1\t1\t3\t5\n";

struct LifeBattle : CombatBattle {
    LifeBattle() : CombatBattle({"FactoryMonsterSystem", "PlayerDeadSystem"}) {
        app::TableDatabase::SetHotTableText("Monster", std::string(kRows));
        app::FightData::MonsterProps.Atk = 50;
        // What the hero's death handling does with a kill request: dead, and back in 3 s.
        Stub("PlayerDeadSystem")->Each = [this] {
            auto& w = World();
            if (Hero.IsNull() || !w.IsComponentEnabled<EnterDieTag>(Hero) || w.IsComponentEnabled<InDeadTag>(Hero))
                return;
            ++Deaths;
            w.SetComponentEnabled<EnterDieTag>(Hero, false);
            w.SetComponentEnabled<InDeadTag>(Hero, true);
            w.SetComponent(Hero, EnterReviveTag{3, 0});
            w.SetComponentEnabled<EnterReviveTag>(Hero, true);
        };
        auto record = Probe->Each;
        Probe->Each = [this, record] {
            auto queue = Global().CreateBuffData;
            for (const auto& q : queue) Buffs.push_back(q);
            queue.Clear();
            record();
        };
    }
    void Spawn(platform::engine::float3 pos) {
        Stub("FactoryMonsterSystem")->Pending.push_back([this, pos](platform::ecs::CommandBuffer& cmd, Entity) {
            auto& w = World();
            auto g = Global();
            const auto cache = *CacheAspect::TryGet(w, w.GetSingletonEntity<CacheProperties>());
            SpawnMonsterProperties record;
            record.MonsterType = app::ECreatureType::Small;
            FactoryHelper::CreateMonster(g, cache, 31, record, Entity::Null(), g.MonsterProps(), ETeamId::Monster,
                                         pos, pos, cmd, app::ESide::Up, 0, 0, 0, 0, app::ECreatureType::Small, 1);
        });
    }
    int Deaths = 0;
    std::vector<CreateBuffData> Buffs;
};

TEST(CreatureContactLifeTest, MonsterBornWalksInHitsKillsAndTheHeroRevives) {
    LifeBattle b;
    b.Start(100);
    auto& w = b.World();
    w.AddComponent(b.Hero, PlayerProperties{});
    b.Spawn({1.5f, 0, 0});
    b.Frames(2);
    std::vector<Entity> monsters;
    w.Query<const MonsterProperties>().ToEntityArray(monsters);
    ASSERT_EQ(monsters.size(), 1u);
    const Entity m = monsters[0];
    ASSERT_TRUE(w.IsComponentEnabled<DisableMoveTag>(m));

    // The lock of 3 s ends on its own while the 4 s birth still runs.
    int frame = 2;
    while (w.IsComponentEnabled<DisableMoveTag>(m) && frame < 400) b.Frames(1), ++frame;
    EXPECT_NEAR(frame * 0.02, 3.0, 0.1);
    EXPECT_TRUE(w.IsComponentEnabled<InBornTag>(m));
    EXPECT_EQ(b.Props(b.Hero).CurHp, 100);

    // Born, it walks in and hits: 50 a second.
    std::vector<int> hits;
    int32_t hp = b.Props(b.Hero).CurHp;
    while (b.Deaths == 0 && frame < 800) {
        b.Frames(1), ++frame;
        if (b.Props(b.Hero).CurHp < hp) hits.push_back(frame);
        hp = b.Props(b.Hero).CurHp;
    }
    ASSERT_EQ(b.Deaths, 1);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_NEAR((hits[1] - hits[0]) * 0.02, 1.0, 0.05);
    EXPECT_EQ(b.Props(b.Hero).CurHp, 0);
    ASSERT_GE(b.Buffs.size(), 2u);
    EXPECT_EQ(b.Buffs[0].BuffId, 5);
    EXPECT_EQ(b.Buffs[0].Master, b.Hero);

    // Dead for 3 s: contact goes on being written, nothing lands, no second death.
    const int died = frame;
    while (w.IsComponentEnabled<InDeadTag>(b.Hero) && frame < died + 400) {
        b.Frames(1), ++frame;
        if (w.IsComponentEnabled<InDeadTag>(b.Hero)) {
            EXPECT_EQ(b.Props(b.Hero).CurHp, 0);
        }
    }
    EXPECT_EQ(b.Deaths, 1);
    EXPECT_NEAR((frame - died) * 0.02, 3.0, 0.05);
    EXPECT_EQ(b.Props(b.Hero).CurHp, 100);
    EXPECT_TRUE(w.IsComponentEnabled<DisableHurtTag>(b.Hero));
    EXPECT_EQ(w.GetComponent<DisableHurtTag>(b.Hero).ContTime, 0.3f);
    // The cool-down set by the last contact while dead held through the death.
    EXPECT_TRUE(w.IsComponentEnabled<CollisionDamageCdTag>(b.Hero));
    EXPECT_EQ(w.GetComponent<CollisionDamageCdTag>(b.Hero).Value, 1.0f);
}

}  // namespace
