/*
 * Checks how a renderer's own copy of a shared material lives on when its pooled object is reused.
 * MakeMaterialOwn gives the renderer a private copy; in the next life the same storage is refilled
 * from the shared material, unless someone outside still holds it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace platform::engine;

// A pooled view with one renderer whose material has names too long to live inside a string
// and properties of both kinds, so that any copy of it made afresh allocates.
struct PooledView {
    Engine E;
    std::shared_ptr<Material> Shared = std::make_shared<Material>("Monster/Slime-body-material", "Sprite-blend");
    SceneObject* Template = nullptr;

    PooledView() {
        Shared->Texture = "Art/Monster/Slime-with-a-long-name.png";
        Shared->SetFloat("_Alpha", 1);
        Shared->SetFloat("_BlendOpacity-of-the-hit-flash", 0);
        Shared->SetColor("_BlendColor-of-the-hit-flash", {1, 1, 1, 1});
        SceneObject& root = E.Templates().Create("Monster/Slime.prefab", "Slime");
        root.AddComponent<Renderer>(Shared);
        Template = &root;
    }
    // Take and Finish bracket one life. Finish runs a frame so that the object is back in the pool
    // before the next Take.
    Renderer& Take() {
        SceneObject* v = E.InstantiatePooled(*Template);
        return *v->GetComponent<Renderer>();
    }
    void Finish(Renderer& r) {
        E.Destroy(&r.Object());
        E.RunFrame();
    }
};

TEST(Renderer, AReusedRendererFillsTheCopyOfItsEarlierLifeWithoutAllocating) {
    PooledView v;
    Renderer& first = v.Take();
    // A raw pointer on purpose: a shared_ptr kept here would be a second holder and would prevent
    // the reuse being tested.
    Material* own = first.MakeMaterialOwn().get();  // held by the renderer alone
    EXPECT_NE(own, v.Shared.get());
    EXPECT_EQ(*own, *v.Shared);
    own->SetFloat("_Alpha", 0.25f);
    own->SetColor("_BlendColor-of-the-hit-flash", {1, 0, 0, 1});
    EXPECT_EQ(v.Shared->GetFloat("_Alpha"), 1.0f);
    v.Finish(first);

    Renderer& again = v.Take();
    ASSERT_EQ(&again, &first);  // the same renderer, reused
    EXPECT_EQ(again.GetMaterial(), v.Shared);
    // Read after Take, so only the refill is measured.
    const uint64_t before = test_support::AllocationCount();
    const std::shared_ptr<Material>& refilled = again.MakeMaterialOwn();
    EXPECT_EQ(test_support::AllocationCount() - before, 0u);
    EXPECT_EQ(refilled.get(), own);
    EXPECT_EQ(*refilled, *v.Shared);
    EXPECT_EQ(refilled->GetFloat("_Alpha"), 1.0f);
}

TEST(Renderer, AKeptCopyThatSomeoneStillHoldsIsLeftAlone) {
    PooledView v;
    Renderer& first = v.Take();
    // Copying the shared_ptr makes the test a second holder across both lives, so refilling that
    // material would change its _Alpha from 0.5 back to 1 under the holder.
    std::shared_ptr<Material> held = first.MakeMaterialOwn();
    held->SetFloat("_Alpha", 0.5f);
    v.Finish(first);

    Renderer& again = v.Take();
    ASSERT_EQ(&again, &first);
    const std::shared_ptr<Material>& fresh = again.MakeMaterialOwn();
    EXPECT_NE(fresh, held);
    EXPECT_NE(fresh, v.Shared);
    EXPECT_EQ(*fresh, *v.Shared);
    EXPECT_EQ(held->GetFloat("_Alpha"), 0.5f);
}

}  // namespace
