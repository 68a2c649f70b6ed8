// The test programs' main: GoogleTest's own, with a folder of this process's own around it.
//
// Tests keep their scratch files below the temporary folder under names of their choosing, and the
// program keeps its per-user data in the one folder of the user who runs it. Two checkouts running
// their suites at once, or two runs of one test, would then overwrite and read each other's files.
// So before any test runs, each test process makes a fresh folder and points into it the
// temporary folder (TMPDIR, which std::filesystem::temp_directory_path() and ::testing::TempDir()
// read, and TEST_TMPDIR, which the latter reads first) and the per-user data folder (XDG_DATA_HOME,
// see AppFolders). The programs the tests start inherit them. The folder is removed when every test
// passed; after a failure it stays, for its files, and its path is printed.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Below the temporary folder the test run was given; empty when none can be made.
fs::path MakeOwnFolder() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "game-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a folder %s: %s\n", pattern.c_str(), std::strerror(errno));
        return {};
    }
    const fs::path folder = pattern;
    if (!fs::create_directory(folder / "tmp", ec) || !fs::create_directory(folder / "data", ec)) {
        std::fprintf(stderr, "cannot make the folders in %s: %s\n", folder.c_str(), ec.message().c_str());
        fs::remove_all(folder, ec);
        return {};
    }
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = MakeOwnFolder();
    if (folder.empty()) return 1;
    ::setenv("TMPDIR", (folder / "tmp").c_str(), 1);
    ::setenv("TEST_TMPDIR", (folder / "tmp").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);

    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();

    std::error_code ec;
    if (status == 0) {
        fs::remove_all(folder, ec);
    } else {
        std::fprintf(stderr, "the tests' files are kept in %s\n", folder.c_str());
    }
    return status;
}
