// What the start-up chain shows while it works: the loading bar, the tip label and the fade of
// the loading images. The game shows them on the UI stage (UILoadingScreen); the recording screen
// keeps the values for tests that read them back.
#pragma once

#include <string>
#include <vector>

namespace app {

class ILoadingScreen {
public:
    virtual ~ILoadingScreen() = default;
    // The bar's value; the bar's own range (0 to 1) bounds what is shown.
    virtual void SetProgress(float value) = 0;
    virtual void SetTip(const std::string& text) = 0;
    // Fades the loading image and its background to alpha 0.1 over `seconds` (circular ease in
    // and out); the images stay at 0.1.
    virtual void FadeOut(float seconds) = 0;
};

class RecordingLoadingScreen : public ILoadingScreen {
public:
    void SetProgress(float value) override { Progress.push_back(value); }
    void SetTip(const std::string& text) override { Tips.push_back(text); }
    void FadeOut(float seconds) override { Fades.push_back(seconds); }

    std::vector<float> Progress;
    std::vector<std::string> Tips;
    std::vector<float> Fades;
};

}  // namespace app
