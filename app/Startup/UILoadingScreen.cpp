// Laid out from an empty rectangle that then takes the stage's size, so every part is placed by
// its anchors alone and follows the window when it is resized.
#include "app/Startup/UILoadingScreen.h"

#include "app/Game/UILayer.h"
#include "platform/ui/UIStage.h"

namespace app {
namespace {

using platform::ui::HAnchor;
using platform::ui::UIKind;
using platform::ui::UIObject;
using platform::ui::UIObjectPtr;
using platform::ui::VAnchor;

// The image spans y -140 to 60 around the middle (-200 / 2 - 40 = -140), so its centre lies 40
// above it.
constexpr float kImageWidth = 360, kImageHeight = 200, kImageRaise = 40;
constexpr float kSideMargin = 120, kBarFromBottom = 72, kBarHeight = 18;
// Measured up from the bottom edge, the tip covers 116 to 84 and the bar 72 to 54, which leaves a
// gap of 12 between them.
constexpr float kTipFromBottom = 116, kTipHeight = 32, kTipSize = 24;

// The parent still has zero size when a part joins it, so position and size act as offsets from
// the anchored edges or centre.
UIObjectPtr Part(UIObject& parent, UIKind kind, const char* name, platform::ui::float2 position,
                 platform::ui::float2 size, HAnchor x, VAnchor y) {
    auto part = std::make_shared<UIObject>(kind, name);
    part->SetPosition(position);
    part->SetSize(size);
    part->AnchorX = x;
    part->AnchorY = y;
    parent.AddChild(part);
    return part;
}

}  // namespace

UILoadingScreen::UILoadingScreen(platform::engine::Engine& engine) {
    UILayer::EnsureDriver(engine);
    Root_ = std::make_shared<UIObject>(UIKind::Group, "Loading");
    Root_->AnchorX = HAnchor::Stretch;
    Root_->AnchorY = VAnchor::Stretch;
    Background_ = Part(*Root_, UIKind::Image, "ProgressBg", {0, 0}, {0, 0}, HAnchor::Stretch, VAnchor::Stretch);
    Background_->color = BackgroundColor;
    Image_ = Part(*Root_, UIKind::Image, "ProgressImg", {-kImageWidth / 2, -kImageHeight / 2 - kImageRaise},
                  {kImageWidth, kImageHeight}, HAnchor::Center, VAnchor::Middle);
    Image_->color = ImageColor;
    // The negative width is the sum of both margins: once the root is 1280 wide, the bar starts at
    // 120 and is 1280 - 240 = 1040 wide.
    Slider_ = Part(*Root_, UIKind::ProgressBar, "Slider", {kSideMargin, -kBarFromBottom},
                   {-2 * kSideMargin, kBarHeight}, HAnchor::Stretch, VAnchor::Bottom);
    Slider_->color = {0.22f, 0.24f, 0.30f, 1};
    Slider_->BarColor = {0.35f, 0.82f, 0.45f, 1};
    Slider_->Min = 0;
    Slider_->Max = 1;
    Tip_ = Part(*Root_, UIKind::Text, "Text", {kSideMargin, -kTipFromBottom}, {-2 * kSideMargin, kTipHeight},
                HAnchor::Stretch, VAnchor::Bottom);
    Tip_->FontSize = kTipSize;
    Tip_->Align = platform::ui::TextAlign::Center;
    // The size comes after all the parts are in place, because growing from the empty rectangle is
    // what turns their offsets into a layout. Sized earlier, the root would take -240 as a real
    // width.
    Root_->SetSize(UILayer::Stage.Size());
    UILayer::Stage.AddChild(Root_);
}

UILoadingScreen::~UILoadingScreen() {
    // The parts leave the stage together with the root. A root that has already been detached has
    // no parent and needs no removal.
    if (Root_->Parent() != nullptr) Root_->Parent()->RemoveChild(Root_.get());
}

void UILoadingScreen::SetProgress(float value) { Slider_->Value = value; }

void UILoadingScreen::SetTip(const std::string& text) { Tip_->Text = text; }

void UILoadingScreen::FadeOut(float seconds) {
    for (const UIObjectPtr& image : {Image_, Background_}) {
        // The target is the image's present colour with only alpha changed, so the hue stays the
        // same during the fade. The bar and the tip are not faded.
        platform::ui::Color to = image->color;
        to.a = FadedAlpha;
        platform::ui::TweenColor(UILayer::Stage.Tweens(), image, to, seconds, platform::ui::Ease::CircInOut);
    }
}

}  // namespace app
