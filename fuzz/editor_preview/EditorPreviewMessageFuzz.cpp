// Any received text, run as a developer-channel line, must be executed or dropped without a
// crash, a hang or an escape from the content tree; the test-fight record and the settings
// reader must accept any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/EditorPreview/PreviewIni.h"
#include "app/EditorPreview/TcpClient.h"
#include "app/EditorPreview/TestGunSkillData.h"
#include "platform/engine/EngineLog.h"

namespace {

class CheckingPreview final : public app::IResourcePreview {
public:
    void TestGunSkill(const app::TestGunSkillRequest& request) override {
        for (const int32_t id : request.SkillIds)
            if (id <= 0) __builtin_trap();
    }
    std::optional<std::string> ShowByPath(std::string_view path) override {
        if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
            path.size() > app::TcpClient::kMaxContentPath)
            __builtin_trap();
        for (size_t start = 0;;) {
            const size_t end = path.find('/', start);
            if (path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start) == "..")
                __builtin_trap();
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        return std::nullopt;
    }
    void ClearShown() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::engine::LogCapture capture;
    static CheckingPreview preview;
    static app::TcpClient client(preview, {}, "/nonexistent/Assets");
    client.AddLog(std::string(text.substr(0, app::TcpClient::kReceiveBytes)));
    client.Update();
    if (client.QueuedLines() != 0) __builtin_trap();
    (void)app::TestGunSkillData::Deserialize(text);
    (void)app::PreviewIni::ReadIniText(text, "preview", "serverip");
    return 0;
}
