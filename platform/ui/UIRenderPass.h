// Draws the UI stage through the 2D renderer, after the battle, as one of the renderer's overlay
// passes: rectangles and sprites, value bars at their fill, and texts at their alignment. The
// stage's pixels are scaled to the renderer's frame.
#pragma once

#include <vector>

#include "platform/render/Renderer2D.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIStage.h"

namespace platform::ui {

class UIRenderPass {
public:
    // The stage and the packages must outlive every frame the pass draws.
    UIRenderPass(UIStage& stage, const UIPackages* packages) : Stage_(stage), Packages_(packages) {}

    void Draw(render::Renderer2D& renderer);

    // Adds a pass drawing the stage at the end of every frame of the renderer.
    static void Install(render::Renderer2D& renderer, UIStage& stage, const UIPackages* packages);

private:
    void DrawSprite(render::Renderer2D& renderer, const UIDrawItem& item, UIRectF rect, SDL_Color color);
    UIStage& Stage_;
    const UIPackages* Packages_;
    std::vector<UIDrawItem> Items_;
};

}  // namespace platform::ui
