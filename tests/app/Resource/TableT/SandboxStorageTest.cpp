/*
 * Checks byte storage under one root folder, where names are relative paths and missing folders
 * are made on writing. Writing a null value removes the file. A missing file is an ordinary empty
 * answer, while a file that cannot be read or a name that leads out of the root is logged as an
 * error. The tests look at the folder itself as well as at the return values, so leftovers on disk
 * are noticed too.
 */
#include "app/Resource/TableT/SandboxStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../StoreFolder.h"
#include "app/Resource/LocalStorage.h"
#include "platform/engine/EngineLog.h"

namespace app {
namespace {

using platform::engine::LogCapture;
using platform::engine::LogLevel;
using testing_support::StoreFolder;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

class SandboxStorageTest : public testing::Test {
protected:
    // Must stay ahead of store, which is built from its Root.
    StoreFolder folder{"sandbox"};
    SandboxStorage store{folder.Root};
};

TEST_F(SandboxStorageTest, WritesCreateFoldersAndReplaceFiles) {
    LogCapture cap;
    const Bytes bytes{1, 2, 3};
    ASSERT_TRUE(store.Write("bundles/x", bytes));
    EXPECT_EQ(store.FullPath("bundles/x"), folder.Root + "/bundles/x");
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "write:" + folder.Root + "/bundles/x"));
    EXPECT_EQ(store.Read("bundles/x"), bytes);
    ASSERT_TRUE(store.Write("bundles/x", Bytes{9}));
    EXPECT_EQ(store.Read("bundles/x"), (Bytes{9}));
    // After replacing the file the folder lists just "x", so no temporary file remains from either
    // write.
    EXPECT_EQ(StoreFolder::Names(folder.Root + "/bundles"), (std::vector<std::string>{"x"}));
    EXPECT_TRUE(store.Contains("bundles/x"));

    // Null means removal here, unlike an empty byte vector, and it is logged as "remove:" and not
    // "write:".
    ASSERT_TRUE(store.Write("bundles/x", nullptr));
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "remove:" + folder.Root + "/bundles/x"));
    EXPECT_FALSE(store.Contains("bundles/x"));
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

TEST_F(SandboxStorageTest, MissingFilesAreSilentUnreadableOnesLogged) {
    LogCapture cap;
    EXPECT_EQ(store.Read("none"), std::nullopt);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    // A folder in the place of a file is an easy way to get a path that exists but cannot be read
    // as bytes.
    fs::create_directory(folder.Root + "/dir");
    EXPECT_EQ(store.Read("dir"), std::nullopt);
    ASSERT_EQ(cap.Count(LogLevel::Error), 1u);
    // Searching backwards from position 0 can match just at the start, so this is a prefix test;
    // the rest of the message is left open.
    EXPECT_EQ(cap.Texts(LogLevel::Error)[0].rfind("SandboxStorage Read Error:", 0), 0u);
    EXPECT_FALSE(store.Remove("dir"));
    EXPECT_TRUE(fs::is_directory(folder.Root + "/dir"));
}

TEST_F(SandboxStorageTest, NamesThatLeaveTheFolderAreRefused) {
    for (const std::string name : {"../x", "/tmp/x", "a/./b", "a\\b", ""}) {
        SCOPED_TRACE(name);
        LogCapture cap;
        EXPECT_FALSE(store.Write(name, Bytes{1}));
        EXPECT_FALSE(store.Write(name, nullptr));
        EXPECT_EQ(store.Read(name), std::nullopt);
        EXPECT_FALSE(store.Contains(name));
        EXPECT_FALSE(store.Remove(name));
        // Five calls, one error each: even Contains and the removing form of Write report a bad
        // name.
        EXPECT_EQ(cap.Count(LogLevel::Error), 5u);
    }
    EXPECT_TRUE(StoreFolder::Names(folder.Root).empty());
}

TEST_F(SandboxStorageTest, ClearEmptiesThePersistentFolder) {
    ASSERT_TRUE(store.Write("Tables/a.tab", Bytes{1}));
    ASSERT_TRUE(LocalStorage::Write("k", "v"));
    store.Clear();
    EXPECT_TRUE(StoreFolder::Names(folder.Root).empty());
    // Clear takes out the contents but keeps the root folder itself.
    EXPECT_TRUE(fs::is_directory(folder.Root));
}

}  // namespace
}  // namespace app
