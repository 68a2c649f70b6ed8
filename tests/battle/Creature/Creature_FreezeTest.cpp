// Freeze, paralysis and stun: the body's inverse mass, its stop, the frame animation, and the
// order of requests written in one frame; a freeze that outlives a death still restores.
#include <gtest/gtest.h>

#include "battle/Common/MaterialFpsFactor.h"
#include "battle/Creature/CreatureFps.h"
#include "battle/Creature/EnterFreezeTag.h"
#include "battle/Creature/InBornTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/InFreezeTag.h"
#include "battle/Creature/RemoveFreezeTag.h"
#include "platform/physics/BodyComponents.h"
#include "tests/battle/Creature/CombatBattle.h"

using namespace battle;
using battle::test::CombatBattle;
using platform::ecs::Entity;
using platform::physics::BodyMass;
using platform::physics::BodyVelocity;

namespace {

// The starting values are chosen to be told apart: the body moves and spins, so a stop is visible,
// and its inverse mass of 0.5 differs from the frozen 0.01.
struct FreezeWorld {
    CombatBattle B;
    Entity Monster;

    FreezeWorld() {
        B.Start();
        Monster = B.Make(app::ECreatureType::Small, ETeamId::Monster, 30, {3, 0, 0});
        auto& w = B.World();
        w.AddComponent(Monster, BodyMass{0.5f, {}});
        w.AddComponent(Monster, BodyVelocity{{1, 2, 0}, {0, 0, 3}});
        w.AddComponent(Monster, MaterialFpsFactor{1});
        // Differs from the 1 in MaterialFpsFactor. After a freeze 0.75 is expected, so the speed
        // is restored from here and not from what the material showed before.
        w.GetComponent<CreatureFps>(Monster).FpsFactor = 0.75f;
    }
    platform::ecs::World& W() { return B.World(); }
    // Only queues the request; the writer applies it through a command buffer when a frame runs.
    // Calls made before one frame therefore land in that frame, in call order. The lambda keeps a
    // pointer to this object.
    void Enter(EFreezeType type) {
        B.Writer->Pending.push_back([this, type](platform::ecs::CommandBuffer& cb, Entity) {
            cb.SetComponent(Monster, EnterFreezeTag{type});
            cb.SetComponentEnabled<EnterFreezeTag>(Monster, true);
        });
    }
    void Remove() {
        B.Writer->Pending.push_back([this](platform::ecs::CommandBuffer& cb, Entity) {
            cb.SetComponentEnabled<RemoveFreezeTag>(Monster, true);
        });
    }
    float Mass() { return W().GetComponent<BodyMass>(Monster).InverseMass; }
    bool Frozen() { return W().IsComponentEnabled<InFreezeTag>(Monster); }
    bool Stopped() {
        const BodyVelocity& v = W().GetComponent<BodyVelocity>(Monster);
        return v.Linear == platform::engine::float3{} && v.Angular == platform::engine::float3{};
    }
    // Gives the frozen body new speed, so that the stop made by the removal can be told from the
    // one made on entering.
    void Push() { W().GetComponent<BodyVelocity>(Monster) = BodyVelocity{{4, 0, 0}, {0, 0, 1}}; }
    float Fps() { return W().GetComponent<MaterialFpsFactor>(Monster).Value; }
    bool FpsZero() { return W().GetComponent<CreatureFps>(Monster).FpsFactorZero; }
};

struct KindCase {
    EFreezeType Type;
    // An inverse mass, like Mass(): 0.01 stands for a mass of 100, against 2 for the usual 0.5.
    float FrozenMass;
};

class FreezeKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(FreezeKindTest, EnterAndRemoveChangeTheBodyAndTheAnimation) {
    FreezeWorld f;
    f.Enter(GetParam().Type);
    f.B.Frames(1);
    EXPECT_TRUE(f.Frozen());
    EXPECT_FALSE(f.W().IsComponentEnabled<EnterFreezeTag>(f.Monster));
    EXPECT_EQ(f.Mass(), GetParam().FrozenMass);
    EXPECT_TRUE(f.Stopped());
    // The record keeps the inverse mass from before the freeze, which is what the removal puts
    // back.
    EXPECT_EQ(f.W().GetComponent<InFreezeTag>(f.Monster).Mass, 0.5f);
    EXPECT_EQ(f.W().GetComponent<InFreezeTag>(f.Monster).Type, GetParam().Type);
    EXPECT_EQ(f.Fps(), 0.0f);
    EXPECT_TRUE(f.FpsZero());

    f.Push();
    f.Remove();
    f.B.Frames(1);
    EXPECT_FALSE(f.Frozen());
    EXPECT_FALSE(f.W().IsComponentEnabled<RemoveFreezeTag>(f.Monster));
    EXPECT_EQ(f.Mass(), 0.5f);
    EXPECT_TRUE(f.Stopped());
    EXPECT_EQ(f.Fps(), 0.75f);
    EXPECT_FALSE(f.FpsZero());
}

// Only Freeze makes the body heavy; Paralysis and Stun stop it and halt the animation but leave
// its inverse mass alone.
INSTANTIATE_TEST_SUITE_P(Kinds, FreezeKindTest,
                         ::testing::Values(KindCase{EFreezeType::Freeze, 0.01f}, KindCase{EFreezeType::Paralysis, 0.5f},
                                           KindCase{EFreezeType::Stun, 0.5f}));

TEST(FreezeTest, EnterAndRemoveInOneFrameOnAFreeCreatureFreezeForOneFrame) {
    FreezeWorld f;
    f.Enter(EFreezeType::Freeze);
    f.Remove();
    f.B.Frames(1);
    EXPECT_TRUE(f.Frozen());
    EXPECT_TRUE(f.W().IsComponentEnabled<RemoveFreezeTag>(f.Monster));  // waits for the freeze
    // The request left over from the first frame now meets a frozen creature and is carried out
    // without being sent again.
    f.B.Frames(1);
    EXPECT_FALSE(f.Frozen());
    EXPECT_EQ(f.Mass(), 0.5f);
}

TEST(FreezeTest, EnterAndRemoveInOneFrameOnAFrozenCreatureEndUnfrozenWithTheFirstMass) {
    FreezeWorld f;
    f.Enter(EFreezeType::Freeze);
    f.B.Frames(1);
    // The second enter finds the body already at 0.01, while the removal still restores 0.5 from
    // the first freeze. If it used the new record, the creature would stay heavy for good.
    f.Enter(EFreezeType::Freeze);
    f.Remove();
    f.B.Frames(1);
    EXPECT_FALSE(f.Frozen());
    EXPECT_EQ(f.Mass(), 0.5f);
    // The enter pass stored the frozen mass in the new record.
    EXPECT_EQ(f.W().GetComponent<InFreezeTag>(f.Monster).Mass, 0.01f);
    EXPECT_EQ(f.Fps(), 0.75f);
    EXPECT_FALSE(f.FpsZero());
}

// The request must be switched off even though it does nothing; otherwise it would stay pending on
// the dead creature. The starting velocity is left as it was.
TEST(FreezeTest, EnterOnADeadCreatureIsConsumedWithoutEffect) {
    FreezeWorld f;
    f.W().SetComponentEnabled<InDeadTag>(f.Monster, true);
    f.Enter(EFreezeType::Freeze);
    f.B.Frames(1);
    EXPECT_FALSE(f.W().IsComponentEnabled<EnterFreezeTag>(f.Monster));
    EXPECT_FALSE(f.Frozen());
    EXPECT_EQ(f.Mass(), 0.5f);
    EXPECT_FALSE(f.Stopped());
}

TEST(FreezeTest, RemoveAfterDeathStillRestoresMassAndAnimation) {
    FreezeWorld f;
    f.Enter(EFreezeType::Freeze);
    f.B.Frames(1);
    f.W().SetComponentEnabled<InDeadTag>(f.Monster, true);
    f.B.Frames(3);
    EXPECT_TRUE(f.Frozen());  // death does not end the freeze
    f.Remove();
    f.B.Frames(1);
    EXPECT_FALSE(f.Frozen());
    EXPECT_EQ(f.Mass(), 0.5f);
    EXPECT_EQ(f.Fps(), 0.75f);
    EXPECT_FALSE(f.FpsZero());
}

TEST(FreezeTest, BirthAnimationKeepsItsSpeedAndTheExitAfterBirthRestoresIt) {
    FreezeWorld f;
    f.W().SetComponent(f.Monster, InBornTag{5});
    f.W().SetComponentEnabled<InBornTag>(f.Monster, true);
    // A third speed, unlike both 1 and 0.75, marks the birth animation. The freeze must leave it
    // running while the mass changes as usual.
    f.W().GetComponent<MaterialFpsFactor>(f.Monster).Value = 0.5f;
    f.Enter(EFreezeType::Freeze);
    f.B.Frames(1);
    EXPECT_TRUE(f.Frozen());
    EXPECT_EQ(f.Mass(), 0.01f);
    EXPECT_EQ(f.Fps(), 0.5f);
    EXPECT_FALSE(f.FpsZero());
    // Birth is over before the removal runs, so the exit sets the normal 0.75 and not the 0.5 seen
    // on entering.
    f.W().SetComponentEnabled<InBornTag>(f.Monster, false);
    f.Remove();
    f.B.Frames(1);
    EXPECT_EQ(f.Fps(), 0.75f);
    EXPECT_EQ(f.Mass(), 0.5f);
}

TEST(FreezeTest, BodyOfInfiniteMassStaysImmovableWhileFrozen) {
    FreezeWorld f;
    // An inverse mass of 0 means infinite mass. Setting it to 0.01 would make an immovable body
    // movable, so the freeze has to keep the 0.
    f.W().GetComponent<BodyMass>(f.Monster).InverseMass = 0;
    f.Enter(EFreezeType::Freeze);
    f.B.Frames(1);
    EXPECT_TRUE(f.Frozen());
    EXPECT_EQ(f.Mass(), 0.0f);
    f.Remove();
    f.B.Frames(1);
    EXPECT_EQ(f.Mass(), 0.0f);
}

// The request is neither dropped nor applied, and the body keeps moving. A later freeze would find
// it waiting and last a single frame, as in the case where both requests come together.
TEST(FreezeTest, RemoveOnAFreeCreatureWaitsForTheNextFreeze) {
    FreezeWorld f;
    f.Remove();
    f.B.Frames(3);
    EXPECT_TRUE(f.W().IsComponentEnabled<RemoveFreezeTag>(f.Monster));
    EXPECT_FALSE(f.Stopped());
}

}  // namespace
