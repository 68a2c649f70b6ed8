/*
 * Checks which components, values, log messages and random draws FactoryHelper and CreatureHelper
 * produce when they build monsters, the hero and whole formations. A test fills config rows in a
 * CreatureWorld and calls Publish before it builds. Single creatures go through Build, which
 * returns an entity whose components can be read at once. Tests that look at the command buffer
 * itself call the helpers directly on w.Ecb, then either expect it to be empty or play it back.
 * Each test makes its own world, so the global entity, the boss count and the generator state
 * never carry over from one test to another.
 */
#include <gtest/gtest.h>

#include "app/Utility/RandomSeed.h"

#include <cmath>
#include <limits>
#include <tuple>

#include "app/Utility/MathHelper.h"
#include "battle/Common/MaterialFpsFactor.h"
#include "battle/Common/MaterialFpsStart.h"
#include "battle/Creature/CollisionDamage.h"
#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/CreatureMove.h"
#include "battle/Creature/CreatureTag.h"
#include "battle/Creature/DisableHurtTag.h"
#include "battle/Global/ClearMonsterTag.h"
#include "battle/Monster/MonsterDelayDestroy.h"
#include "battle/Monster/MonsterDestroyBySpawnPointId.h"
#include "battle/Monster/MonsterDisableShadow.h"
#include "battle/Monster/MonsterMove.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/Monster/ServantAlpha.h"
#include "battle/Player/PlayerInitTag.h"
#include "battle/Player/PlayerProperties.h"
#include "battle/rules/CreatureHelper.h"
#include "battle/rules/FactoryHelper.h"
#include "platform/engine/EngineLog.h"
#include "platform/physics/BodyComponents.h"
#include "tests/battle/rules/ComponentSet.h"
#include "tests/battle/rules/CreatureWorld.h"

using namespace battle;
using battle::test::ComponentSet;
using battle::test::CreatureWorld;
using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float3;

namespace {

// Gives both test creatures their base stats. Crit, CritDamage and RepelCd are fixed, so a test
// varies only health and attack.
app::FightProps Source(float hp, float atk) {
    app::FightProps p;
    p.Hp = hp;
    p.Atk = atk;
    p.Crit = 0.1f;
    p.CritDamage = 1.5f;
    // 9 is there to be replaced: a monster is expected to end with its row's HitCd and the hero
    // with 0, so a 9 read back would mean the input was merely copied.
    p.RepelCd = 9;
    return p;
}

// Named defaults for the long argument list of CreateMonster, so that a test sets only what it is
// about. BornPos and CenterPos differ on purpose in x and y, which makes a swap of the two
// visible. Type None leaves the creature type to the spawn record, and HpPercent 1 means full
// health.
struct MonsterCall {
    int32_t MonsterId = 1;
    SpawnMonsterProperties Spawn;
    Entity Parent;
    app::FightProps Props = Source(100, 10);
    ETeamId Team = ETeamId::Monster;
    float3 BornPos{3, 4, 0};
    float3 CenterPos{1, 1, 0};
    app::ESide Side = app::ESide::Up;
    float AutoDestroyDelay = 0;
    float BornAngle = 0;
    float FormationMinDist = 0;
    float AddScaleFactor = 0;
    app::ECreatureType Type = app::ECreatureType::None;
    float HpPercent = 1;
};

// Records the creation inside Build and returns the entity it yields. Rows have to be published
// before this call. Tests that expect no commands at all bypass this helper, because they must
// inspect the buffer themselves.
Entity Monster(CreatureWorld& w, const MonsterCall& c) {
    return w.Build([&] {
        GlobalAspect g = w.G();
        return FactoryHelper::CreateMonster(g, w.C(), c.MonsterId, c.Spawn, c.Parent, c.Props, c.Team, c.BornPos,
                                            c.CenterPos, w.Ecb, c.Side, c.AutoDestroyDelay, c.BornAngle,
                                            c.FormationMinDist, c.AddScaleFactor, c.Type, c.HpPercent);
    });
}

// The creature set every creature carries, disabled ones marked.
std::vector<std::string> CreatureSet() {
    // These strings are compared by equality with the output of ComponentSet, so the brackets and
    // the leading minus of a disabled component are part of the name. Monster and hero share this
    // list: a component given to both belongs here, one given to a single kind belongs in that
    // test's own list.
    return {"CreatureProperties", "CreatureMove", "CreatureForward", "CreatureTag", "CreatureMuzzlePos",
            "CreatureFps", "[SummonEntities]", "[SkillEntities]", "[BuffEntities]", "[ShieldBuffer]",
            "MaterialOffset", "MaterialTiling", "MaterialBlendColor", "MaterialBlendOpacity", "RandomSeed",
            "[DamageNumberBuffer]", "-[ShootBulletBuffer]", "-[DamageBuffer]", "-InAttackTag",
            "-[DestroyEffectChild]", "-[CreatureDataProcess]", "-CreatureRepelCd", "-DashStartTag",
            "-DashFollowLineTag", "-EnterDieTag", "-EnterHitTag", "-InDeadTag", "-CollisionDamageCdTag",
            "-CreatureRepelStart", "-CreatureRepelPosition", "-DisableHurtTag", "-DisableBulletHitTag",
            "-DisableAutoTargetTag", "-MonsterDisableShadow", "-DisableBuffTag", "-EnterFreezeTag",
            "-RemoveFreezeTag", "-InFreezeTag", "-InBornTag", "-InRepelTag", "-CreatureAbsorbTag",
            "-CreatureForceTargetTag", "-InDashingTag", "-DisableMoveTag", "-EnterReviveTag",
            "-CreatureSkillMove", "-[CreatureDrawLineData]", "-CreatureShareHpWithMasterTag"};
}

// Gives nearly every input a value of its own, so that each expected result can be traced back to
// one row field, spawn field or argument.
TEST(FactoryCreatureTest, AMonsterCarriesTheCreatureSetAndItsOwnParts) {
    CreatureWorld w;
    w.AddResource(40, 2, 0.8f);
    // The reference points at the row held by the world, so the fields set through it have to be
    // written before Publish.
    MonsterConfig& row = w.AddMonster(1, app::ECollisionType::Dynamic_All, 40);
    row.Scale = 1.5f;
    row.HpFactor = 2;
    row.AtkFactor = 3;
    row.HitCd = 0.25f;
    row.DamageCalc = app::EDamageCalc::RoleDamage;
    row.DamageFactor = 1.2f;
    row.CollisionDamageInterval = 0.5f;
    row.CollisionHitSound = 8;
    row.BanHurt = true;
    w.Publish();
    MonsterCall c;
    c.Spawn.Id = 12;
    // The call leaves Type at None, so the Elite from the spawn record becomes the creature's
    // type.
    c.Spawn.MonsterType = app::ECreatureType::Elite;
    c.Spawn.ExpDropProb = 0.3f;
    c.Spawn.GoldFactor = 2;
    c.Side = app::ESide::Left;
    c.HpPercent = 0.5f;
    c.Props = Source(101, 10);
    const Entity e = Monster(w, c);
    ASSERT_FALSE(e.IsNull());
    std::vector<std::string> expected = CreatureSet();
    // BanHurt in the row switches DisableHurtTag on, so the name loses its minus; the rest of the
    // shared set stays as it is.
    for (std::string& n : expected)
        if (n == "-DisableHurtTag") n = "DisableHurtTag";
    for (const char* n : {"-[XChild]", "EntityType", "TemplateMark", "EntityTransform", "BodyCollider",
                          "BodyWorldIndex", "BodyMass", "BodyVelocity", "BodyDamping", "BodyGravityFactor",
                          "MonsterProperties", "-MonsterDelayDestroy", "-MonsterDestroyTag",
                          "-MonsterDestroyBySpawnPointId", "-ProgressBarComponent", "-MonsterIsSummonTargetTag",
                          "-CollisionDamage", "MaterialFpsFactor", "MaterialFrame", "MaterialFpsStart", "MonsterTarget",
                          "[MonsterDropInfo]", "MonsterInitTag"})
        expected.push_back(n);
    EXPECT_EQ(ComponentSet(w.W, e), test::Sorted(expected));

    const auto& p = w.W.GetComponent<CreatureProperties>(e);
    EXPECT_EQ(p.Type, app::ECreatureType::Elite);
    // Maximum health is source health times the row's factor: 101 x 2 = 202.
    EXPECT_EQ(p.MaxHp, 202);
    EXPECT_EQ(p.OriginMaxHp, 202);
    // HpPercent applies to the scaled maximum: 202 x 0.5 = 101. That this equals the source health
    // is only because factor 2 and one half cancel out.
    EXPECT_EQ(p.CurHp, 101);
    // Attack is scaled by AtkFactor, 10 x 3 = 30, while the critical chance passes through
    // unchanged.
    EXPECT_FLOAT_EQ(p.AtkValue.Atk, 30);
    EXPECT_FLOAT_EQ(p.AtkValue.Crit, 0.1f);
    EXPECT_EQ(p.AtkValue.Team, ETeamId::Monster);
    EXPECT_FLOAT_EQ(p.Props.Hp, 101);  // the stored block keeps the unscaled values
    // The one field of the stored block that does change: the row's HitCd of 0.25 takes the place
    // of the source's 9.
    EXPECT_FLOAT_EQ(p.Props.RepelCd, 0.25f);
    EXPECT_EQ(p.SummonMonsterId, 1);
    EXPECT_EQ(p.Mass, 7);
    // Row scale times resource scale, 1.5 x 2 = 3; the transform must carry the same number.
    EXPECT_FLOAT_EQ(p.OriginScale, 3);
    EXPECT_EQ(p.Color, (platform::engine::float4{1, 1, 1, 1}));
    EXPECT_EQ(w.W.GetComponent<CreatureTag>(e).TeamId, ETeamId::Monster);
    // The side names where the monster stands, not where it looks: one on the left faces along
    // positive x.
    EXPECT_EQ(w.W.GetComponent<CreatureForward>(e).FaceForward, (float3{1, 0, 0}));

    const auto& m = w.W.GetComponent<MonsterProperties>(e);
    EXPECT_EQ(m.Id, 1);
    EXPECT_EQ(m.Side, app::ESide::Left);
    EXPECT_EQ(m.SpawnPointId, 12);
    EXPECT_EQ(m.BornPos, (float3{3, 4, 0}));
    EXPECT_EQ(m.CenterPos, (float3{1, 1, 0}));
    EXPECT_FLOAT_EQ(m.DynamicExpDropProb, 0.3f);
    EXPECT_FLOAT_EQ(m.DynamicGoldFactor, 2);

    const auto& t = w.W.GetComponent<EntityTransform>(e);
    EXPECT_EQ(t.Position, (float3{3, 4, 0}));
    EXPECT_FLOAT_EQ(t.Scale, 3);
    EXPECT_EQ(t.Rotation, app::MathHelper::GetRotationFromSide(app::ESide::Left));
    // CollisionDamage is attached disabled, as its minus in the expected set shows, but its values
    // must already be filled in from the row.
    const auto& cd = w.W.GetComponent<CollisionDamage>(e);
    EXPECT_FLOAT_EQ(cd.Factor, 1.2f);
    EXPECT_FLOAT_EQ(cd.Interval, 0.5f);
    EXPECT_FLOAT_EQ(cd.Range, 0.6f);
    EXPECT_EQ(cd.SoundId, 8);
    // The generator state is not fixed in this test, so only the range can be checked: a whole
    // frame number from 0 to 9.
    const float start = w.W.GetComponent<MaterialFpsStart>(e).Value;
    EXPECT_TRUE(start >= 0 && start <= 9 && start == std::floor(start));
    EXPECT_FLOAT_EQ(w.W.GetComponent<MaterialFpsFactor>(e).Value, 1);

    // The resource's alpha of 0.8 is not read from the monster but from a request queued on the
    // global entity, which must name the very entity that was returned.
    auto alpha = w.W.GetBuffer<SetEntityAlphaBuffer>(w.Global);
    ASSERT_EQ(alpha.Length(), 1);
    EXPECT_EQ(alpha[0].Entity, e);
    EXPECT_FLOAT_EQ(alpha[0].SourceAlpha, 0.8f);
}

// One collision class with the physics parts it should get. Static has a meaning only when HasBody
// is true.
struct CollisionCase {
    app::ECollisionType Type;
    bool HasCollider;
    bool HasBody;
    bool Static;
    float Range;
};

// Holds no state of its own; it only lets the test body below run once for each CollisionCase.
class MonsterCollision : public ::testing::TestWithParam<CollisionCase> {};

TEST_P(MonsterCollision, ColliderBodyAndContactRangeFollowTheClass) {
    const CollisionCase k = GetParam();
    CreatureWorld w;
    w.AddMonster(1, k.Type);
    w.Publish();
    MonsterCall c;
    c.Spawn.Mass = 4;
    const Entity e = Monster(w, c);
    ASSERT_FALSE(e.IsNull());
    EXPECT_EQ(w.W.HasComponent<platform::physics::BodyCollider>(e), k.HasCollider);
    EXPECT_EQ(w.W.HasComponent<platform::physics::BodyWorldIndex>(e), k.HasBody);
    // A static body is its world index alone; a dynamic one has mass, velocity, damping and gravity.
    const bool dynamic = k.HasBody && !k.Static;
    EXPECT_EQ(w.W.HasComponent<platform::physics::BodyMass>(e), dynamic);
    EXPECT_EQ(w.W.HasComponent<platform::physics::BodyVelocity>(e), dynamic);
    EXPECT_EQ(w.W.HasComponent<platform::physics::BodyGravityFactor>(e), dynamic);
    EXPECT_EQ(w.W.HasComponent<platform::physics::BodyDamping>(e), dynamic);
    if (dynamic) {
        // The body stores the inverse of the spawn record's mass, 1 / 4 = 0.25, while
        // CreatureProperties keeps the 4 itself.
        EXPECT_FLOAT_EQ(w.W.GetComponent<platform::physics::BodyMass>(e).InverseMass, 0.25f);
        EXPECT_FLOAT_EQ(w.W.GetComponent<platform::physics::BodyDamping>(e).Linear, 10);
    }
    // This is an exact float comparison, unlike the checks above. The table's 0.84999996f is one
    // representable step below 0.85f, so rounding it up in the table, or reordering the arithmetic
    // behind it, can fail the test.
    EXPECT_EQ(w.W.GetComponent<CollisionDamage>(e).Range, k.Range);
    EXPECT_EQ(w.W.GetComponent<CreatureProperties>(e).Mass, 4);
}

// Two rows separate collider from body: Dynamic_None has a collider but no body, and Custom has a
// static body but no collider. The first argument prefixes the suite name, so these run as
// FactoryCreatureTest/MonsterCollision and a filter of FactoryCreatureTest.* does not select them.
INSTANTIATE_TEST_SUITE_P(
    FactoryCreatureTest, MonsterCollision,
    ::testing::Values(CollisionCase{app::ECollisionType::Dynamic_None, true, false, false, 0.55f},
                      CollisionCase{app::ECollisionType::Static_All, true, true, true, 0.84999996f},
                      CollisionCase{app::ECollisionType::Static_Character, true, true, true, 0.84999996f},
                      CollisionCase{app::ECollisionType::Dynamic_Character, true, true, false, 0.84999996f},
                      CollisionCase{app::ECollisionType::Custom, false, true, true, 0.84999996f},
                      CollisionCase{app::ECollisionType::Dynamic_All, true, true, false, 0.6f},
                      CollisionCase{app::ECollisionType::Player, true, true, false, 0.6f}));

TEST(FactoryCreatureTest, AMissingRowIsLoggedAndBuildsNothing) {
    CreatureWorld w;
    w.Publish();
    // The capture has to exist before the calls whose messages it is asked about.
    platform::engine::LogCapture log;
    MonsterCall c;
    c.MonsterId = 77;
    GlobalAspect g = w.G();
    // Called without Build so that the buffer can be checked straight after the call: a missing
    // row must be noticed before the first command is recorded.
    const Entity e = FactoryHelper::CreateMonster(g, w.C(), 77, c.Spawn, c.Parent, c.Props, c.Team, c.BornPos,
                                                  c.CenterPos, w.Ecb, c.Side, 0, 0, 0, 0, c.Type, 1);
    EXPECT_TRUE(e.IsNull());
    EXPECT_TRUE(w.Ecb.IsEmpty());
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "SpawnMonster Error, 找不到配置, monsterId:77"));
    EXPECT_TRUE(FactoryHelper::CreateCharacter(g, w.C(), 5, w.Ecb, true).IsNull());
    EXPECT_TRUE(w.Ecb.IsEmpty());
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "找不到CharacterId:5"));
}

// Two inputs can say Boss. The Type argument decides what the creature is, while the boss count
// looks at the spawn record's MonsterType, so each half of the test sets Boss in only one of them.
TEST(FactoryCreatureTest, OnlyASpawnRecordOfTypeBossCountsABoss) {
    CreatureWorld w;
    w.AddMonster(1, app::ECollisionType::Dynamic_All);
    w.Publish();
    MonsterCall viaRequest;
    viaRequest.Type = app::ECreatureType::Boss;
    const Entity a = Monster(w, viaRequest);
    EXPECT_EQ(w.W.GetComponent<CreatureProperties>(a).Type, app::ECreatureType::Boss);
    EXPECT_EQ(w.G().CurrBossCount(), 0);
    EXPECT_FALSE(w.W.HasComponent<ClearMonsterTag>(w.Global));

    MonsterCall timeline;
    timeline.Spawn.MonsterType = app::ECreatureType::Boss;
    // An explicit Type overrides the record for the creature's own type, so this monster is a
    // Servant and still counts as a boss.
    timeline.Type = app::ECreatureType::Servant;
    const Entity b = Monster(w, timeline);
    EXPECT_EQ(w.W.GetComponent<CreatureProperties>(b).Type, app::ECreatureType::Servant);
    EXPECT_EQ(w.G().CurrBossCount(), 1);
    EXPECT_EQ(w.G().CurrBossId(), 1);
    EXPECT_FLOAT_EQ(w.G().CurrBossHpPercent(), 1);
    ASSERT_TRUE(w.W.HasComponent<ClearMonsterTag>(w.Global));
    EXPECT_FALSE(w.W.GetComponent<ClearMonsterTag>(w.Global).ContainBoss);
}

TEST(FactoryCreatureTest, DelayedDestructionMovesAndBans) {
    CreatureWorld w;
    MonsterConfig& row = w.AddMonster(1, app::ECollisionType::Dynamic_All);
    row.BanShadow = true;
    row.IsServant = true;
    w.AddMonster(2, app::ECollisionType::Dynamic_All).DelayDestroySec = 3;
    w.Publish();

    // With no delay in the call or in row 1 the delay component stays disabled, and without a move
    // mode MonsterMove is not added at all. The two row flags show up as the enabled shadow tag
    // and as ServantAlpha.
    MonsterCall none;
    Entity e = Monster(w, none);
    EXPECT_FALSE(w.W.IsComponentEnabled<MonsterDelayDestroy>(e));
    EXPECT_FALSE(w.W.HasComponent<MonsterMove>(e));
    EXPECT_TRUE(w.W.IsComponentEnabled<MonsterDisableShadow>(e));
    EXPECT_FLOAT_EQ(w.W.GetComponent<ServantAlpha>(e).Value, 1);  // an unknown resource is opaque

    // Here the delay comes from the row: DelayDestroySec 3 enables the component although the call
    // passes 0.
    MonsterCall config;
    config.MonsterId = 2;
    e = Monster(w, config);
    EXPECT_TRUE(w.W.IsComponentEnabled<MonsterDelayDestroy>(e));
    EXPECT_FLOAT_EQ(w.W.GetComponent<MonsterDelayDestroy>(e).DelayTime, 3);

    // The call asks for a delay of 9 and the patrol's MoveParam5 is 4; the monster must end up
    // with 4.
    MonsterCall patrol;
    patrol.AutoDestroyDelay = 9;
    patrol.Spawn.MoveConfig.MoveMode = app::EMonsterMoveMode::PatrolLR;
    patrol.Spawn.MoveConfig.MoveParam5 = 4;
    patrol.Spawn.MoveLeft = true;
    e = Monster(w, patrol);
    EXPECT_FLOAT_EQ(w.W.GetComponent<MonsterDelayDestroy>(e).DelayTime, 4);
    const auto& move = w.W.GetComponent<MonsterMove>(e);
    EXPECT_EQ(move.Mode, app::EMonsterMoveMode::PatrolLR);
    EXPECT_FLOAT_EQ(move.Param5, 4);
    EXPECT_TRUE(move.MoveLeft);
    EXPECT_EQ(move.BornPos, (float3{3, 4, 0}));
    EXPECT_EQ(move.CenterPos, (float3{1, 1, 0}));

    // Round takes its starting angle from BornAngle. Its MonsterMove.BornPos stays zero although
    // the call passes {3, 4, 0}, unlike the patrol above.
    MonsterCall round;
    round.Spawn.MoveConfig.MoveMode = app::EMonsterMoveMode::Round;
    round.BornAngle = 30;
    e = Monster(w, round);
    EXPECT_FLOAT_EQ(w.W.GetComponent<MonsterMove>(e).AroundAngle, 30);
    EXPECT_EQ(w.W.GetComponent<MonsterMove>(e).BornPos, (float3{}));

    platform::engine::LogCapture log;
    // A formation move on a monster that was spawned singly is reported but not refused: the
    // entity is still built with ToCenter set. The message quotes the spawn record's Id of 5.
    MonsterCall formation;
    formation.Spawn.Id = 5;
    formation.Spawn.MoveConfig.MoveMode = app::EMonsterMoveMode::ToFormationCenter;
    e = Monster(w, formation);
    EXPECT_TRUE(w.W.GetComponent<MonsterMove>(e).ToCenter);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "怪物不是从Formation方式刷出的，但使用了Formation的专用移动方式ToFormationCenter, "
                             "monsterId:1  spawnId:5"));
}

// The global generator is drawn first for the monster's own seed, then for the animation's start
// frame: from state 0x12345678 the seed comes from that state, and the next, 0x87985AA5, gives
// the start frame (0x87985AA5 x 10) >> 32 = 5 (the state itself would give 0); two steps in all.
TEST(FactoryCreatureTest, AMonstersSeedIsDrawnBeforeItsStartFrame) {
    CreatureWorld w;
    w.AddMonster(1, app::ECollisionType::Dynamic_All);
    w.Publish();
    w.Random() = app::RandomSeed{0x12345678u, 0};
    const Entity e = Monster(w, MonsterCall{});
    ASSERT_FALSE(e.IsNull());
    // A separate copy of the starting state repeats the first draw, so the expected seed is
    // computed without touching the world's generator.
    app::RandomSeed first{0x12345678u, 0};
    EXPECT_EQ(w.W.GetComponent<app::RandomSeed>(e).Value, first.CreateRandomSeed());
    EXPECT_FLOAT_EQ(w.W.GetComponent<MaterialFpsStart>(e).Value, 5);
    // The state after exactly two steps. A further draw added anywhere in monster creation breaks
    // this line and shifts the values of everything built afterwards.
    EXPECT_EQ(w.Random().Value, 0x155B24A3u);
}

TEST(FactoryCreatureTest, TheMonsterOnlyFreezeStopsTheAnimationOfTheMonsterTeam) {
    CreatureWorld w;
    w.AddMonster(1, app::ECollisionType::Dynamic_All);
    w.Publish();
    // The pause is set before both builds because the factor is chosen at creation: 0 for the
    // monster team, 1 for a monster fighting on the player's side.
    w.G().SetInMonsterPause(true);
    MonsterCall enemy;
    EXPECT_FLOAT_EQ(w.W.GetComponent<MaterialFpsFactor>(Monster(w, enemy)).Value, 0);
    MonsterCall ally;
    ally.Team = ETeamId::Player;
    EXPECT_FLOAT_EQ(w.W.GetComponent<MaterialFpsFactor>(Monster(w, ally)).Value, 1);
}

// The hero's stats and birth place are read from GlobalData instead of being passed in, so they
// have to be written there before CreateCharacter runs.
TEST(FactoryCreatureTest, TheHero) {
    CreatureWorld w;
    PlayerConfig row;
    row.Id = 3;
    row.Scale = 1.25f;
    row.MoveSpeed = 4;
    row.AimAngle = 15;
    w.PlayerRows.push_back(row);
    w.Publish();
    GlobalData& data = w.W.GetComponent<GlobalData>(w.Global);
    // The fraction shows how health becomes an integer: 250.7 must give 250, cut off rather than
    // rounded to 251.
    data.PlayerProps = Source(250.7f, 12);
    data.GlobalMissionParams.PlayerBornPos = {2, -1, 0};
    const Entity e = w.Build([&] {
        GlobalAspect g = w.G();
        return FactoryHelper::CreateCharacter(g, w.C(), 3, w.Ecb, true);
    });
    ASSERT_FALSE(e.IsNull());
    std::vector<std::string> expected = CreatureSet();
    for (const char* n : {"-[XChild]", "EntityType", "EntityTransform", "BodyCollider", "BodyWorldIndex", "BodyMass",
                          "BodyVelocity", "BodyDamping", "BodyGravityFactor", "PlayerProperties",
                          "[PlayerMapItemInfo]", "-[PickupBuffer]", "-PickupMagnetTag", "-PickupSkillTag",
                          "-[DpsCalcBuffer]", "PlayerWeaponProperties", "PlayerInitTag"})
        expected.push_back(n);
    EXPECT_EQ(ComponentSet(w.W, e), test::Sorted(expected));
    const auto& p = w.W.GetComponent<CreatureProperties>(e);
    EXPECT_EQ(p.Type, app::ECreatureType::Character);
    EXPECT_EQ(p.MaxHp, 250);
    EXPECT_EQ(p.CurHp, 250);
    EXPECT_FLOAT_EQ(p.Props.RepelCd, 0);
    EXPECT_EQ(p.AtkValue.Team, ETeamId::Player);
    EXPECT_EQ(p.CollisionType, app::ECollisionType::Player);
    // The creature's Mass field stays 0 while the physics body below is given a mass of 50, so the
    // two must not be derived from each other for the hero.
    EXPECT_EQ(p.Mass, 0);
    EXPECT_TRUE(p.SummonParent.IsNull());
    EXPECT_FLOAT_EQ(w.W.GetComponent<CreatureMove>(e).MoveSpeedSource, 4);
    EXPECT_FLOAT_EQ(w.W.GetComponent<CreatureMove>(e).MoveSpeedResult, 4);
    EXPECT_FLOAT_EQ(w.W.GetComponent<platform::physics::BodyMass>(e).InverseMass, 1.0f / 50);
    EXPECT_FLOAT_EQ(w.W.GetComponent<platform::physics::BodyDamping>(e).Linear, 100);
    const auto& t = w.W.GetComponent<EntityTransform>(e);
    EXPECT_EQ(t.Position, (float3{2, -1, 0}));
    EXPECT_FLOAT_EQ(t.Scale, 1.25f);
    EXPECT_EQ(t.Rotation, platform::engine::quaternion::identity());
    EXPECT_EQ(w.W.GetComponent<PlayerProperties>(e).Id, 3);
    EXPECT_FLOAT_EQ(w.W.GetComponent<PlayerProperties>(e).AimAngle, 15);
    EXPECT_TRUE(w.W.GetComponent<PlayerInitTag>(e).IsLocalPlayer);
    EXPECT_EQ(w.W.GetComponent<PlayerInitTag>(e).CharacterId, 3);
}

// ---- formations -------------------------------------------------------------------------------

int32_t CountMonsters(CreatureWorld& w) {
    // The hero has no MonsterProperties, so only monsters are counted.
    int32_t n = 0;
    w.W.Query<const MonsterProperties>().ForEach([&](Entity, const MonsterProperties&) { ++n; });
    return n;
}

// The monster row exists in each world, so an empty buffer can only come from the refused
// measurements and not from a missing row.
TEST(FactoryCreatureTest, RefusedFormationsLogAndMakeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float Interval, Width, Height;
    };
    // NaN needs its own cases because each ordered comparison with it is false, so a plain test
    // for zero or less lets it through. 0.0001 is positive and finite but would ask for 360 /
    // 0.0001 = 3,600,000 monsters on an oval.
    for (const Case k : {Case{0, 4, 2}, Case{-1, 4, 2}, Case{nan, 4, 2}, Case{0.0001f, 4, 2}, Case{1, inf, 2},
                         Case{1, 4, nan}}) {
        for (bool oval : {true, false}) {
            CreatureWorld w;
            w.AddMonster(1, app::ECollisionType::Dynamic_All);
            w.Publish();
            SpawnMonsterFormation f{oval ? app::ESpawnShape::Ellipse : app::ESpawnShape::Rectangle, k.Interval,
                                    k.Width, k.Height, 0, false, 3};
            // A new capture for each pass, so that a message from an earlier case cannot satisfy
            // this one.
            platform::engine::LogCapture log;
            GlobalAspect g = w.G();
            SpawnMonsterProperties spawn;
            if (oval) CreatureHelper::SpawnFormationOval(g, w.C(), 1, spawn, Source(10, 1), ETeamId::Monster, {}, f, w.Ecb);
            else CreatureHelper::SpawnFormationRect(g, w.C(), 1, spawn, Source(10, 1), ETeamId::Monster, {}, f, w.Ecb,
                                                    true, true);
            EXPECT_TRUE(w.Ecb.IsEmpty()) << k.Interval;
            EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "SpawnFormation Error, SplitInterval:")) << k.Interval;
            // The count helper must agree with the spawners and answer 0 for the same
            // measurements.
            EXPECT_EQ(CreatureHelper::GetFormationMonsterCount(f.Shape, k.Interval, k.Width, k.Height), 0);
        }
    }
}

// For an ellipse the interval is an angle in degrees, so the count is 360 / 45 = 8 whatever the
// width and height.
TEST(FactoryCreatureTest, AnOvalOf45DegreesMakesEightFacingUp) {
    CreatureWorld w;
    w.AddMonster(1, app::ECollisionType::Dynamic_All);
    w.Publish();
    // The 6 and the 3 after the sizes come back on each monster as its destroy delay and its
    // MonsterDestroyBySpawnPointId value.
    SpawnMonsterFormation f{app::ESpawnShape::Ellipse, 45, 4, 2, 6, false, 3};
    GlobalAspect g = w.G();
    SpawnMonsterProperties spawn;
    CreatureHelper::SpawnFormationOval(g, w.C(), 1, spawn, Source(10, 1), ETeamId::Monster, {1, 1, 0}, f, w.Ecb);
    // The spawner only records commands; no monster can be queried before this playback.
    w.Ecb.Playback();
    EXPECT_EQ(CountMonsters(w), 8);
    EXPECT_EQ(CreatureHelper::GetFormationMonsterCount(f.Shape, 45, 4, 2), 8);
    w.W.Query<const MonsterProperties>().ForEach([&](Entity e, const MonsterProperties& m) {
        EXPECT_EQ(m.Side, app::ESide::Up);
        EXPECT_EQ(m.CenterPos, (float3{1, 1, 0}));
        EXPECT_TRUE(w.W.IsComponentEnabled<MonsterDestroyBySpawnPointId>(e));
        EXPECT_EQ(w.W.GetComponent<MonsterDestroyBySpawnPointId>(e).Value, 3);
        EXPECT_FLOAT_EQ(w.W.GetComponent<MonsterDelayDestroy>(e).DelayTime, 6);
        EXPECT_EQ(w.W.GetComponent<CreatureProperties>(e).CurHp, 10);
    });
}

// For a rectangle the interval is a distance, and a line has one monster more than it has splits:
// 4 / 1 + 1 = 5 and 2 / 1 + 1 = 3.
TEST(FactoryCreatureTest, ARectangleMakesRowsAndColumnsWithBothEnds) {
    CreatureWorld w;
    w.AddMonster(1, app::ECollisionType::Dynamic_All);
    w.Publish();
    w.W.GetComponent<GlobalData>(w.Global).MapWidthLimit = 3;  // bounded in width: centre x is 0
    SpawnMonsterFormation f{app::ESpawnShape::Rectangle, 1, 4, 2, 0, true, 0};
    GlobalAspect g = w.G();
    SpawnMonsterProperties spawn;
    CreatureHelper::SpawnFormationRect(g, w.C(), 1, spawn, Source(10, 1), ETeamId::Monster, {7, 1, 0}, f, w.Ecb,
                                       true, true);
    w.Ecb.Playback();
    // Two lines of five and two lines of three: 2 x (5 + 3) = 16.
    EXPECT_EQ(CountMonsters(w), 16);
    // The count helper works from the splits alone, 2 x (4 + 2) = 12, without the extra end
    // monster on each of the four lines. Its answer is therefore not the number of entities made
    // here.
    EXPECT_EQ(CreatureHelper::GetFormationMonsterCount(f.Shape, 1, 4, 2), 12);
    int32_t left = 0, right = 0, down = 0, up = 0;
    w.W.Query<const MonsterProperties>().ForEach([&](Entity, const MonsterProperties& m) {
        // The requested centre was {7, 1, 0}: the width limit replaces x with 0, while y is kept.
        EXPECT_EQ(m.CenterPos, (float3{0, 1, 0}));
        left += m.Side == app::ESide::Left;
        right += m.Side == app::ESide::Right;
        down += m.Side == app::ESide::Down;
        up += m.Side == app::ESide::Up;
    });
    EXPECT_EQ(left, 5);
    EXPECT_EQ(right, 5);
    EXPECT_EQ(up, 3);
    EXPECT_EQ(down, 3);
}

TEST(FactoryCreatureTest, AFormationMonsterWithAMissingRowLeavesNoCommand) {
    CreatureWorld w;
    w.Publish();
    // An interval of 90 degrees is valid, so the formation passes its own checks and the failure
    // comes from the creation of each monster. Nothing may then be recorded for the null entity
    // that creation returns.
    SpawnMonsterFormation f{app::ESpawnShape::Ellipse, 90, 4, 2, 0, false, 3};
    GlobalAspect g = w.G();
    SpawnMonsterProperties spawn;
    platform::engine::LogCapture log;
    CreatureHelper::SpawnFormationOval(g, w.C(), 9, spawn, Source(10, 1), ETeamId::Monster, {}, f, w.Ecb);
    EXPECT_TRUE(w.Ecb.IsEmpty());
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "SpawnMonster Error, 找不到配置, monsterId:9"));
}

// Guards determinism: the same inputs must give the same creatures, the same generator state and
// the same bytes.
TEST(FactoryCreatureTest, TwoWorldsSeededAlikeBuildIdenticalEntities) {
    // One set of colliders for both worlds: their addresses are part of a body.
    const SharedColliders colliders = BuildSharedColliders();
    // Per creature, in entity order: its component set and the values drawn or computed for it;
    // then the byte image of the whole world.
    struct Built {
        std::vector<std::string> Set;
        uint32_t Seed;
        float3 Position;
        platform::engine::quaternion Rotation;
        float Scale;
        float FpsStart;
        int32_t CurHp;
        // Compares member by member, with floats compared exactly; a tolerance would hide the
        // drift this test looks for.
        bool operator==(const Built&) const = default;
    };
    auto build = [&] {
        CreatureWorld w;
        // Replaces the world's own colliders before anything is built, since a body made earlier
        // would hold a different address and the images could not match.
        w.Colliders = colliders;
        w.AddResource(40, 2, 0.8f);
        w.AddMonster(1, app::ECollisionType::Dynamic_All, 40);
        PlayerConfig hero;
        hero.Id = 3;
        hero.Scale = 1;
        w.PlayerRows.push_back(hero);
        w.Publish();
        GlobalAspect g = w.G();
        FactoryHelper::CreateCharacter(g, w.C(), 3, w.Ecb, true);
        SpawnMonsterFormation f{app::ESpawnShape::Ellipse, 60, 4, 2, 0, false, 3};
        SpawnMonsterProperties spawn;
        CreatureHelper::SpawnFormationOval(g, w.C(), 1, spawn, Source(10, 1), ETeamId::Monster, {}, f, w.Ecb);
        w.Ecb.Playback();
        std::vector<Built> out;
        w.W.Query<const CreatureProperties>().ForEach([&](Entity e, const CreatureProperties& p) {
            // The hero has no MaterialFpsStart, so the lookup may find nothing and -1 stands in, a
            // value no real start frame can have.
            const auto* start = w.W.TryGetComponent<MaterialFpsStart>(e);
            const auto& t = w.W.GetComponent<EntityTransform>(e);
            out.push_back({ComponentSet(w.W, e), w.W.GetComponent<app::RandomSeed>(e).Value, t.Position, t.Rotation,
                           t.Scale, start ? start->Value : -1, p.CurHp});
        });
        std::vector<std::byte> image;
        w.W.WriteSnapshot(image);
        // The tuple holds copies, so the results outlive the world, which is destroyed when the
        // lambda returns.
        return std::make_tuple(out, w.Random().Value, image);
    };
    const auto a = build(), b = build();
    // One hero plus 360 / 60 = 6 monsters. Without this check two equally empty worlds would pass
    // the comparisons.
    EXPECT_EQ(std::get<0>(a).size(), 7u);
    EXPECT_TRUE(std::get<0>(a) == std::get<0>(b));
    // Equal final states show that both builds advanced the generator alike, even if a drawn value
    // was never stored.
    EXPECT_EQ(std::get<1>(a), std::get<1>(b));
    // The snapshot also covers data that Built does not list. The comparison of Built comes first
    // because it narrows a mismatch down to the creatures.
    EXPECT_TRUE(std::get<2>(a) == std::get<2>(b));
}

}  // namespace
