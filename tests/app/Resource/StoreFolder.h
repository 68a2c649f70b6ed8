// A fresh persistent data folder for one test: the roots point into it while the test runs, and
// it is deleted afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Resource/XPath.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/EngineLog.h"

namespace app::testing_support {

// The roots are process-wide, so one instance should be live at a time: a second one redirects the
// paths of the first.
class StoreFolder {
public:
    explicit StoreFolder(const std::string& prefix = "store") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and it
        // creates the folder under that unique name.
        Root = mkdtemp(pattern.data());
        platform::engine::AppFolders::SetPersistentDataPath(Root);
        platform::engine::AppFolders::SetContentRoot(Root + "/content");
        platform::engine::LogCapture quiet;
        // The reload comes after both folders are set, so that XPath works from the new ones.
        XPath::ReloadRoots();
    }
    ~StoreFolder() {
        // The error_code form keeps a failed deletion from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(Root, ec);
    }
    StoreFolder(const StoreFolder&) = delete;
    StoreFolder& operator=(const StoreFolder&) = delete;

    // The names in a folder, sorted.
    static std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        // A folder that cannot be opened gives an empty list, the same as an empty folder.
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            names.push_back(it->path().filename().string());
        }
        // Directory order is unspecified; sorting lets tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<uint8_t> FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // The empty braces make the end-of-stream iterator.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static void PutFile(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::string Root;
};

}  // namespace app::testing_support
