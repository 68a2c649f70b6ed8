// The flip-book of a material carrier (templates under "Entities/AutoMaterial/"). The battle's
// template baking reads maxFrame and isLoop for entity-drawn material effects. On a live object a
// non-looping flip-book steps "_Frame" on a private copy of its renderer's material by the engine's
// frame time (so also while the battle is paused) and destroys its object after the last frame; a
// looping one is left to the shader.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/Component.h"

namespace platform::engine {
class Material;
class TemplateRegistry;
}

namespace app {

class MaterialDetail : public platform::engine::Component {
public:
    MaterialDetail() = default;
    // A copy starts from the first frame with no material copy of its own.
    MaterialDetail(const MaterialDetail& other)
        : Component(other), maxFrame(other.maxFrame), isLoop(other.isLoop), hybridRenderer(other.hybridRenderer),
          frameRate(other.frameRate) {}

    int32_t maxFrame = 0;       // frames of the flip-book
    bool isLoop = false;        // the shader loops by itself
    bool hybridRenderer = false;
    int32_t frameRate = 0;      // frames per second

    float PassTime() const { return _passTime; }
    int32_t CurFrame() const { return _curFrame; }

    // Lets template descriptions name {"type": "MaterialDetail", "maxFrame": n, "isLoop": b, ...}.
    static void RegisterTemplateReader(platform::engine::TemplateRegistry& registry);

protected:
    void OnCreate() override;
    void Update() override;
    void OnDestroy() override;

private:
    float _passTime = 0;
    int32_t _curFrame = 0;
    std::shared_ptr<platform::engine::Material> _material;
};

}  // namespace app
