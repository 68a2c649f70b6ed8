// What the developer channel asks of the preview scene: start a test fight, show a template by
// content path, clear what is shown. The game supplies the scene's own implementation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct TestGunSkillRequest {
    int32_t GunId = 0;
    std::vector<int32_t> SkillIds;
    int32_t Quantity = 0;
    float Speed = 0;
    float HpFactor = 0;
    float MonsterStopDist = 0;
    int32_t MonsterSkillId = 0;
    int32_t CharacterId = 0;
    int32_t ServantId = 0;
    int32_t MonsterId = 0;
};

class IResourcePreview {
public:
    virtual ~IResourcePreview() = default;
    virtual void TestGunSkill(const TestGunSkillRequest& request) = 0;
    // The error text when the path cannot be shown.
    virtual std::optional<std::string> ShowByPath(std::string_view contentPath) = 0;
    virtual void ClearShown() = 0;
};

// Stands in while the program has no preview scene: every request is logged and answered with
// an error, so a developer tool sees why nothing appears.
class AbsentResourcePreview final : public IResourcePreview {
public:
    void TestGunSkill(const TestGunSkillRequest& request) override;
    std::optional<std::string> ShowByPath(std::string_view contentPath) override;
    void ClearShown() override;
};

}  // namespace app
