/*
 * Checks LocalStorage, which keeps each value in a file named by its key under the persistent data
 * folder. The fixture points the roots at a fresh folder before each test, and the tests compare
 * what the calls return with the files on disk. Typed reads fall back to a default value, so
 * LogCapture is needed to tell a failed read from a stored default. The tests also hold the store
 * to its main promises: a failed write keeps the old value, no temporary file stays behind, and no
 * key reaches outside the folder.
 */
#include "app/Resource/LocalStorage.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "StoreFolder.h"
#include "app/Common/Base/SerializerErrors.h"
#include "platform/engine/EngineLog.h"
#include "platform/reflect/Reflect.h"

namespace app {
namespace {

using platform::engine::LogCapture;
using platform::engine::LogLevel;
using testing_support::StoreFolder;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// The field order matters to the short-file test: a file of four bytes fills level and ends where
// name should begin.
struct Save {
    int32_t level = 0;
    std::string name;
    std::vector<float> scores;
    friend bool operator==(const Save&, const Save&) = default;
    REFLECT_RECORD(Save, level, name, scores)
};

// A record without fields serializes to no bytes at all.
struct Nothing {
    REFLECT_RECORD(Nothing)
};

enum class Mode : uint8_t { Off, On };

// gtest builds a new fixture for each test, so folder is constructed, and the roots are set,
// before the test body makes its first LocalStorage call.
class LocalStorageTest : public testing::Test {
protected:
    StoreFolder folder{"localstorage_device"};
    // Builds the file path by hand so that a test can inspect or plant a file without going
    // through the code it checks.
    std::string Path(const std::string& key) const { return LocalStorage::storagePath() + "/" + key; }
    const std::string& Dir() const { return LocalStorage::storagePath(); }
};

TEST_F(LocalStorageTest, AStringIsItsSerializedBytes) {
    ASSERT_TRUE(LocalStorage::Write("k", "abc"));
    // The length comes first as two little-endian bytes, 03 00 for 3, followed by the characters
    // without a terminator.
    EXPECT_EQ(StoreFolder::FileBytes(Path("k")), (Bytes{0x03, 0x00, 0x61, 0x62, 0x63}));
    EXPECT_EQ(LocalStorage::Read("k"), std::string("abc"));
    EXPECT_EQ(LocalStorage::storagePath(), folder.Root + "/localstorage");
}

TEST_F(LocalStorageTest, EveryKindRoundTripsThroughAFile) {
    // Each kind sits in its own lambda because a failing ASSERT returns from the enclosing
    // function: it ends that case and the others still run.
    std::vector<std::function<void()>> cases = {
        [] { ASSERT_TRUE(LocalStorage::WriteObj("i", int32_t{-7})); EXPECT_EQ(LocalStorage::Read<int32_t>("i"), -7); },
        [] { ASSERT_TRUE(LocalStorage::WriteObj("l", int64_t{1} << 40)); EXPECT_EQ(LocalStorage::Read<int64_t>("l"), int64_t{1} << 40); },
        [] { ASSERT_TRUE(LocalStorage::WriteObj("b", true)); EXPECT_TRUE(LocalStorage::Read<bool>("b")); },
        [] { ASSERT_TRUE(LocalStorage::WriteObj("f", 0.5f)); EXPECT_EQ(LocalStorage::Read<float>("f"), 0.5f); },
        [] { ASSERT_TRUE(LocalStorage::WriteObj("d", 2.25)); EXPECT_EQ(LocalStorage::Read<double>("d"), 2.25); },
        [] { ASSERT_TRUE(LocalStorage::WriteObj("e", Mode::On)); EXPECT_EQ(LocalStorage::Read<Mode>("e"), Mode::On); },
        [] { ASSERT_TRUE(LocalStorage::WriteObj("t", DateTime{99})); EXPECT_EQ(LocalStorage::Read<DateTime>("t"), DateTime{99}); },
        [] { ASSERT_TRUE(LocalStorage::WriteObj("s", std::string("中文"))); EXPECT_EQ(LocalStorage::Read<std::string>("s"), "中文"); },
        [] { ASSERT_TRUE(LocalStorage::WriteObj("y", Bytes{1, 2})); EXPECT_EQ(LocalStorage::Read<Bytes>("y"), (Bytes{1, 2})); },
        [] { ASSERT_TRUE(LocalStorage::WriteObj("v", std::vector<int16_t>{3, 4})); EXPECT_EQ(LocalStorage::Read<std::vector<int16_t>>("v"), (std::vector<int16_t>{3, 4})); },
        [] {
            std::map<std::string, int32_t> m{{"a", 1}};
            ASSERT_TRUE(LocalStorage::WriteObj("m", m));
            EXPECT_EQ((LocalStorage::Read<std::map<std::string, int32_t>>("m")), m);
        },
        [] {
            Save s{3, "hero", {1.5f}};
            ASSERT_TRUE(LocalStorage::WriteObj("r", s));
            EXPECT_EQ(LocalStorage::Read<Save>("r"), s);
            // This form returns an optional, so a caller can tell a failed read from a record that
            // holds default values.
            EXPECT_EQ(LocalStorage::Read("r", std::in_place_type<Save>), s);
        },
    };
    LogCapture cap;
    for (auto& c : cases) c();
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

TEST_F(LocalStorageTest, NullDeletesAndATypedReadOfNothingIsSilent) {
    ASSERT_TRUE(LocalStorage::WriteObj("k", int32_t{5}));
    ASSERT_TRUE(LocalStorage::WriteObj("k", nullptr));
    EXPECT_FALSE(fs::exists(Path("k")));
    // The value is written again so that the empty optional has a file to delete, as nullptr had.
    ASSERT_TRUE(LocalStorage::WriteObj("k", int32_t{5}));
    ASSERT_TRUE(LocalStorage::WriteObj("k", std::optional<int32_t>{}));
    EXPECT_FALSE(LocalStorage::Contains("k"));
    LogCapture cap;
    // A missing key gives the type's default without an error line, unlike the untyped Read, which
    // logs one.
    EXPECT_EQ(LocalStorage::Read<int32_t>("k"), 0);
    EXPECT_EQ(LocalStorage::Read<std::string>("k"), "");
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    EXPECT_FALSE(LocalStorage::Remove("k"));
}

TEST_F(LocalStorageTest, SubFolderKeysNeedTheirFolder) {
    LogCapture cap;
    // Write does not create the folders in a key. It fails with one error and leaves nothing
    // behind until the caller has made the folder.
    EXPECT_FALSE(LocalStorage::Write("sub/k", "x"));
    EXPECT_EQ(cap.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(StoreFolder::Names(Dir()).empty());
    fs::create_directory(Dir() + "/sub");
    ASSERT_TRUE(LocalStorage::Write("sub/k", "x"));
    EXPECT_TRUE(LocalStorage::Contains("sub/k"));
    EXPECT_EQ(LocalStorage::Read("sub/k"), std::string("x"));
    EXPECT_EQ(StoreFolder::Names(Dir() + "/sub"), (std::vector<std::string>{"k"}));
}

TEST_F(LocalStorageTest, KeysThatLeaveTheFolderAreRefused) {
    // A real file next to the storage folder. A key that escaped would find it and read 1 as an
    // int32_t, not the expected 0.
    StoreFolder::PutFile(folder.Root + "/outside", {1, 0, 0, 0});
    // Besides paths that lead outside, the list has keys that spell a path in an unusual way. The
    // backslash is refused too, and temporary files have one in their names, so a key cannot name
    // such a file. The explicit length 3 keeps the zero byte inside the string, where a plain
    // literal would end at it.
    const std::vector<std::string> keys = {"/etc/passwd", folder.Root + "/outside", "..", "../outside", "a/../../outside",
                                           "a\\b", std::string("a\0b", 3), "", ".", "a//b", "a/", "./k"};
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        LogCapture cap;
        EXPECT_FALSE(LocalStorage::Write(key, "x"));
        EXPECT_FALSE(LocalStorage::WriteObj(key, nullptr));
        EXPECT_FALSE(LocalStorage::Contains(key));
        EXPECT_FALSE(LocalStorage::Remove(key));
        EXPECT_EQ(LocalStorage::Read(key), std::nullopt);
        EXPECT_EQ(LocalStorage::Read<int32_t>(key), 0);
        // Six calls give six lines: each refusal is logged, even by the typed Read that stays
        // silent when a key is merely missing.
        EXPECT_EQ(cap.Count(LogLevel::Error), 6u);
    }
    EXPECT_TRUE(StoreFolder::Names(Dir()).empty());
    EXPECT_EQ(StoreFolder::FileBytes(folder.Root + "/outside"), (Bytes{1, 0, 0, 0}));
}

// The limit is the file systems' 255 bytes of a name, counted in UTF-8, and the temporary file of
// a write fits in it too.
TEST_F(LocalStorageTest, KeysUpToTheSegmentLimitRoundTripAndLongerOnesAreRefused) {
    const std::string han = "\xE5\xAD\x98";  // one three-byte character
    // The loop stops at 85 characters, which is exactly 255 bytes; a limit counted in characters
    // would let far longer names through.
    std::string wide;
    while (wide.size() + han.size() <= 255) wide += han;
    // The first two keys differ in their last byte alone, so a name shortened on its way to the
    // disk would make them share one file.
    const std::string keys[] = {std::string(255, 'k'), std::string(254, 'k') + "x", wide};
    for (const std::string& key : keys) {
        SCOPED_TRACE(key.size());
        LogCapture cap;
        ASSERT_TRUE(LocalStorage::Write(key, "kept"));
        // The second write has to replace an existing file, which at this length also tests the
        // name of the temporary file.
        ASSERT_TRUE(LocalStorage::Write(key, "replaced"));
        EXPECT_EQ(LocalStorage::Read(key), std::string("replaced"));
        EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    }
    EXPECT_EQ(StoreFolder::Names(Dir()).size(), 3u) << "no temporary file is left";
    LogCapture cap;
    EXPECT_FALSE(LocalStorage::Write(std::string(256, 'k'), "x"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "a segment of 256 bytes, over the limit of 255 UTF-8 bytes"));
}

TEST_F(LocalStorageTest, AWriteThatFailsHalfWayKeepsTheOldValue) {
    ASSERT_TRUE(LocalStorage::Write("k", "old"));
    // The file-size limit makes the write stop after 1000 of its bytes.
    signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, writing past the limit returns an error; by default the signal would
    // end the test process.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Lowering the soft limit alone lets the process raise it again afterwards without special
    // rights.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    LogCapture cap;
    // The result is stored and checked after the limit is restored, because the limit covers the
    // whole process and would also hit other files written meanwhile.
    const bool written = LocalStorage::Write("k", std::string(5000, 'n'));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_FALSE(written);
    EXPECT_EQ(cap.Count(LogLevel::Error), 1u);
    EXPECT_EQ(LocalStorage::Read("k"), std::string("old"));
    // The key is the sole name left, so the half-written temporary file was removed.
    EXPECT_EQ(StoreFolder::Names(Dir()), (std::vector<std::string>{"k"}));
}

TEST_F(LocalStorageTest, AnOversizedStringFailsAndKeepsTheStoredValue) {
    ASSERT_TRUE(LocalStorage::Write("k", "old"));
    LogCapture cap;
    // 65536 is one more than the two-byte length prefix can express.
    EXPECT_FALSE(LocalStorage::Write("k", std::string(65536, 'x')));
    EXPECT_GE(cap.Count(LogLevel::Error), 1u);
    EXPECT_EQ(LocalStorage::Read("k"), std::string("old"));
}

TEST_F(LocalStorageTest, ShortFilesFollowTheShortReadRule) {
    StoreFolder::PutFile(Path("two"), {0x34, 0x12});
    StoreFolder::PutFile(Path("empty"), {});
    StoreFolder::PutFile(Path("cut"), {5, 0, 0, 0});  // a Save cut before its name
    Bytes huge{0x00, 0x94, 0x35, 0x77};                // 2,000,000,000
    for (uint8_t i = 0; i < 10; ++i) huge.push_back(i);
    StoreFolder::PutFile(Path("huge"), huge);
    const std::string overflow = "LocalStorage Read Error:" + std::string(SerializerErrors::IndexOverflow);
    {
        LogCapture cap;
        // The two missing high bytes count as zero: 34 12 gives 0x1234 and no error. A file
        // without a single byte, as in the next case, is an error.
        EXPECT_EQ(LocalStorage::Read<int32_t>("two"), 0x1234);
        EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    }
    {
        LogCapture cap;
        EXPECT_EQ(LocalStorage::Read<int32_t>("empty"), 0);
        EXPECT_EQ(cap.Texts(LogLevel::Error), std::vector<std::string>{overflow});
    }
    {
        LogCapture cap;
        EXPECT_EQ(LocalStorage::Read("cut", std::in_place_type<Save>), std::nullopt);
        // The level of 5 was readable, but a record that breaks off is dropped whole, so the
        // result is Save{} and not one with level 5.
        EXPECT_EQ(LocalStorage::Read<Save>("cut"), Save{});
        EXPECT_EQ(cap.Texts(LogLevel::Error), (std::vector<std::string>{overflow, overflow}));
    }
    {
        LogCapture cap;
        // The stored length is far beyond the data, so the read is cut to the ten bytes that
        // follow it.
        EXPECT_EQ(LocalStorage::Read<Bytes>("huge"), Bytes(huge.begin() + 4, huge.end()));
        EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    }
    {
        LogCapture cap;
        EXPECT_EQ(LocalStorage::Read("missing"), std::nullopt);
        ASSERT_EQ(cap.Count(LogLevel::Error), 1u);
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(cap.Texts(LogLevel::Error)[0].rfind("LocalStorage Read Error:", 0), 0u);
    }
}

TEST_F(LocalStorageTest, ClearByKeyMatchesNamesInsideTheFolder) {
    // The match is case-sensitive and may lie anywhere in the name: "device" and "mydevice2" go,
    // "Device" and "keyDeviceId" stay.
    for (const char* key : {"keyDeviceId", "device", "mydevice2", "other", "Device"}) ASSERT_TRUE(LocalStorage::Write(key, "v"));
    fs::create_directory(Dir() + "/devices");
    ASSERT_TRUE(LocalStorage::Write("devices/a", "v"));
    StoreFolder::PutFile(Dir() + "/device\\writing", {1});  // a temporary file is no stored value
    LocalStorage::ClearByKey("device");
    // The folder "devices" is gone together with its file, since its own name matches.
    EXPECT_EQ(StoreFolder::Names(Dir()), (std::vector<std::string>{"Device", "device\\writing", "keyDeviceId", "other"}));
    // Clear also takes the temporary file that ClearByKey spared, but keeps the storage folder
    // itself.
    LocalStorage::Clear();
    EXPECT_TRUE(StoreFolder::Names(Dir()).empty());
    EXPECT_TRUE(fs::is_directory(Dir()));
    EXPECT_FALSE(LocalStorage::Contains("device\\writing"));
}

TEST_F(LocalStorageTest, ARecordWithoutBytesLeavesTheFile) {
    ASSERT_TRUE(LocalStorage::Write("k", "old"));
    // The call reports success although there was nothing to write, so the earlier string stays
    // readable.
    EXPECT_TRUE(LocalStorage::WriteObj("k", Nothing{}));
    EXPECT_EQ(LocalStorage::Read("k"), std::string("old"));
}

}  // namespace
}  // namespace app
