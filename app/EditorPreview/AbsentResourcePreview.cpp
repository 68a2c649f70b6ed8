/*
 * Takes the preview calls when there is no scene: a test fight only writes a warning with the gun
 * and the number of skills, a path is answered with an error text, and clearing does nothing.
 */
#include "app/EditorPreview/IResourcePreview.h"

#include "platform/engine/EngineLog.h"

namespace app {

void AbsentResourcePreview::TestGunSkill(const TestGunSkillRequest& request) {
    platform::engine::EngineLog::Warning("test fight with gun " + std::to_string(request.GunId) + " and " +
                                         std::to_string(request.SkillIds.size()) +
                                         " skills: the resource preview is not built yet");
}

std::optional<std::string> AbsentResourcePreview::ShowByPath(std::string_view contentPath) {
    return "cannot show " + std::string(contentPath) + ": the resource preview is not built yet";
}

void AbsentResourcePreview::ClearShown() {}

}  // namespace app
