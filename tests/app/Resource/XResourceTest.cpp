// The text archive caches: which copy wins, the reads served from them and the loose-file mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Game/XPlatform.h"
#include "app/Resource/XPath.h"
#include "app/Resource/XResource.h"
#include "app/Utility/FileHelper.h"
#include "platform/archive/ZipArchive.h"
#include "platform/archive/ZipWriter.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/EngineLog.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using platform::engine::AppFolders;
using platform::engine::LogCapture;
using platform::engine::LogLevel;
using Bytes = std::vector<uint8_t>;

// A literal passed here ends at its first zero byte, because the string_view is built from a C
// string. Contents with zeros inside, such as UTF-16 text, are therefore written as brace lists
// instead.
Bytes B(std::string_view s) { return {s.begin(), s.end()}; }

// A failed write is reported but does not stop the test. The ASSERT macros return without a value,
// so they cannot be used in a function that returns bytes.
Bytes Zip(std::vector<platform::archive::ZipWriteEntry> entries) {
    auto written = platform::archive::WriteZip(std::move(entries));
    EXPECT_TRUE(written.Ok) << written.Error;
    return written.Bytes;
}

// Binary mode keeps the bytes exactly as given, which matters because the md5 of an archive is
// compared with the file on disk. An existing file is replaced.
void WriteFile(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class XResourceTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folders.
        // Removing the folder first drops what an aborted run with the same id may have left.
        Root = fs::temp_directory_path() / ("xresource_test_" + std::to_string(::getpid()));
        fs::remove_all(Root);
        AppFolders::SetContentRoot((Root / "content").string());
        AppFolders::SetPackagePath((Root / "package").string());
        AppFolders::SetPersistentDataPath((Root / "persistent").string());
        LogCapture quiet;
        XPath::ReloadRoots();
        // The caches, the path hook and the debug flag are static and outlive the fixture, so they
        // are reset both here and in TearDown. Otherwise one test would read the entries of
        // another.
        XResource::ZipTextCache.clear();
        XResource::ZipTextCachePkg.clear();
        XResource::TryGetFixPath = nullptr;
        XPlatform::isWindowsDebug = false;
    }
    void TearDown() override {
        XPlatform::isWindowsDebug = false;
        XResource::TryGetFixPath = nullptr;
        XResource::ZipTextCache.clear();
        XResource::ZipTextCachePkg.clear();
        fs::remove_all(Root);
    }
    LogCapture Quiet;  // keeps the test's own log lines off stderr
    std::string Shipped() const { return (Root / "package" / "textzip").string(); }
    std::string Downloaded() const { return (Root / "persistent" / "bundles" / "textzip").string(); }
    // Installs a hook that ignores its arguments and gives the same path and md5 for whatever is
    // asked. It captures this, so TearDown has to take it out before the fixture is destroyed.
    void UseDownloaded(std::string md5) {
        XResource::TryGetFixPath = [this, md5](std::string_view, const std::string&) {
            return FixPath{Downloaded(), md5};
        };
    }
    fs::path Root;
};

// The same two archives are cached twice, first without a path hook and then with one. Table B is
// in both archives with different text, so its value tells which copy won.
TEST_F(XResourceTest, DownloadedEntriesStandOverTheShippedOnes) {
    WriteFile(Shipped(), Zip({{"Tables_A.tab", B("A1")}, {"Tables_B.tab", B("B1")}}));
    const Bytes downloaded = Zip({{"Tables_B.tab", B("B2")}, {"Tables_C.tab", B("C2")}});
    WriteFile(Downloaded(), downloaded);

    LogCapture cap;
    XResource::CacheTableZipFromFiles();
    // The downloaded archive is already on disk, but without a hook it is not looked at. The
    // shipped path is logged twice because both caches are then filled from the shipped archive.
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "[hotfixcheck]load resource textzip before check upd not exist!"));
    EXPECT_EQ(cap.Texts(LogLevel::Info),
              (std::vector<std::string>{"zip file sandboxpath: " + Shipped(), "zip file sandboxpath: " + Shipped()}));
    // Entry names are flat: the slash of the asked path becomes an underscore, so "Tables/B.tab"
    // finds the entry "Tables_B.tab".
    EXPECT_EQ(XResource::LoadTableText("Tables/B.tab"), "B1");

    // The package list's md5 may come in either case.
    std::string md5 = XResource::CalcMD5CRC(downloaded);
    // CalcMD5CRC gives lower-case digits, so the upper-case form passes only if the comparison
    // ignores case. The cast to unsigned char is needed because toupper is undefined for negative
    // values.
    for (char& c : md5) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    UseDownloaded(md5);
    cap.Clear();
    // The caches are not cleared before this second pass, so B2 has to replace the B1 that is
    // already there.
    XResource::CacheTableZipFromFiles();
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "zip file sandboxpath: " + Downloaded()));
    EXPECT_EQ(XResource::LoadTableText("Tables/A.tab"), "A1");  // only in the shipped archive
    EXPECT_EQ(XResource::LoadTableText("Tables/B.tab"), "B2");
    EXPECT_EQ(XResource::LoadTableText("Tables/C.tab"), "C2");
    // ZipTextCachePkg stays purely shipped: B keeps its old text there and C, which was only
    // downloaded, is absent.
    EXPECT_EQ(XResource::ZipTextCachePkg.at("Tables_B.tab"), B("B1"));
    EXPECT_EQ(XResource::ZipTextCachePkg.count("Tables_C.tab"), 0u);
}

// A wrong md5 costs one error line and the shipped text is used instead. The line has to name the
// path, the expected md5 and the actual one, so that a bad download can be traced from the log.
TEST_F(XResourceTest, ADownloadedArchiveWithAnotherMd5IsNotUsed) {
    WriteFile(Shipped(), Zip({{"Tables_B.tab", B("B1")}}));
    const Bytes downloaded = Zip({{"Tables_B.tab", B("EVIL")}});
    WriteFile(Downloaded(), downloaded);
    const std::string expected = "0123456789abcdef0123456789abcdef";
    UseDownloaded(expected);
    LogCapture cap;
    XResource::CacheTableZipFromFiles();
    const auto errors = cap.Texts(LogLevel::Error);
    // This must be an ASSERT, since errors[0] is read next and would be out of range for an empty
    // list.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(Downloaded()), std::string::npos);
    EXPECT_NE(errors[0].find(expected), std::string::npos);
    EXPECT_NE(errors[0].find(XResource::CalcMD5CRC(downloaded)), std::string::npos);
    EXPECT_EQ(XResource::LoadTableText("Tables/B.tab"), "B1");

    // A downloaded copy that has gone missing falls back the same way.
    fs::remove(Downloaded());
    // Without this clear, the B1 of the first pass would still answer and the fallback would not
    // be tested.
    XResource::ZipTextCache.clear();
    XResource::CacheTableZipFromFiles();
    EXPECT_EQ(XResource::LoadTableText("Tables/B.tab"), "B1");
}

TEST_F(XResourceTest, AMissingOrBrokenShippedArchiveIsAnErrorAndReadsMissLater) {
    // The order matters: the first round needs the file to be absent, and the second writes it
    // with content that is no zip.
    for (bool present : {false, true}) {
        if (present) WriteFile(Shipped(), B("this is not a zip archive at all"));
        LogCapture cap;
        XResource::CacheTableZipFromFiles();
        // The number of error lines is left open, but each one must name the shipped path.
        ASSERT_GE(cap.Count(LogLevel::Error), 1u);
        for (const std::string& e : cap.Texts(LogLevel::Error)) EXPECT_NE(e.find(Shipped()), std::string::npos) << e;
        EXPECT_TRUE(XResource::ZipTextCache.empty());
        EXPECT_TRUE(XResource::ZipTextCachePkg.empty());
        cap.Clear();
        // A failed load shows up again at read time as an empty string and one error. Both slashes
        // are replaced, which gives "Tables_Map_Forest.tab".
        EXPECT_EQ(XResource::LoadTableText("Tables/Map/Forest.tab"), "");
        EXPECT_EQ(cap.Texts(LogLevel::Error),
                  std::vector<std::string>{"读取配置表缓存失败:Tables/Map/Forest.tab filename:Tables_Map_Forest.tab"});
    }
}

TEST_F(XResourceTest, Utf8ReadsFromEitherCache) {
    std::string big(50000, 'x');
    // The callback returns a fixed 9, so this input does not vary from run to run. The stored
    // entry is in the form CopyFrom makes, and the read further down must turn it back into plain
    // JSON.
    const Bytes scrambled = FileHelper::CopyFrom(B("\xEF\xBB\xBF{\"v\":2}"), 5, [] { return uint8_t{9}; }).value();
    WriteFile(Shipped(), Zip({{"JsonCfg_webInit.json", B("\xEF\xBB\xBF{\"v\":1}")},
                              {"JsonCfg_bundles.json", scrambled},
                              {"TsProject_output_main.js", B(big)}}));
    XResource::CacheTableZipFromFiles();
    LogCapture cap;
    // The three bytes EF BB BF at the start are the UTF-8 byte order mark. They must not reach the
    // caller, as a JSON parser may refuse them.
    EXPECT_EQ(XResource::LoadUTF8Txt("JsonCfg/webInit.json"), "{\"v\":1}");
    EXPECT_EQ(cap.Texts(LogLevel::Info),
              std::vector<std::string>{"Load from Zip:JsonCfg/webInit.json filename:JsonCfg_webInit.json"});
    EXPECT_EQ(XResource::LoadUTF8TxtPkg("JsonCfg/bundles.json"), "{\"v\":2}");
    EXPECT_EQ(XResource::LoadUTF8Txt("TsProject/output/main.js"), big);
    EXPECT_TRUE(XResource::CheckTSExists("TsProject/output/main.js"));
    // A script can be asked for by its path below the root or by its full path. The root is cut
    // off before the entry name is formed.
    EXPECT_TRUE(XResource::CheckTSExists(XPath::RootPath() + "TsProject/output/main.js"));
    EXPECT_FALSE(XResource::CheckTSExists("TsProject/output/other.js"));
    cap.Clear();
    EXPECT_EQ(XResource::LoadUTF8Txt("JsonCfg/adcfg_ios.json"), "");
    EXPECT_EQ(cap.Texts(LogLevel::Error),
              std::vector<std::string>{"读取文件失败, 要UTF8编码:JsonCfg/adcfg_ios.json filename:JsonCfg_adcfg_ios.json"});
}

TEST_F(XResourceTest, LooseModeReadsFilesBelowTheRootAndSkipsTheArchive) {
    WriteFile(Shipped(), Zip({{"Tables_A.tab", B("from zip")}, {"JsonCfg_webInit.json", B("zip")}}));
    const fs::path content = Root / "content";
    // C3 FB is one Chinese character in GBK and is not valid UTF-8. The read below expects the
    // same character as E5 90 8D, so table text is converted to UTF-8 on loading.
    WriteFile(content / "Tables" / "A.tab", {'I', 'd', '\t', 0xC3, 0xFB, '\n'});
    WriteFile(content / "JsonCfg" / "webInit.json", B("\xEF\xBB\xBF{\"loose\":true}"));
    WriteFile(content / "TsProject" / "output" / "main.js", B("export default 1;"));

    XPlatform::isWindowsDebug = true;
    LogCapture cap;
    XResource::CacheTableZipFromFiles();
    // In loose mode the call returns without a log line and without filling the cache, although a
    // valid shipped archive is there.
    EXPECT_TRUE(cap.Entries().empty());
    EXPECT_TRUE(XResource::ZipTextCache.empty());
    EXPECT_EQ(XResource::LoadTableText("Tables/A.tab"), "Id\t\xE5\x90\x8D\n");
    EXPECT_EQ(XResource::LoadUTF8Txt("JsonCfg/webInit.json"), "{\"loose\":true}");
    EXPECT_EQ(XResource::LoadUTF8TxtPkg(XPath::RootPath() + "JsonCfg/webInit.json"), "{\"loose\":true}");
    EXPECT_TRUE(XResource::CheckTSExists((content / "TsProject" / "output" / "main.js").string()));
    EXPECT_FALSE(XResource::CheckTSExists((content / "TsProject" / "output" / "none.js").string()));
    EXPECT_EQ(XResource::LoadTableText("Tables/Missing.tab"), "");
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "GetBytesFromFile Error:" + XPath::RootPath() + "Tables/Missing.tab"));

    // fromBuild reads the loose file also outside debug mode.
    XPlatform::isWindowsDebug = false;
    // The caches have to be filled now, because the call made in loose mode left them empty. From
    // here on both copies of webInit.json exist, and the second argument alone decides between
    // "loose" and "zip".
    XResource::CacheTableZipFromFiles();
    EXPECT_EQ(XResource::LoadUTF8Txt("JsonCfg/webInit.json", true), "{\"loose\":true}");
    EXPECT_EQ(XResource::LoadUTF8Txt("JsonCfg/webInit.json", false), "zip");
}

TEST_F(XResourceTest, EntriesOfAnOpenArchive) {
    // FF FE marks little-endian UTF-16, so the four bytes after it are the two characters of "Ok".
    const Bytes archive = Zip({{"Tables_Skill.tab", {0xFF, 0xFE, 'O', 0, 'k', 0}}});
    std::string error;
    LogCapture cap;
    EXPECT_EQ(XResource::GetTextFromZip(platform::archive::ZipArchive::Open(archive, error), "Tables/Skill.tab"), "Ok");
    EXPECT_EQ(XResource::GetFileInZip(nullptr, "Tables/Skill.tab"), std::nullopt);
    EXPECT_EQ(XResource::GetTextFromZip(platform::archive::ZipArchive::Open(archive, error), "Tables/None.tab"), "");
    // The successful read logs nothing, the null archive logs one line and the missing entry two:
    // GetTextFromZip adds its own error after the one from GetFileInZip.
    EXPECT_EQ(cap.Texts(LogLevel::Error),
              (std::vector<std::string>{"GetFileInZip error zip is null",
                                        "GetFileInZip Error zipEntity is null, fileName:Tables_None.tab",
                                        "Get Text From Zip Error, path:Tables/None.tab"}));
}

TEST(XResourceDigest, Md5InLowerCaseHex) {
    // Empty input has a digest of its own and does not give an empty string.
    EXPECT_EQ(XResource::CalcMD5CRC(Bytes{}), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(XResource::CalcMD5CRC(B("abc")), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
}  // namespace app
