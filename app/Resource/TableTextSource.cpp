#include "app/Resource/TableTextSource.h"

#include <fstream>
#include <iterator>
#include <mutex>

#include "app/Debug/Dbg.h"

namespace app {

namespace {
std::mutex rootMutex;
std::filesystem::path& RootPath() {
    static std::filesystem::path root = "content";
    return root;
}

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
    std::lock_guard lock(rootMutex);
    RootPath() = std::move(root);
}

std::filesystem::path TableContentRoot() {
    std::lock_guard lock(rootMutex);
    return RootPath();
}

std::string LoadTableText(std::string_view path) {
    if (!IsConfinedRelativePath(path)) {
        Dbg::LogError(std::string("content path refused: ") + std::string(path));
        return {};
    }
    std::ifstream in(TableContentRoot() / std::filesystem::path(path), std::ios::binary);
    if (!in) return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.erase(0, 3);
    return text;
}

}  // namespace app
