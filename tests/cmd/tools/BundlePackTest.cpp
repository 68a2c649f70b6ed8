// Packing content into asset packages: entries by content path, packages by the naming rules, the
// manifest's dependencies, the package list in the archive, and the same bytes every time.
#include "cmd/tools/contenttool/BundlePack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Resource/XResource.h"
#include "app/Utility/FileHelper.h"
#include "cmd/tools/contenttool/ContentPack.h"
#include "cmd/tools/contenttool/FileCommands.h"
#include "platform/archive/ZipReader.h"
#include "platform/engine/EngineLog.h"

namespace contenttool {
namespace {

namespace fs = std::filesystem;

// Keeps the archive's own entry order, so comparing the result with a list checks the order as
// well as the names.
std::vector<std::string> Names(const std::vector<uint8_t>& archive) {
    std::vector<std::string> names;
    for (const auto& e : platform::archive::ReadZip(archive).Entries) names.push_back(e.Name);
    return names;
}

// The marker for an absent entry is not valid JSON, so a test that parses it fails at once instead
// of reading an empty document.
std::string Entry(const std::vector<uint8_t>& archive, const std::string& name) {
    for (const auto& e : platform::archive::ReadZip(archive).Entries)
        if (e.Name == name) return std::string(e.Data.begin(), e.Data.end());
    return "<none>";
}

// Builds a small content tree in a temporary folder for each test: four templates in two files,
// one scene and one table. Tests add their own files with Put before packing.
class BundlePackTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        Dir = fs::temp_directory_path() / ("bundlepack_test_" + std::to_string(::getpid()));
        fs::remove_all(Dir);
        // The adjacent literals join into a single JSON document with three templates.
        Put("Templates/Battle.json",
            R"({"templates":[{"path":"Monster/Slime.prefab","root":{"name":"Slime"}},)"
            R"({"path":"Common/Shadow.prefab","root":{"name":"Shadow"}},{"path":"Common/Bar.prefab","root":{"name":"Bar"}}]})");
        Put("AutoMaterial/AutoMaterial.json",
            R"({"templates":[{"path":"Entities/AutoMaterial/Flash.prefab","root":{"name":"Flash"}}]})");
        Put("Battle.scene", R"({"assets":["Monster/Slime.prefab","Common/Shadow.prefab"]})");
        Put("Tables/Skill.tab", "id\n1\n");
    }
    void TearDown() override { fs::remove_all(Dir); }
    void Put(const std::string& relative, const std::string& text) {
        const fs::path path = Dir / "content" / relative;
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so the file is flushed and closed by the end of the statement
        // and can be read straight away.
        std::ofstream(path, std::ios::binary) << text;
    }
    fs::path Content() const { return Dir / "content"; }
    platform::engine::LogCapture Quiet;
    fs::path Dir;
};

TEST_F(BundlePackTest, EveryTemplateIsAnEntryOfThePackageItsPathNames) {
    BundlePackResult packed = PackBundles(Content());
    ASSERT_TRUE(packed.Ok) << (packed.Errors.empty() ? "" : packed.Errors[0]);
    // Four templates and the scene make five; the table is not counted.
    EXPECT_EQ(packed.AssetCount, 5u);
    std::vector<std::string> packages;
    for (const auto& [name, bytes] : packed.Packages) packages.push_back(name);
    // The two prefabs under Common share a package, while Monster/Slime.prefab gets monster_slime.
    // The shaders package is expected although no content belongs to it, and StreamingAssets holds
    // the manifest.
    EXPECT_EQ(packages, (std::vector<std::string>{"StreamingAssets", "battle_scene", "common", "entities_automat",
                                                  "monster_slime", "shaders"}));
    // Bar comes before Shadow although Battle.json lists them the other way round, so the order
    // does not follow the source file.
    EXPECT_EQ(Names(packed.Packages["common"]),
              (std::vector<std::string>{"Assets/Content/Common/Bar.prefab", "Assets/Content/Common/Shadow.prefab"}));
    EXPECT_TRUE(Names(packed.Packages["shaders"]).empty());
    // Each entry is a template document of its own: Shadow is cut out of a file that held three,
    // leaving an array of one.
    const auto shadow = nlohmann::json::parse(Entry(packed.Packages["common"], "Assets/Content/Common/Shadow.prefab"));
    ASSERT_EQ(shadow["templates"].size(), 1u);
    EXPECT_EQ(shadow["templates"][0]["root"]["name"], "Shadow");
    // The scene's package depends on the packages of the templates it names.
    EXPECT_EQ(packed.Dependencies["battle_scene"], (std::vector<std::string>{"common", "monster_slime"}));
    EXPECT_TRUE(packed.Dependencies["common"].empty());
    const auto manifest = nlohmann::json::parse(Entry(packed.Packages["StreamingAssets"], "AssetBundleManifest"));
    // The manifest inside the archive has to repeat the dependencies that the result reports.
    EXPECT_EQ(manifest["bundles"]["battle_scene"], nlohmann::json({"common", "monster_slime"}));
    // Packing again gives the same bytes.
    EXPECT_EQ(PackBundles(Content()).Packages, packed.Packages);
}

TEST_F(BundlePackTest, AUIFolderIsADescriptionPackageAndAResourcePackage) {
    Put("UI/MainMenu/MainMenu.json", R"({"components":{}})");
    Put("UI/MainMenu/art/bg.png", "png");
    Put("UI/MainMenu/icons.json", "{}");
    Put("UI/Battle/Battle.json", R"({"components":{}})");
    BundlePackResult packed = PackBundles(Content());
    ASSERT_TRUE(packed.Ok) << (packed.Errors.empty() ? "" : packed.Errors[0]);
    // Only the JSON file named after its folder goes into the description package. The other JSON
    // file, icons.json, is a resource like the picture.
    EXPECT_EQ(Names(packed.Packages["fui_mainmenu_desc"]), (std::vector<std::string>{"Assets/Content/UI/MainMenu/MainMenu.json"}));
    EXPECT_EQ(Entry(packed.Packages["fui_mainmenu_desc"], "Assets/Content/UI/MainMenu/MainMenu.json"), R"({"components":{}})");
    EXPECT_EQ(Names(packed.Packages["fui_mainmenu_res"]),
              (std::vector<std::string>{"Assets/Content/UI/MainMenu/art/bg.png", "Assets/Content/UI/MainMenu/icons.json"}));
    // Tested with contains because indexing a missing name would add it, and the next check needs
    // a real archive.
    ASSERT_TRUE(packed.Packages.contains("fui_battle_res")) << "written empty: the game opens both";
    EXPECT_TRUE(Names(packed.Packages["fui_battle_res"]).empty());
    const auto manifest = nlohmann::json::parse(Entry(packed.Packages["StreamingAssets"], "AssetBundleManifest"));
    // The expected value is an empty array, which is not equal to null, so a package without
    // dependencies still has its list.
    for (const char* name : {"fui_battle_desc", "fui_battle_res", "fui_mainmenu_desc", "fui_mainmenu_res"})
        EXPECT_EQ(manifest["bundles"][name], nlohmann::json::array()) << name;
    EXPECT_EQ(PackBundles(Content()).Packages, packed.Packages);

    // Added only now, since this folder without its matching JSON makes the whole pack fail. The
    // error list is compared in full, so the sound folders must not add to it.
    Put("UI/Broken/bar.png", "png");
    packed = PackBundles(Content());
    EXPECT_FALSE(packed.Ok);
    EXPECT_EQ(packed.Errors, (std::vector<std::string>{"UI/Broken has no Broken.json"}));
}

TEST_F(BundlePackTest, FaultsNameTheFileAndNothingIsPacked) {
    struct Case {
        std::string Path, Text, Named;
    };
    // Each case brings one fault: a path already taken in Battle.json, text that does not parse, a
    // template without a path, and a scene naming an absent template. Named is what the first
    // error must contain: the asset path in the first and last case, the faulty file in the other
    // two.
    const std::vector<Case> cases = {
        {"Templates/Twice.json", R"({"templates":[{"path":"Common/Bar.prefab","root":{}}]})", "Common/Bar.prefab"},
        {"Templates/Broken.json", "{", "Templates/Broken.json"},
        {"Templates/NoPath.json", R"({"templates":[{"root":{}}]})", "Templates/NoPath.json"},
        {"Other.scene", R"({"assets":["Nowhere/X.prefab"]})", "Nowhere/X.prefab"},
    };
    for (const Case& c : cases) {
        Put(c.Path, c.Text);
        BundlePackResult packed = PackBundles(Content());
        EXPECT_FALSE(packed.Ok) << c.Path;
        ASSERT_FALSE(packed.Errors.empty()) << c.Path;
        EXPECT_NE(packed.Errors[0].find(c.Named), std::string::npos) << packed.Errors[0];
        EXPECT_TRUE(packed.Packages.empty());
        // Removes the fault again, so the next case fails for its own reason only.
        fs::remove(Content() / c.Path);
    }
}

TEST_F(BundlePackTest, TheArchiveCarriesThePackageAndTableListsItWasPackedWith) {
    const fs::path out = Dir / "package";
    // The last argument, 7, comes back as the time in both lists below.
    ASSERT_EQ(PackFolder(Content(), out / "textzip", 0, out, 7), 0);
    const std::vector<uint8_t> archive = app::FileHelper::GetBytesFromFile((out / "textzip").string()).value();
    const auto bundles = nlohmann::json::parse(Entry(archive, "JsonCfg_bundles.json"));
    EXPECT_EQ(bundles["time"], 7);
    // The same six packages as in the first test, so the package that holds the manifest is listed
    // too.
    ASSERT_EQ(bundles["bundles"].size(), 6u);
    // Row paths are relative to the output folder, and each hash must match the bytes of the file
    // written there.
    for (const auto& row : bundles["bundles"]) {
        const auto bytes = app::FileHelper::GetBytesFromFile((out / row["path"].get<std::string>()).string());
        // Stops before the dereference below if a listed package was not written.
        ASSERT_TRUE(bytes) << row["path"];
        EXPECT_EQ(row["md5"], app::XResource::CalcMD5CRC(*bytes));
    }
    const auto tables = nlohmann::json::parse(Entry(archive, "JsonCfg_vertables.json"));
    EXPECT_EQ(tables["time"], 7);
    // The table is listed without folder or extension, Tables/Skill.tab becoming Skill, and its
    // hash is that of the raw text from SetUp.
    EXPECT_EQ(tables["tables"], nlohmann::json::parse(R"([{"path":"Skill","md5":")" +
                                                      app::XResource::CalcMD5CRC(std::string_view("id\n1\n")) + "\"}]"));
}

}  // namespace
}  // namespace contenttool
