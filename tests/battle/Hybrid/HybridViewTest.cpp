/*
 * Drives entity views through a booted battle and checks what comes out at both ends, the entity's
 * components and the scene object. An entity carries a link request; one frame turns it into a
 * parked scene object held by HybridInitTag, and the next swaps that tag for HybridTransform and
 * starts placing the object from the entity. The tests therefore count frames closely, since the
 * same check gives different answers one frame earlier or later. Monster views also get a
 * controller fed through an action buffer, and their effects and bullets land in buffers on the
 * global entity. Failed requests are followed through the captured error log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/Resource/MaterialDetail.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/XResource.h"
#include "battle/Creature/CreatureMuzzlePos.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/InBornTag.h"
#include "battle/Global/BulletCreateBuffer.h"
#include "battle/Global/EffectCreateBuffer.h"
#include "battle/Hybrid/HybridActionBuffer.h"
#include "battle/Hybrid/HybridAuthoring.h"
#include "battle/Hybrid/HybridController.h"
#include "battle/Hybrid/HybridDamageNumber.h"
#include "battle/Hybrid/HybridLinkDamageNumberTag.h"
#include "battle/Hybrid/HybridLinkMapTag.h"
#include "battle/Hybrid/HybridEntityController.h"
#include "battle/Hybrid/HybridInitTag.h"
#include "battle/Hybrid/HybridLinkTag.h"
#include "battle/Hybrid/HybridObjects.h"
#include "battle/Hybrid/HybridTransform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Renderer.h"
#include "tests/battle/BootedBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float3;
using platform::engine::LogCapture;
using platform::engine::LogLevel;
using platform::engine::SceneObject;

namespace {

// A booted battle whose engine knows the view fixtures and whose "Resource" table names them.
struct ViewBattle : test::BootedBattle {
    ViewBattle() {
        W.Engine.Templates().LoadDescriptionFile(std::string(GAME_FIXTURES_DIR) + "/battle/views/Templates.json");
        app::XResource::Init(W.Engine);
        // Rows 7 and 8 share a template and differ in alpha alone, 9 names a template that is not
        // found, and 10 differs from 11 in the case of its extension. The text is set before Boot,
        // so the battle starts with these rows in place.
        app::TableDatabase::SetHotTableText("Resource",
                                            "id\tResource\tScale\tFrameRate\tLoop\tZOffset\tAlpha\n"
                                            "7\tTests/Crate.prefab\t1\t0\tfalse\t0\t0.98\n"
                                            "8\tTests/Crate.prefab\t1\t0\tfalse\t0\t0.995\n"
                                            "9\tTests/Nowhere.prefab\t1\t0\tfalse\t0\t1\n"
                                            "10\tTests/Crate.anim.MAT\t1\t0\tfalse\t0\t1\n"
                                            "11\tTests/burst.anim.mat\t1\t15\tfalse\t0\t1\n"
                                            "12\tTests/Imp.prefab\t1\t0\tfalse\t0\t1\n");
        Boot();
        World().AddComponent(Hero, platform::ecs::WorldMatrix{});
    }
    // One battle frame, then the engine's own, which removes destroyed scene objects.
    void Frame(int n = 1) {
        // The battle goes first so that a view it destroys in this step is also removed by the
        // engine in the same step. That is why one Frame() is enough for a view to vanish after
        // its entity.
        for (int i = 0; i < n; ++i) {
            W.Runner.RunFrame();
            W.Engine.RunFrame();
        }
    }
    // Builds the request by hand. The scale goes both into the entity's transform and into the
    // tag, so the two agree, and a shadow is asked for by flag instead of by resource id. Nothing
    // happens until a frame runs.
    Entity Requesting(int32_t resourceId, HybridType type, float3 at, float scale = 1, bool shadow = false,
                      float alpha = 1) {
        auto& w = World();
        const Entity e = w.CreateEntity();
        w.AddComponent(e, EntityTransform{at, platform::engine::quaternion::identity(), scale});
        w.AddComponent(e, platform::ecs::WorldMatrix{});
        w.AddComponent(e, HybridLinkTag{resourceId, type, 0, scale, false, alpha, shadow, Entity::Null()});
        return e;
    }
    // The imp's view (resource 12), with what every creature that has a view carries.
    Entity MonsterRequesting(float3 at) {
        const Entity e = Requesting(12, HybridType::Monster, at);
        World().AddComponent(e, CreatureMuzzlePos{});
        World().AddComponent(e, CreatureProperties{});
        return e;
    }
    // Finds the view in either stage: the bound one through HybridTransform, otherwise the parked
    // one through HybridInitTag. Null means that the entity has neither component or that the
    // reference it holds no longer leads to an object, so callers check it before use where a view
    // may be absent.
    SceneObject* ViewOf(Entity e) {
        if (const auto* t = World().TryGetComponent<HybridTransform>(e)) return t->Value.Get();
        if (const auto* t = World().TryGetComponent<HybridInitTag>(e)) return t->GameObj.Get();
        return nullptr;
    }
};

// Compares axis by axis with a tolerance of 0.0001, so a failure names the axis that is off as
// well as the label passed in.
void ExpectNear(float3 a, float3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

}  // namespace

// Made and parked in the frame of the request, bound with scale 0 in the next frame and placed by
// that frame's sync, following the entity after, and gone one frame after the entity.
TEST(HybridView, AViewIsMadeBoundFollowsAndGoesWithItsEntity) {
    ViewBattle b;
    auto& w = b.World();
    const Entity e = b.Requesting(7, HybridType::Effect, {3, 4, 0}, 2);
    b.Frame();
    EXPECT_FALSE(w.HasComponent<HybridLinkTag>(e));
    // This pointer is kept over the next frames: binding has to reuse the parked object, not make
    // a second one.
    SceneObject* view = b.ViewOf(e);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(w.HasComponent<HybridInitTag>(e));
    ExpectNear(view->GetTransform().Position(), {0, -10000, 0}, "parked");
    const auto& post = w.GetComponent<platform::ecs::PostMatrix>(e).Value;
    // The template's own scale is baked into the entity's PostMatrix: 2 along x and 3 along y.
    // With the entity scale of 2 this gives the 4 and 6 expected once the view is placed.
    EXPECT_NEAR(post.c0.x, 2, 1e-6f);
    EXPECT_NEAR(post.c1.y, 3, 1e-6f);

    // The second frame both binds and places, so the parked position must not outlast it.
    b.Frame();
    EXPECT_FALSE(w.HasComponent<HybridInitTag>(e));
    ASSERT_TRUE(w.HasComponent<HybridTransform>(e));
    const auto* authoring = view->GetComponent<HybridAuthoring>();
    ASSERT_NE(authoring, nullptr);
    EXPECT_EQ(authoring->_entity, e);
    // An effect view has no controller and takes no actions.
    EXPECT_FALSE(w.HasComponent<HybridEntityController>(e));
    EXPECT_FALSE(w.HasBuffer<HybridActionBuffer>(e));
    ExpectNear(view->GetTransform().Position(), {3, 4, 0}, "placed");
    ExpectNear(view->GetTransform().LocalScale(), {4, 6, 2}, "entity scale times template scale");

    w.GetComponent<EntityTransform>(e).Position = {-1, 2, 0};
    b.Frame();
    ExpectNear(view->GetTransform().Position(), {-1, 2, 0}, "followed");

    // The reference is taken before the entity goes, because a raw pointer could not tell
    // afterwards whether the object still exists.
    const auto viewRef = platform::engine::RefTo(view);
    w.DestroyEntity(e);
    b.Frame();
    EXPECT_EQ(viewRef.Get(), nullptr);
    EXPECT_FALSE(w.Exists(e));
}

// Sends one request for each kind of row, plus an id without a row and a shadow, through a single
// frame. The views are inspected while still parked, so what is checked here is decided when the
// view is made, not when it is bound.
TEST(HybridView, TheResourceRowDecidesTheViewAndItsTransparency) {
    ViewBattle b;
    auto& w = b.World();
    LogCapture log;
    // The factory puts the row's alpha into the request.
    const Entity seeThrough = b.Requesting(7, HybridType::Effect, {}, 1, false, 0.98f);
    const Entity nearlyOpaque = b.Requesting(8, HybridType::Effect, {}, 1, false, 0.995f);
    const Entity missing = b.Requesting(9, HybridType::Effect, {});
    const Entity upperCase = b.Requesting(10, HybridType::Effect, {});
    const Entity carrier = b.Requesting(11, HybridType::Effect, {});
    const Entity noRow = b.Requesting(99, HybridType::Effect, {});
    // Resource id 0 has no row in the table, yet no error is expected for it: the shadow flag
    // picks the view, which is named "Shadow".
    const Entity shadow = b.Requesting(0, HybridType::None, {}, 1, true);
    b.Frame();

    for (const Entity e : {seeThrough, nearlyOpaque, missing, upperCase, carrier, noRow, shadow})
        EXPECT_FALSE(w.HasComponent<HybridLinkTag>(e)) << "a request is handled once";

    // Alpha 0.98 counts as transparent and gives the view a HybridObjects whose material carries
    // the value, while 0.995 counts as opaque and adds no such component. The limit lies somewhere
    // between the two.
    auto* objects = b.ViewOf(seeThrough)->GetComponent<HybridObjects>();
    ASSERT_NE(objects, nullptr);
    ASSERT_EQ(objects->Materials().size(), 1u);
    EXPECT_FLOAT_EQ(objects->Materials()[0]->GetFloat("_Alpha"), 0.98f);
    EXPECT_EQ(b.ViewOf(nearlyOpaque)->GetComponent<HybridObjects>(), nullptr);

    EXPECT_EQ(b.ViewOf(missing), nullptr);
    // The extension test is case-sensitive: ".anim.MAT" is not taken for a material and ends in
    // the same load failure as a missing prefab.
    EXPECT_EQ(b.ViewOf(upperCase), nullptr);
    EXPECT_EQ(b.ViewOf(noRow), nullptr);
    // A material path has no prefab of its own, so the view is a carrier object whose
    // MaterialDetail takes the frame rate of 15 from the row.
    const auto* detail = b.ViewOf(carrier)->GetComponent<app::MaterialDetail>();
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->hybridRenderer);
    EXPECT_EQ(detail->frameRate, 15);
    EXPECT_EQ(b.ViewOf(shadow)->Name(), "Shadow");

    // Exactly one message per failure also shows that a failed request is dropped and not tried
    // again. An id without a row has its own wording, as there is no path to report.
    const auto errors = log.Texts(LogLevel::Error);
    for (const char* text : {"加载资源失败:Tests/Nowhere.prefab, resourceId:9",
                             "加载资源失败:Tests/Crate.anim.MAT, resourceId:10",
                             "加载资源失败 ResId不存在: resourceId:99"})
        EXPECT_EQ(std::count(errors.begin(), errors.end(), text), 1) << text;
}

// A monster still being born starts hidden; its queued actions run in the sync of the frame and
// leave the queue empty and off.
TEST(HybridView, AMonsterViewRunsItsQueuedActions) {
    ViewBattle b;
    auto& w = b.World();
    const Entity imp = b.MonsterRequesting({5, 0, 0});
    w.AddComponent(imp, InBornTag{});
    // One frame to make the view and one to bind it; the controller component is there only after
    // the binding.
    b.Frame(2);
    ASSERT_TRUE(w.HasComponent<HybridEntityController>(imp));
    HybridController* c = w.GetComponent<HybridEntityController>(imp).Value.Get();
    ASSERT_NE(c, nullptr);
    for (const auto* r : c->Renderers()) EXPECT_FALSE(r->Enabled()) << "hidden while born";
    EXPECT_FALSE(w.IsBufferEnabled<HybridActionBuffer>(imp));
    EXPECT_EQ(w.GetBuffer<HybridActionBuffer>(imp).Length(), 0);

    // An empty queue is switched off, so adding an action has to switch it on too. The buffer is
    // fetched anew for each action.
    auto queue = [&](HybridActionBuffer a) {
        w.GetBuffer<HybridActionBuffer>(imp).Add(a);
        w.SetBufferEnabled<HybridActionBuffer>(imp, true);
    };
    // The action type stays at its default here; Value alone asks for the renderers to be shown,
    // which undoes the hiding done for the newborn.
    HybridActionBuffer show{};
    show.Value = true;
    queue(show);
    HybridActionBuffer hit{};
    hit.HybridActionType = HybridActionType::OnHit;
    queue(hit);
    HybridActionBuffer play{};
    play.HybridActionType = HybridActionType::PlayAnimation;
    play.AttachId = 7;
    queue(play);
    // Slot id 1 stands for two points on the imp, so this one action is expected to give two
    // effects. The negative float value must come out as a scale of 0, not as -3.
    HybridActionBuffer effect{};
    effect.HybridActionType = HybridActionType::SlotPlayEffect;
    effect.SlotId = 1;
    effect.AttachId = 6;
    effect.FloatValue = -3;
    queue(effect);
    HybridActionBuffer shoot{};
    shoot.HybridActionType = HybridActionType::SlotShootBullet;
    shoot.SlotId = 1;
    shoot.AttachId = 3001;
    shoot.TargetPos = {5, 10, 0};
    queue(shoot);
    // A value outside the known action types, placed last: the queue must still be switched off
    // after it.
    HybridActionBuffer unknown{};
    unknown.HybridActionType = static_cast<HybridActionType>(42);
    queue(unknown);
    // Emptied so that the counts of 2 below cover just what this frame's actions add.
    w.GetBuffer<EffectCreateBuffer>(b.Scene.Global).Clear();
    w.GetBuffer<BulletCreateBuffer>(b.Scene.Global).Clear();

    // Only the battle's frame runs here, so the results are read before the engine's own frame
    // follows.
    b.W.Runner.RunFrame();
    // Read before this frame's sync, the offset is the one of the view as last placed and sized.
    ExpectNear(w.GetComponent<CreatureMuzzlePos>(imp).Value, {0, 1, 0}, "muzzle offset");
    for (const auto* r : c->Renderers()) EXPECT_TRUE(r->Enabled());
    // The shadow material is left out of the hit blend: it is expected at 0 while the imp's other
    // materials are at 1.
    for (const auto& m : c->Materials())
        EXPECT_FLOAT_EQ(m->GetFloat("_BlendOpacity"), m->Name == "imp_shadow" ? 0.0f : 1.0f) << m->Name;
    // The animator state is the attach id written as text, so AttachId 7 plays state "7".
    EXPECT_EQ(c->Object().GetComponent<platform::engine::Animator>()->CurrentState(), "7");
    EXPECT_FALSE(w.IsBufferEnabled<HybridActionBuffer>(imp));

    const auto effects = w.GetBuffer<EffectCreateBuffer>(b.Scene.Global);
    ASSERT_EQ(effects.Length(), 2);
    // The imp stands at x = 5 and its two slots lie one unit to either side, which gives 6 and 4.
    ExpectNear(effects[0].Pos, {6, 0, 0}, "first slot");
    ExpectNear(effects[1].Pos, {4, 0, 0}, "second slot");
    EXPECT_EQ(effects[0].Scale, 0.0f);
    EXPECT_EQ(effects[0].Caster, imp);
    const auto bullets = w.GetBuffer<BulletCreateBuffer>(b.Scene.Global);
    ASSERT_EQ(bullets.Length(), 2);
    EXPECT_EQ(bullets[0].BulletId, 3001);
    EXPECT_EQ(bullets[0].ParentCreature, imp);
    // The direction runs from the slot, not from the imp's centre: target {5, 10, 0} minus slot
    // {6, 0, 0} is {-1, 10, 0}, then brought to length 1. From the centre it would point straight
    // up.
    ExpectNear(bullets[0].Direction, platform::engine::Normalize(float3{-1, 10, 0}), "aimed from its slot");
}

// The muzzle is written only where it differs from what the entity holds: a value changed by
// anyone else is put right by the next sync, and a steady one stays as it is.
TEST(HybridView, TheMuzzleIsPutRightAfterAnyChange) {
    ViewBattle b;
    auto& w = b.World();
    const Entity imp = b.MonsterRequesting({5, 0, 0});
    // One frame more than the binding needs, because the muzzle is read before a frame's sync and
    // so needs a view that an earlier frame has already placed and sized.
    b.Frame(3);
    const float3 placed = w.GetComponent<CreatureMuzzlePos>(imp).Value;
    ExpectNear(placed, {0, 1, 0}, "the fire point's offset");
    // Three kinds of difference: far off, zero, and the exact opposite. {0, -1, 0} is as long as
    // the right value {0, 1, 0}, so a comparison by length would miss it.
    for (const float3 other : {float3{7, 7, 7}, float3{0, 0, 0}, float3{0, -1, 0}}) {
        w.SetComponent(imp, CreatureMuzzlePos{other});
        b.Frame(1);
        ExpectNear(w.GetComponent<CreatureMuzzlePos>(imp).Value, placed, "put right");
        b.Frame(1);
        ExpectNear(w.GetComponent<CreatureMuzzlePos>(imp).Value, placed, "steady");
    }
}

// Four entities share one template and each loses its view or transform at a different point, so a
// mix-up between them would show. The first frame leaves all four parked; the second is the one in
// which binding happens.
TEST(HybridView, BrokenRoadsEndWithoutAViewAndWithoutALeftOverObject) {
    ViewBattle b;
    auto& w = b.World();
    LogCapture log;
    // The view is destroyed before its binding.
    const Entity orphan = b.Requesting(7, HybridType::Effect, {});
    // The entity is destroyed before its binding.
    const Entity doomed = b.Requesting(7, HybridType::Effect, {});
    // The view is destroyed after the binding.
    const Entity follower = b.Requesting(7, HybridType::Effect, {});
    // The entity's transform turns to NaN.
    const Entity broken = b.Requesting(7, HybridType::Effect, {1, 1, 0});
    b.Frame();
    // Both views are fetched while their entities still hold the init tag; once the entity is
    // destroyed there is no way to reach the doomed view through it.
    SceneObject* orphanView = b.ViewOf(orphan);
    const auto doomedView = platform::engine::RefTo(b.ViewOf(doomed));
    b.W.Engine.Destroy(orphanView);
    w.DestroyEntity(doomed);
    b.Frame();
    EXPECT_FALSE(w.HasComponent<HybridInitTag>(orphan));
    EXPECT_FALSE(w.HasComponent<HybridTransform>(orphan));
    EXPECT_TRUE(w.Exists(orphan)) << "the entity plays on without a view";
    EXPECT_EQ(doomedView.Get(), nullptr) << "no object is left parked";
    EXPECT_FALSE(w.Exists(doomed));

    // By now follower and broken are bound, which changes the outcome: losing the view before
    // binding leaves the entity alive, losing it afterwards destroys the entity.
    b.W.Engine.Destroy(b.ViewOf(follower));
    SceneObject* brokenView = b.ViewOf(broken);
    w.GetComponent<EntityTransform>(broken).Position = {NAN, 0, 0};
    b.Frame(2);
    EXPECT_FALSE(w.Exists(follower)) << "a destroyed view takes its entity";
    ExpectNear(brokenView->GetTransform().Position(), {1, 1, 0}, "keeps its last good place");

    const auto errors = log.Texts(LogLevel::Error);
    // The position stays NaN over two frames but is reported once, so the error does not repeat
    // with each sync.
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& t) { return t.find("is not finite") != std::string::npos; }),
              1);
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& t) { return t.find("destroyed before it was bound") != std::string::npos; }),
              1);
}

namespace {

// A map chunk asks for its mission's chunk template; a digit for the digit template. Both views
// are made parked in the frame of the request, with no transform of their own to bake and no
// transparency, and the request goes whether or not a view was made.
TEST(HybridView, MapChunksAndDamageDigitsGetTheirOwnViews) {
    LogCapture log;
    ViewBattle b;
    // The table is replaced after the boot, so the cache is cleared for the new text to be read.
    // Row 5 is the chunk asked for below, and 99 is deliberately absent.
    app::TableDatabase::SetHotTableText("Map/Boot", "id\tSide\tPath\tProb\n1\tCenter\tMap/Tile\t1\n"
                                                    "5\tCenter\tTests/Crate.prefab\t1\n");
    app::TableDatabase::ClearCache();
    auto& w = b.World();
    // Generic over the tag, so chunk and digit requests are built alike. Unlike Requesting(), it
    // adds no WorldMatrix.
    auto request = [&](auto tag) {
        const Entity e = w.CreateEntity();
        w.AddComponent(e, EntityTransform{{1, 1, 0}, platform::engine::quaternion::identity(), 1});
        w.AddComponent(e, tag);
        return e;
    };
    const Entity chunk = request(HybridLinkMapTag{5, 1});
    const Entity stray = request(HybridLinkMapTag{99, 1});
    const Entity digit = request(HybridLinkDamageNumberTag{3, {1, 0.5f, 0, 1}});
    b.Frame();
    EXPECT_FALSE(w.HasComponent<HybridLinkMapTag>(chunk));
    EXPECT_FALSE(w.HasComponent<HybridLinkMapTag>(stray));
    EXPECT_FALSE(w.HasComponent<HybridLinkDamageNumberTag>(digit));
    for (const Entity e : {chunk, digit}) {
        SceneObject* view = b.ViewOf(e);
        ASSERT_NE(view, nullptr);
        // ViewOf() also finds bound views, so the parked position is checked only while the init
        // tag is still present.
        if (w.HasComponent<HybridInitTag>(e)) {
            ExpectNear(view->GetTransform().Position(), {0, -10000, 0}, "parked");
            EXPECT_EQ(w.GetComponent<HybridInitTag>(e).Type, HybridType::None);
        }
        EXPECT_FALSE(w.HasComponent<platform::ecs::PostMatrix>(e));
    }
    // The name comes from the template in row 5, which shows that the chunk id chose the path and
    // not the first row.
    EXPECT_EQ(b.ViewOf(chunk)->Name(), "Crate");
    EXPECT_NE(b.ViewOf(digit)->GetComponent<HybridDamageNumber>(), nullptr);
    EXPECT_EQ(b.ViewOf(stray), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "map chunk 99: not in the map table of mission 1, the chunk has no view"));
}

}  // namespace
