/*
 * Checks the small ini reader, first on text in memory and then on files. A result carries an
 * optional Value and an Error text, and the cases keep three outcomes apart: a value, an error,
 * and neither of the two when the section is absent.
 */
#include "app/EditorPreview/PreviewIni.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/EngineLog.h"

namespace app {
namespace {

// Once the section is found, the key is searched to the end of the text. A missing key gives an
// empty value, a key line without "=" gives an error, and "a=b" is cut at the second "=" to "a".
TEST(PreviewIniTest, FindsTheKeyFromTheSectionOn) {
    struct Case {
        const char* Text;
        std::optional<std::string> Value;
        bool Error;
    };
    const Case cases[] = {
        {"[preview]\nserverip=10.0.0.5\r\n", "10.0.0.5", false},
        {"[main]\nserverip=1.1.1.1\n[preview]\r\nserverip=2.2.2.2", "2.2.2.2", false},
        {"[preview]\nother=1\n[later]\nserverip=1.2.3.4\n", "1.2.3.4", false},  // later sections count too
        {"[preview]\nother=1\n", "", false},
        {"[preview]\nserverip=a=b\n", "a", false},
        {"[preview]\nserverip\n", std::nullopt, true},
        {"[other]\nserverip=1.1.1.1\n", std::nullopt, false},
        {"", std::nullopt, false},
    };
    for (const Case& c : cases) {
        platform::engine::LogCapture capture;
        const IniResult result = PreviewIni::ReadIniText(c.Text, "preview", "serverip");
        EXPECT_EQ(result.Value, c.Value) << c.Text;
        EXPECT_EQ(!result.Error.empty(), c.Error) << c.Text;
        // A missing section shows up only in the log. The capture is created anew for each case,
        // so the message cannot come from an earlier one.
        if (!c.Value && !c.Error) {
            EXPECT_TRUE(capture.Contains(platform::engine::LogLevel::Error, "section not found")) << c.Text;
        }
    }
}

// The wanted key stands in the first 27 bytes of the big file, so getting no value shows that the
// size alone causes the refusal.
TEST(PreviewIniTest, MissingOrOversizedFilesAreErrors) {
    EXPECT_FALSE(PreviewIni::ReadIni("/nonexistent/settings.ini", "preview", "serverip").Error.empty());
    const std::filesystem::path big = std::filesystem::temp_directory_path() / "preview_ini_big.ini";
    {
        // The inner scope closes the stream, so all bytes are on disk before the file is read.
        std::ofstream out(big, std::ios::binary);
        out << "[preview]\nserverip=1.2.3.4\n" << std::string(PreviewIni::kMaxFileBytes, '#');
    }
    const IniResult result = PreviewIni::ReadIni(big.string(), "preview", "serverip");
    EXPECT_FALSE(result.Error.empty());
    EXPECT_FALSE(result.Value.has_value());
    std::filesystem::remove(big);
}

}  // namespace
}  // namespace app
