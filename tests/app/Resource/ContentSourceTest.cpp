// The programs' content options.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Game/XPlatform.h"
#include "app/Resource/ContentSource.h"
#include "app/Resource/XPath.h"
#include "app/Resource/XResource.h"
#include "platform/archive/ZipWriter.h"
#include "platform/engine/EngineLog.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The archive and the loose tree hold the same table with different contents, so the text that
// comes back tells which source Apply selected.
TEST(ContentSource, OptionsChooseArchiveOrLooseFiles) {
    platform::engine::LogCapture quiet;
    const fs::path dir = fs::temp_directory_path() / ("contentsource_" + std::to_string(::getpid()));
    fs::create_directories(dir / "tree" / "Tables");
    {
        std::ofstream(dir / "tree" / "Tables" / "A.tab") << "loose";
        // The entry name has an underscore where the loose file has a folder, yet both answer to
        // the request "Tables/A.tab".
        auto zip = platform::archive::WriteZip({{"Tables_A.tab", {'z', 'i', 'p'}}});
        std::ofstream out(dir / "other.zip", std::ios::binary);
        out.write(reinterpret_cast<const char*>(zip.Bytes.data()), static_cast<std::streamsize>(zip.Bytes.size()));
    }
    std::string archive = (dir / "other.zip").string(), tree = (dir / "tree").string();
    std::vector<char*> argv = {const_cast<char*>("tool"), const_cast<char*>("--archive"), archive.data(),
                               const_cast<char*>("--content")};
    ContentSource source;
    std::string error;
    int i = 1;
    EXPECT_TRUE(source.Parse(static_cast<int>(argv.size()), argv.data(), i, error));
    // Parse leaves i on the value it consumed, here 1 to 2, so a caller's loop increment lands on
    // the next option.
    EXPECT_EQ(i, 2);
    EXPECT_EQ(source.ArchiveFile, archive);
    i = 3;
    EXPECT_TRUE(source.Parse(static_cast<int>(argv.size()), argv.data(), i, error));
    // An option without its value still counts as recognised: Parse returns true and reports
    // through error. False means the argument is no content option, like "tool" at index 0.
    EXPECT_EQ(error, "--content needs a value");
    i = 0;
    EXPECT_FALSE(source.Parse(static_cast<int>(argv.size()), argv.data(), i, error));

    XResource::ZipTextCache.clear();
    source.Apply();
    EXPECT_EQ(XResource::LoadTableText("Tables/A.tab"), "zip");

    ContentSource loose;
    loose.ContentDir = tree;
    loose.Apply();
    EXPECT_TRUE(XPlatform::isWindowsDebug);
    EXPECT_EQ(XPath::RootPath(), tree + "/");
    EXPECT_EQ(XResource::LoadTableText("Tables/A.tab"), "loose");
    // These settings are static and outlive the test, so they are reset before the tree is
    // deleted.
    XPlatform::isWindowsDebug = false;
    XResource::ZipTextCache.clear();
    XResource::ZipTextCachePkg.clear();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace app
