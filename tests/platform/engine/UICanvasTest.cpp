/*
 * Checks which rectangles a canvas reports for a point and in what order. The fixture builds an
 * engine with one canvas object, adds rectangles below it and returns the raycast result as a list
 * of objects, so each test is just a layout and some points.
 */
#include "platform/engine/UICanvas.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/UIGroup.h"
#include "platform/engine/UIRect.h"

namespace {

using platform::engine::Engine;
using platform::engine::SceneObject;

struct Overlay {
    // Declaration order matters: Root is created by E, and Canvas is added to Root, so neither may
    // move above what it uses.
    Engine E;
    SceneObject& Root = E.CreateObject("canvas");
    platform::engine::UICanvas& Canvas = Root.AddComponent<platform::engine::UICanvas>();
    // The position is relative to the parent, and without a parent the rectangle goes directly
    // below the canvas.
    SceneObject& Rect(const char* name, float x, float y, float w, float h, SceneObject* parent = nullptr) {
        SceneObject& o = E.CreateObject(name, &(parent ? parent : &Root)->GetTransform());
        o.GetTransform().SetLocalPosition({x, y, 0});
        o.AddComponent<platform::engine::UIRect>().Size = {w, h};
        return o;
    }
    std::vector<SceneObject*> Hits(float x, float y) {
        std::vector<SceneObject*> hits;
        Canvas.Raycast({x, y}, hits);
        return hits;
    }
};

TEST(UICanvasTest, HitsAreTopmostFirstAndEdgesCount) {
    Overlay o;
    SceneObject& back = o.Rect("back", 100, 100, 200, 200);
    SceneObject& child = o.Rect("child", 0, 0, 20, 20, &back);
    SceneObject& front = o.Rect("front", 150, 100, 100, 100);
    // Rectangles are centred on their position, so "front" covers x from 100 to 200 and this point
    // lies on its left edge. Later siblings lie above earlier ones, and a child above its parent.
    EXPECT_EQ(o.Hits(100, 100), (std::vector<SceneObject*>{&front, &child, &back}));
    EXPECT_EQ(o.Hits(200, 150), (std::vector<SceneObject*>{&front, &back}));
    EXPECT_EQ(o.Hits(200, 200), (std::vector<SceneObject*>{&back}));
    EXPECT_TRUE(o.Hits(201, 100).empty());
}

TEST(UICanvasTest, InactiveNonTargetAndNonBlockingRectanglesAreNotHit) {
    Overlay o;
    SceneObject& off = o.Rect("off", 0, 0, 10, 10);
    SceneObject& noTarget = o.Rect("noTarget", 0, 0, 10, 10);
    SceneObject& group = o.Rect("group", 0, 0, 10, 10);
    o.Rect("inGroup", 0, 0, 10, 10, &group);
    SceneObject& on = o.Rect("on", 0, 0, 10, 10);
    off.SetActive(false);
    noTarget.GetComponent<platform::engine::UIRect>()->RaycastTarget = false;
    // Also takes out "inGroup" below it, which is why only "on" is left.
    group.AddComponent<platform::engine::UIGroup>().BlocksRaycasts = false;
    EXPECT_EQ(o.Hits(0, 0), (std::vector<SceneObject*>{&on}));
    o.Canvas.SetEnabled(false);
    EXPECT_TRUE(o.Hits(0, 0).empty());
}

TEST(UICanvasTest, AScaledRectangleIsHitInItsOwnUnits) {
    Overlay o;
    SceneObject& r = o.Rect("r", 50, 50, 10, 10);
    r.GetTransform().SetLocalScale({3, 3, 1});
    // Half the width is 5 units, scaled by 3 to 15, so the rectangle reaches from 35 to 65 on x.
    EXPECT_EQ(o.Hits(64, 50).size(), 1u);
    EXPECT_TRUE(o.Hits(66, 50).empty());
}

}  // namespace
