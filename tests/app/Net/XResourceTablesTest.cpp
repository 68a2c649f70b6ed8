// Downloaded table overrides against a loopback content server: what is fetched, what is stored,
// what the table store then reads, and that every run finishes exactly once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Game/MonsterDeploy.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "tests/app/Net/NetFixture.h"

namespace app {
namespace {

using platform::engine::LogLevel;

std::string Md5(std::string_view text) { return XResource::CalcMD5CRC(text); }

const std::string kOldMonster = "id\tsz_name\tScale\n101\tSlime\t1\n";
const std::string kNewMonster = "id\tsz_name\tScale\n101\tSlime\t2.5\n";
const std::string kSkill = "id\n1\n";
const std::string kOldForest = "id\n1\n";
const std::string kNewForest = "id\n2\n";

class XResourceTablesTest : public testing_support::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        TableDatabase::ClearTextCache();
        TableDatabase::UnLoadAll();
        PutText(XResource::ZipTextCache, "Tables/Monster.tab", kOldMonster);
        PutText(XResource::ZipTextCache, "Tables/Map/Forest.tab", kOldForest);
        PutText(XResource::ZipTextCache, "JsonCfg/vertables.json",
                R"({"time":1,"tables":[{"path":"Monster","md5":")" + Md5(kOldMonster) + R"("},)"
                R"({"path":"Skill","md5":")" + Md5(kSkill) + R"("},{"path":"Map/Forest","md5":")" + Md5(kOldForest) +
                    R"("}],"langxml":[]})");
        WebRequestManager::updCfg = UpgradeConfig{"", UpgradeConfig::TextCfg{Server.Url("/v/"), "ver/tables.json", ""},
                                                  UpgradeConfig::BundleCfg{""}};
    }
    void TearDown() override {
        TableDatabase::ClearTextCache();
        TableDatabase::UnLoadAll();
        NetFixture::TearDown();
    }
    // The server's list at time 2; each table with the md5 given.
    void ServeList(const std::string& monsterMd5, const std::string& forestMd5, int time = 2) {
        Server.Add("/v/ver_tables.json",
                   {200, R"({"time":)" + std::to_string(time) + R"(,"tables":[{"path":"Monster","md5":")" + monsterMd5 +
                             R"("},{"path":"Skill","md5":")" + Md5(kSkill) + R"("},{"path":"Map/Forest","md5":")" +
                             forestMd5 + R"("}],"langxml":[]})"});
    }
    // Runs the table step and then more frames; how often it finished.
    int RunDownload() {
        int finished = 0;
        XResource::DownloadTable([&] { ++finished; });
        RunUntil([&] { return finished > 0; });
        // Later frames must not finish the run again.
        for (int i = 0; i < 10; ++i) Engine.RunFrame();
        return finished;
    }
    static std::string Stored(std::string_view name) {
        std::optional<SandboxStorage::Bytes> bytes = SandboxStorage::getInstance().Read(name);
        return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
    }
};

TEST_F(XResourceTablesTest, ANewerListDownloadsTheChangedTablesAndTheStoreReadsThem) {
    ServeList(Md5(kNewMonster), Md5(kNewForest));
    Server.Add("/v/Tables_Monster.tab", {200, kNewMonster});
    Server.Add("/v/Tables_Map_Forest.tab", {200, kNewForest});
    EXPECT_EQ(MonsterDeploy::GetDeploy(101)->Scale, 1.0f);
    EXPECT_EQ(RunDownload(), 1);
    EXPECT_EQ(Server.Requests().size(), 3u);  // the list and the two changed tables
    EXPECT_EQ(Stored("Tables/Monster.tab"), kNewMonster);
    EXPECT_EQ(Stored("Tables/Map/Forest.tab"), kNewForest);
    EXPECT_EQ(Stored("Tables/Skill.tab"), "<none>");
    EXPECT_NE(Stored("ver/tables.json"), "<none>");
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "load fix Monster"));
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "load fix Map/Forest"));
    // The cached table went with the override: the changed row reads its new value.
    EXPECT_EQ(MonsterDeploy::GetDeploy(101)->Scale, 2.5f);
    EXPECT_EQ(TableDatabase::LoadTableString("Map/Forest"), kNewForest);
}

TEST_F(XResourceTablesTest, AnAnswerThatIsNotTheListedTableKeepsTheOldContent) {
    // An earlier run stored the right copy of the forest table; this run's answer is another.
    ServeList(Md5(kNewMonster), Md5(kNewForest));
    Server.Add("/v/Tables_Monster.tab", {200, "id\tsz_name\tScale\n101\tSlime\t9\n"});
    Server.Add("/v/Tables_Map_Forest.tab", {500, "oops"});
    SandboxStorage::getInstance().Write("Tables/Map/Forest.tab", SandboxStorage::Bytes(kNewForest.begin(), kNewForest.end()));
    EXPECT_EQ(RunDownload(), 1);
    EXPECT_EQ(Stored("Tables/Monster.tab"), "<none>");
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "[hotfixcheck]DownloadTables md5 mismatch urlPath:" +
                                                  Server.Url("/v/Tables_Monster.tab") + " expected:" + Md5(kNewMonster) +
                                                  " actual:" + Md5("id\tsz_name\tScale\n101\tSlime\t9\n")));
    EXPECT_EQ(TableDatabase::LoadTableString("Monster"), kOldMonster);
    // The failed fetch left the earlier copy, which is still the listed one and applies.
    EXPECT_EQ(TableDatabase::LoadTableString("Map/Forest"), kNewForest);
    // Both answers went to temporary files, and neither is left behind.
    const std::filesystem::path tables = SandboxStorage::getInstance().FullPath("Tables");
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tables))
        if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), tables).generic_string());
    EXPECT_EQ(files, (std::vector<std::string>{"Map/Forest.tab"}));

    // A stored file that is not the listed one is never applied.
    TableDatabase::ClearTextCache();
    SandboxStorage::getInstance().Write("Tables/Map/Forest.tab", SandboxStorage::Bytes{'x'});
    XResource::LoadLocalFixTable();
    EXPECT_EQ(TableDatabase::LoadTableString("Map/Forest"), kOldForest);
}

TEST_F(XResourceTablesTest, AListThatIsNotNewerOrUnreachableFinishesOnce) {
    ServeList(Md5(kNewMonster), Md5(kNewForest), 1);
    EXPECT_EQ(RunDownload(), 1);
    EXPECT_TRUE(Log.Contains(LogLevel::Warning, "current tables version is latest!"));
    EXPECT_EQ(Server.Requests().size(), 1u);
    EXPECT_EQ(TableDatabase::LoadTableString("Monster"), kOldMonster);

    // Every md5 equal to the shipped list: nothing fetched, stored overrides of those go.
    SandboxStorage::getInstance().Write("Tables/Monster.tab", SandboxStorage::Bytes{'x'});
    ServeList(Md5(kOldMonster), Md5(kOldForest));
    EXPECT_EQ(RunDownload(), 1);
    EXPECT_EQ(Server.Requests().size(), 2u);
    EXPECT_EQ(Stored("Tables/Monster.tab"), "<none>");

    Log.Clear();
    WebRequestManager::updCfg->Text->Root = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/v/";
    EXPECT_EQ(RunDownload(), 1);
    EXPECT_TRUE(Log.Contains(LogLevel::Warning, "Not found " + WebRequestManager::GetCfgRoot() +
                                                    "ver_tables.json, Just try local fix tables"));

    // No text root: nothing is asked.
    WebRequestManager::updCfg->Text->Root.clear();
    int finished = 0;
    XResource::DownloadTable([&] { ++finished; });
    EXPECT_EQ(finished, 1);
}

TEST_F(XResourceTablesTest, ListNamesThatWouldLeaveTheFolderAreRefused) {
    Server.Add("/v/ver_tables.json",
               {200, R"({"time":2,"tables":[{"path":"../escape","md5":"1"},{"path":"/abs","md5":"2"}],)"
                     R"("langxml":[{"path":"Lang/../../x.xml","md5":"3"}]})"});
    EXPECT_EQ(RunDownload(), 1);
    EXPECT_EQ(Server.Requests().size(), 1u);
    EXPECT_GE(Log.Count(LogLevel::Error), 3u);
}

TEST_F(XResourceTablesTest, TheDeveloperFetchAppliesTheTablesOfItsServer) {
    XResource::HotFixAddress = Server.Url("/dev/");
    Server.Add("/dev/JsonCfg/vertables.json", {200, "\xEF\xBB\xBF" R"({"time":1,"tables":[{"path":"Monster","md5":""}]})"});
    Server.Add("/dev/Tables/Monster.tab", {200, kNewMonster});
    XResource::LoadHotFix();
    RunUntil([&] { return Log.Contains(LogLevel::Info, "reload Monster"); });
    EXPECT_EQ(TableDatabase::LoadTableString("Monster"), kNewMonster);

    // An unreachable server logs once and changes nothing.
    Log.Clear();
    TableDatabase::ClearTextCache();
    XResource::HotFixAddress = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    XResource::LoadHotFix();
    RunUntil([&] { return Log.Count(LogLevel::Error) > 0; });
    for (int i = 0; i < 5; ++i) Engine.RunFrame();
    EXPECT_EQ(Log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(TableDatabase::LoadTableString("Monster"), kOldMonster);
    XResource::HotFixAddress = "http://127.0.0.1:8000/";
}

}  // namespace
}  // namespace app
