// A flip-book material carrier used as a view: it steps its frame by the engine's frame time and,
// when it is not looping, ends its object and the object's entity after its last frame.
#include <gtest/gtest.h>

#include <memory>

#include "app/Resource/MaterialDetail.h"
#include "battle/Hybrid/HybridAuthoring.h"
#include "platform/ecs/World.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"

namespace {

using platform::engine::Engine;
using platform::engine::SceneObject;

struct FlipBook {
    Engine E;
    platform::ecs::World World;
    std::shared_ptr<battle::HybridWorldLink> Link = std::make_shared<battle::HybridWorldLink>();
    std::shared_ptr<platform::engine::Material> Shared = std::make_shared<platform::engine::Material>("flash", "Sprite");
    SceneObject* Object = nullptr;
    platform::ecs::Entity Entity;

    // The clock gets a fixed step, so a number of engine frames is an exact stretch of time.
    FlipBook(int32_t maxFrame, int32_t frameRate, bool loop, double frameStep = 0.05) {
        Link->World = &World;
        E.Clock().SetFrameStep(frameStep);
        Shared->SetFloat("_Frame", 0);
        SceneObject& t = E.Templates().Create("Entities/AutoMaterial/Flash.prefab", "Flash");
        t.AddComponent<platform::engine::Renderer>(Shared);
        // The settings go on the template before it is instantiated, so the copy starts with them.
        auto& d = t.AddComponent<app::MaterialDetail>();
        d.maxFrame = maxFrame;
        d.frameRate = frameRate;
        d.isLoop = loop;
        Object = E.Instantiate(t);
        Entity = World.CreateEntity();
        // The link names the world that holds the entity; through it the end of the object can end
        // the entity too.
        Object->AddComponent<battle::HybridAuthoring>().AssignEntity(Entity, Link);
    }
    // Reads the material the renderer uses now, which for a stepping flip-book is a copy of its
    // own and not Shared.
    float Frame() const {
        return Object->GetComponent<platform::engine::Renderer>()->GetMaterial()->GetFloat("_Frame");
    }
    bool Alive() const { return !Object->IsDestroyed(); }
};

TEST(FlipBookViewTest, ANonLoopingFlipBookShowsEachFrameForOneStepThenTakesItsEntity) {
    FlipBook f(3, 10, false);  // a step is 0.1 s: two frames of 0.05 s
    // Each of the three frames is seen twice, 6 x 0.05 s = 0.3 s in all, and the object is still
    // alive at the last of them.
    const float want[] = {0, 0, 1, 1, 2, 2};
    for (float frame : want) {
        f.E.RunFrame();
        ASSERT_TRUE(f.Alive());
        EXPECT_EQ(f.Frame(), frame);
    }
    EXPECT_EQ(f.Shared->GetFloat("_Frame"), 0);  // the template's material is never written
    EXPECT_TRUE(f.World.Exists(f.Entity));
    f.E.RunFrame();
    f.E.RunFrame();
    EXPECT_FALSE(f.Alive());
    EXPECT_FALSE(f.World.Exists(f.Entity));
}

TEST(FlipBookViewTest, RateZeroNeverEndsAndOneFrameEndsAtTheFirstStep) {
    // With rate 0 the frame never steps, so even 100 engine frames, 5 s, leave it at frame 0 and
    // alive.
    FlipBook still(4, 0, false);
    for (int i = 0; i < 100; ++i) still.E.RunFrame();
    EXPECT_TRUE(still.Alive());
    EXPECT_EQ(still.Frame(), 0);

    // At 20 frames a second a step is one engine frame of 0.05 s, and with a single frame the
    // first step already passes the last one.
    FlipBook single(1, 20, false);
    single.E.RunFrame();
    single.E.RunFrame();
    EXPECT_FALSE(single.Alive());
    EXPECT_FALSE(single.World.Exists(single.Entity));
}

TEST(FlipBookViewTest, ALoopingFlipBookIsLeftToTheShader) {
    FlipBook loop(4, 30, true);
    // These 2.5 s are many times the 4/30 s of one run, so an end would have come by now.
    for (int i = 0; i < 50; ++i) loop.E.RunFrame();
    EXPECT_TRUE(loop.Alive());
    // The same material object, not an equal one: nothing is written from this side, so no copy is
    // made.
    EXPECT_EQ(loop.Object->GetComponent<platform::engine::Renderer>()->GetMaterial(), loop.Shared);
}

}  // namespace
