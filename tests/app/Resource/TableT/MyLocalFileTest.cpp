/*
 * Checks a file store that works under one root folder and queues lines per file name until they
 * are written. AppendRecord only adds to the queue, and WriteRecords appends the queued lines to
 * the file and empties the queue. Whole-file reads and writes, removal and the refusal of names
 * outside the root are tested against real files in a fresh folder.
 */
#include "app/Resource/TableT/MyLocalFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../StoreFolder.h"
#include "platform/engine/EngineLog.h"

namespace app {
namespace {

using platform::engine::LogCapture;
using platform::engine::LogLevel;
using testing_support::StoreFolder;
using Bytes = std::vector<uint8_t>;

class MyLocalFileTest : public testing::Test {
protected:
    // Declared before file, because members are built in declaration order and file takes its root
    // from here.
    StoreFolder folder{"records"};
    MyLocalFile file{folder.Root};
    std::string Text(const std::string& name) {
        Bytes b = StoreFolder::FileBytes(folder.Root + "/" + name);
        return std::string(b.begin(), b.end());
    }
};

TEST_F(MyLocalFileTest, PendingLinesAreAppendedOnce) {
    file.AppendRecord("logs/a.txt", "one");
    file.AppendRecord("logs/a.txt", "二");
    LogCapture cap;
    ASSERT_TRUE(file.WriteRecords("logs/a.txt"));
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "writeRecords to:" + folder.Root + "/logs/a.txt"));
    EXPECT_EQ(Text("logs/a.txt"), "one\n二\n");
    EXPECT_EQ(file.PendingCount("logs/a.txt"), 0u);
    // With nothing pending the call still succeeds and adds nothing, so no line is written twice.
    ASSERT_TRUE(file.WriteRecords("logs/a.txt"));
    EXPECT_EQ(Text("logs/a.txt"), "one\n二\n");
    file.AppendRecord("logs/a.txt", "three");
    ASSERT_TRUE(file.WriteRecords("logs/a.txt"));
    EXPECT_EQ(file.ReadTextFile("logs/a.txt"), "one\n二\nthree\n");
    // The length is in bytes: "one" and its newline take 4, the three-byte character and its
    // newline 4, and "three" with its newline 6.
    EXPECT_EQ(file.GetFileLength("logs/a.txt"), 14);
}

TEST_F(MyLocalFileTest, WholeFiles) {
    EXPECT_EQ(file.ReadTextFile("none"), "");
    EXPECT_EQ(file.GetFileLength("none"), 0);
    ASSERT_TRUE(file.WriteFile("t.txt", "héllo"));
    EXPECT_EQ(Text("t.txt"), "héllo");
    ASSERT_TRUE(file.WriteFile("t.txt", "x"));
    EXPECT_EQ(Text("t.txt"), "x");
    StoreFolder::PutFile(folder.Root + "/bom.txt", {0xEF, 0xBB, 0xBF, 'o', 'k'});
    EXPECT_EQ(file.ReadTextFile("bom.txt"), "ok");
    // An exact listing also shows that writing leaves no extra files behind.
    EXPECT_EQ(StoreFolder::Names(folder.Root), (std::vector<std::string>{"bom.txt", "t.txt"}));
}

TEST_F(MyLocalFileTest, RemoveKeepsPendingLines) {
    file.AppendRecord("r", "a");
    ASSERT_TRUE(file.WriteRecords("r"));
    file.AppendRecord("r", "b");
    EXPECT_TRUE(file.Remove("r"));
    EXPECT_FALSE(file.Remove("r"));
    // Removing the file leaves the queue alone, so the next write creates the file again with just
    // "b".
    EXPECT_EQ(file.PendingCount("r"), 1u);
    ASSERT_TRUE(file.WriteRecords("r"));
    EXPECT_EQ(Text("r"), "b\n");
}

TEST_F(MyLocalFileTest, NamesThatLeaveTheRootAreRefused) {
    LogCapture cap;
    file.AppendRecord("../x", "a");
    EXPECT_FALSE(file.WriteRecords("../x"));
    EXPECT_FALSE(file.WriteFile("/tmp/x", "a"));
    EXPECT_EQ(file.ReadTextFile("a\\b"), "");
    EXPECT_EQ(cap.Count(LogLevel::Error), 3u);
    // Queuing does not need a usable name, and a refused write keeps the line pending.
    EXPECT_EQ(file.PendingCount("../x"), 1u);
}

}  // namespace
}  // namespace app
