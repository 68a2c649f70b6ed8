// The view controller on its own scene object, without a battle.
#include "battle/Hybrid/HybridController.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"

using namespace battle;
using platform::engine::Color;

namespace {

// A hit flash fades toward the resting tint by the fraction clamp(4 dt, 0, 1) of what is left:
// a long frame lands on the resting tint, and a channel above 1 is reached, not cut at 1.
TEST(HybridController, TheHitFlashFadesByTheClampedFraction) {
    struct Case {
        float Dt;
        Color Rest;
        Color Expected;
        float ExpectedOpacity;
    };
    const Case cases[] = {
        {0.02f, {0.2f, 0.4f, 0.6f, 1}, {0.936f, 0.952f, 0.968f, 1}, 0.92f},
        {0.3f, {0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 1}, -0.2f},
        {0.02f, {2, 0.5f, 0, 1}, {1.08f, 0.96f, 0.92f, 1}, 0.92f},
        {0.3f, {2, 0.5f, 0, 1}, {2, 0.5f, 0, 1}, -0.2f},
    };
    for (const Case& c : cases) {
        platform::engine::Engine engine;
        auto& view = engine.CreateObject("view").AddComponent<HybridController>();
        view.Init(HybridType::Monster, 0);
        view.SetColor(c.Rest, 0);
        view.OnHit();
        EXPECT_EQ(view.PrevOpacity(), 1);
        view.UpdateColor(c.Dt);
        const Color got = view.PrevColor();
        EXPECT_NEAR(got.r, c.Expected.r, 1e-6f) << c.Dt;
        EXPECT_NEAR(got.g, c.Expected.g, 1e-6f) << c.Dt;
        EXPECT_NEAR(got.b, c.Expected.b, 1e-6f) << c.Dt;
        EXPECT_NEAR(got.a, c.Expected.a, 1e-6f) << c.Dt;
        // The opacity steps by 4 dt unclamped and may end the frame below the resting one.
        EXPECT_NEAR(view.PrevOpacity(), c.ExpectedOpacity, 1e-6f) << c.Dt;
    }
}

// A monster view with a renderer and an animator of the four parameters the controller drives.
struct AnimatedView {
    platform::engine::Engine Engine;
    platform::engine::SceneObject& Object = Engine.CreateObject("view");
    platform::engine::Animator& Animator = Object.AddComponent<platform::engine::Animator>();
    HybridController* View = nullptr;
    AnimatedView() {
        auto material = std::make_shared<platform::engine::Material>("body", "Sprite");
        material->SetFloat("_Alpha", 1);
        Object.AddComponent<platform::engine::Renderer>(material);
        using T = platform::engine::AnimatorParameterType;
        Animator.AddParameter("InMove", T::Bool);
        Animator.AddParameter("Attack", T::Bool);
        Animator.AddParameter("AttackTrigger", T::Trigger);
        Animator.AddParameter("MoveSpeedFactor", T::Float);
        View = &Object.AddComponent<HybridController>();
        View->Init(HybridType::Monster, 0);
    }
    float Alpha() { return View->Materials().at(0)->GetFloat("_Alpha"); }
};

// Transparency is written only when it moves by more than a hundredth from the last value written.
TEST(HybridController, TransparencyIsWrittenOnlyPastAHundredth) {
    AnimatedView v;
    ASSERT_EQ(v.View->Materials().size(), 1u);
    const float steps[][2] = {{0.995f, 1}, {0.9f, 0.9f}, {0.895f, 0.9f}, {0.905f, 0.9f}, {0.889f, 0.889f}, {1, 1}};
    for (const auto& [alpha, written] : steps) {
        v.View->SetAlpha(alpha);
        EXPECT_FLOAT_EQ(v.Alpha(), written) << alpha;
        EXPECT_FLOAT_EQ(v.View->PrevAlpha(), written) << alpha;
    }
}

// The walk plays at the move speed over 2.5; no speed stops the walk and keeps the factor; an
// attack sets the flag and fires the trigger, its end only clears the flag.
TEST(HybridController, TheAnimatorFollowsTheMoveSpeedAndTheAttack) {
    AnimatedView v;
    v.View->UpdateAnimation(true, 5);
    EXPECT_FLOAT_EQ(v.Animator.GetFloat("MoveSpeedFactor"), 2);
    EXPECT_TRUE(v.Animator.GetBool("InMove"));
    v.View->UpdateAnimation(true, 0);
    EXPECT_FALSE(v.Animator.GetBool("InMove"));
    EXPECT_FLOAT_EQ(v.Animator.GetFloat("MoveSpeedFactor"), 2);
    v.View->UpdateAnimation(false, 2.5f);
    EXPECT_FALSE(v.Animator.GetBool("InMove"));
    EXPECT_FLOAT_EQ(v.Animator.GetFloat("MoveSpeedFactor"), 1);

    v.View->SetAttack(true);
    EXPECT_TRUE(v.Animator.GetBool("Attack"));
    EXPECT_TRUE(v.Animator.IsTriggerSet("AttackTrigger"));
    v.Animator.ResetTrigger("AttackTrigger");
    v.View->SetAttack(false);
    EXPECT_FALSE(v.Animator.GetBool("Attack"));
    EXPECT_FALSE(v.Animator.IsTriggerSet("AttackTrigger"));
}

// The hit flash and its fade reach every material of the view but the shadows', however many
// renderers the view has.
TEST(HybridController, AShadowKeepsItsLookUnderTheHitFlash) {
    for (const int renderers : {2, 40}) {
        platform::engine::Engine engine;
        auto& root = engine.CreateObject("view");
        for (int i = 0; i < renderers; ++i) {
            auto material = std::make_shared<platform::engine::Material>(i % 2 ? "slime_shadow" : "slime_body", "Sprite");
            material->SetFloat("_BlendOpacity", 0);
            material->SetColor("_BlendColor", {0, 0, 0, 0});
            engine.CreateObject("limb", &root.GetTransform()).AddComponent<platform::engine::Renderer>(material);
        }
        auto& view = root.AddComponent<HybridController>();
        view.Init(HybridType::Monster, 0);
        view.OnHit();
        view.UpdateColor(0.02f);
        const auto& copies = view.Materials();
        ASSERT_EQ(copies.size(), static_cast<size_t>(renderers));
        int tinted = 0;
        for (const auto& m : copies) {
            const bool shadow = m->Name == "slime_shadow";
            EXPECT_FLOAT_EQ(m->GetFloat("_BlendOpacity"), shadow ? 0.0f : 0.92f) << m->Name << " of " << renderers;
            EXPECT_FLOAT_EQ(m->GetColor("_BlendColor").r, shadow ? 0.0f : 1.0f) << m->Name << " of " << renderers;
            tinted += shadow ? 0 : 1;
        }
        EXPECT_EQ(tinted, renderers / 2);
    }
}

}  // namespace
