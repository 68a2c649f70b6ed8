// The one place the programs turn their content options into folders, mode and caches.
#include "app/Resource/ContentSource.h"

#include <filesystem>

#include "app/Game/XPlatform.h"
#include "app/Resource/XPath.h"
#include "app/Resource/XResource.h"
#include "platform/engine/AppFolders.h"

namespace app {

bool ContentSource::Parse(int argc, char** argv, int& i, std::string& error) {
    const std::string_view arg = argv[i];
    if (arg != "--archive" && arg != "--content") return false;
    if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value";
        return true;
    }
    std::error_code ec;
    std::string value = std::filesystem::absolute(argv[++i], ec).lexically_normal().generic_string();
    if (ec) value = argv[i];
    (arg == "--archive" ? ArchiveFile : ContentDir) = std::move(value);
    if (arg == "--content") LooseAssets = true;
    return true;
}

void ContentSource::Apply() const {
    if (!ContentDir.empty()) {
        platform::engine::AppFolders::SetContentRoot(ContentDir);
        XPlatform::isWindowsDebug = true;
        XPath::ReloadRoots();
        return;
    }
    XPath::RootPath();  // the roots are fixed (and logged) here, before any read
    XResource::CacheTableZipFromFiles(ArchiveFile.empty() ? XPath::GetAbPath(XPath::TextZipName) : ArchiveFile);
}

}  // namespace app
