#include "app/Resource/TableTextSource.h"

#include "app/Debug/Dbg.h"
#include "app/Game/XPlatform.h"
#include "app/Resource/XPath.h"
#include "app/Resource/XResource.h"
#include "platform/engine/AppFolders.h"

namespace app {

namespace {
// A table name comes from other tables' cells (a mission's spawn and map table names), so a
// path is confined to the content root.
bool IsConfinedRelativePath(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos)
        return false;
    const std::filesystem::path p(path);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}
}  // namespace

void SetTableContentRoot(std::filesystem::path root) {
    platform::engine::AppFolders::SetContentRoot(std::filesystem::absolute(root).lexically_normal().generic_string());
    XPlatform::isWindowsDebug = true;
    XPath::ReloadRoots();
}

std::filesystem::path TableContentRoot() { return XPath::RootPath(); }

std::string LoadTableText(std::string_view path) {
    if (!IsConfinedRelativePath(path)) {
        Dbg::LogError(std::string("content path refused: ") + std::string(path));
        return {};
    }
    return XResource::LoadTableText(path);
}

}  // namespace app
