/*
 * Checks how requests in the global SetEntityAlphaBuffer become visible alpha. A request names a
 * target, a caster and a source alpha. The caster decides whether the global effect alpha is
 * multiplied in, and the result is spread over the target and its children. Ordinary entities
 * receive a MaterialAlpha override, while particle systems have the value written to their
 * material.
 */
#include <gtest/gtest.h>

#include <memory>

#include "battle/Common/MaterialAlpha.h"
#include "battle/Global/EntitySetAlphaSystem.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/ParticleRenderer.h"
#include "tests/battle/Global/WriterBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::engine::Material;
using platform::engine::ParticleRenderer;

namespace {

// The effect alpha is set to 0.4 so that a faded result differs from an unfaded one; at 1 both
// would look the same.
struct AlphaBattle : test::WriterBattle {
    AlphaBattle() {
        Boot();
        MakeCreature(Hero, app::ECreatureType::Character);
        Global().GlobalData->VFXAlpha = 0.4f;
    }
    Entity Thing(Entity parent = Entity::Null()) {
        const Entity e = World().CreateEntity();
        World().AddComponent(e, platform::ecs::EntityTransform{});
        if (!parent.IsNull()) World().AddComponent(e, platform::ecs::Parent{parent});
        return e;
    }
    Entity Particles(std::shared_ptr<Material> material, Entity parent = Entity::Null()) {
        const Entity e = Thing(parent);
        World().AddComponent(e, ParticleRenderer{std::move(material)});
        return e;
    }
    // The alpha the entity's own material override holds; -1 without one.
    float Alpha(Entity e) {
        const auto* a = World().TryGetComponent<MaterialAlpha>(e);
        return a ? a->Value : -1;
    }
    void Ask(Entity e, Entity caster, float sourceAlpha) { Global().SetEntityAlphaBuffer.Add({e, caster, sourceAlpha}); }
};

// The property has to exist on the material beforehand, because the system changes it only where
// it is present.
std::shared_ptr<Material> AlphaMaterial() {
    auto m = std::make_shared<Material>("fx");
    m->SetFloat(EntitySetAlphaSystem::Alpha, 1);
    return m;
}

TEST(EntitySetAlphaSystemTest, TheAlphaReachesEveryEngineChildAndAParticleSystemsSharedMaterial) {
    platform::engine::LogCapture log;
    AlphaBattle b;
    const Entity monster = b.Creature();
    const Entity root = b.Thing();
    const auto shared = AlphaMaterial();
    const Entity fx = b.Particles(shared, root);
    const Entity fxChild = b.Thing(fx);
    const Entity plain = b.Thing(root);
    const Entity twin = b.Particles(shared);  // made from the same template, not asked for
    const auto bare = std::make_shared<Material>("bare");
    const Entity noAlpha = b.Particles(bare, root);
    const Entity noMaterial = b.Particles(nullptr, root);
    // Sits below an entity that takes no alpha itself, to show that the walk still goes on to its
    // children.
    const Entity underBare = b.Thing(noAlpha);
    b.Frames(1);  // the engine's child lists are built from the links

    b.Ask(root, monster, 0.5f);
    b.Ask(b.World().CreateEntity(), monster, 0.5f);  // made and gone again: no harm
    // Index 1 is the request just added. Its target dies while the request stays queued, so the
    // frame meets a dead handle.
    b.World().DestroyEntity(b.Global().SetEntityAlphaBuffer[1].Entity);
    b.Frames(1);
    EXPECT_EQ(b.Global().SetEntityAlphaBuffer.Length(), 0);
    EXPECT_EQ(b.Alpha(root), 0.5f);
    EXPECT_EQ(b.Alpha(plain), 0.5f);
    EXPECT_EQ(b.Alpha(fx), -1);  // a particle system takes it on its material instead
    EXPECT_EQ(shared->GetFloat(EntitySetAlphaSystem::Alpha), 0.5f);
    // The twin gets no override, but it holds the same material object and so shares the 0.5
    // written there.
    EXPECT_EQ(b.Alpha(twin), -1);
    EXPECT_EQ(b.Alpha(fxChild), 0.5f);
    EXPECT_FALSE(bare->HasFloat(EntitySetAlphaSystem::Alpha));  // left as it is
    EXPECT_EQ(b.Alpha(noAlpha), -1);
    EXPECT_EQ(b.Alpha(noMaterial), -1);
    EXPECT_EQ(b.Alpha(underBare), 0.5f);

    b.Ask(root, monster, 0.25f);  // a present override is overwritten
    b.Frames(1);
    EXPECT_EQ(b.Alpha(root), 0.25f);
}

TEST(EntitySetAlphaSystemTest, OnlyTheHerosSideIsFadedAndAnAlphaOutsideZeroOneIsOpaque) {
    platform::engine::LogCapture log;
    AlphaBattle b;
    const Entity monster = b.Creature();
    const Entity summon = b.Creature(app::ECreatureType::Servant);
    // The summons form a chain: grandSummon leads to summon and that to the hero, so the owner has
    // to be followed over more than one step.
    b.World().GetComponent<CreatureProperties>(summon).SummonParent = b.Hero;
    const Entity grandSummon = b.Creature(app::ECreatureType::Servant);
    b.World().GetComponent<CreatureProperties>(grandSummon).SummonParent = summon;
    const Entity monsterSummon = b.Creature(app::ECreatureType::Servant);
    b.World().GetComponent<CreatureProperties>(monsterSummon).SummonParent = monster;
    const Entity nonCreature = b.Thing();

    struct Case {
        Entity Caster;
        float Source;
        float Expected;
    };
    // For the hero's side the result is source times 0.4, so 0.5 gives 0.2. A source of 0 counts
    // as opaque and gives 1 * 0.4 = 0.4, the same as a source of 1. For other casters 0.5 stays
    // 0.5, and -2 and 1.5 both become 1. A null caster or one that is no creature is treated like
    // a monster.
    const Case cases[] = {
        {b.Hero, 0.5f, 0.2f},          {summon, 0.5f, 0.2f},   {grandSummon, 0.5f, 0.2f},
        {monster, 0.5f, 0.5f},         {monsterSummon, 0.5f, 0.5f}, {nonCreature, 0.5f, 0.5f},
        {Entity::Null(), 0.5f, 0.5f},  {b.Hero, 0, 0.4f},      {b.Hero, 1, 0.4f},
        {monster, -2, 1},              {monster, 1.5f, 1},
    };
    std::vector<Entity> targets;
    // Each case has its own target and they share one frame, so a result carried over from one
    // request to the next would show.
    for (const Case& c : cases) {
        targets.push_back(b.Thing());
        b.Ask(targets.back(), c.Caster, c.Source);
    }
    b.Frames(1);
    for (size_t i = 0; i < targets.size(); ++i)
        EXPECT_FLOAT_EQ(b.Alpha(targets[i]), cases[i].Expected) << "case " << i;
}

}  // namespace
