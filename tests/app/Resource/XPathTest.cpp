// Folder roots, package names, archive keys and resource types of content paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Resource/XPath.h"
#include "app/Resource/XResourcesUtility.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/EngineLog.h"

namespace app {
namespace {

using platform::engine::AppFolders;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

// Sets fixed folders so that expected paths can be written out in full. The folders need not
// exist, as these tests work on path text alone.
class XPathTest : public testing::Test {
protected:
    void SetUp() override {
        AppFolders::SetContentRoot("/data/game");
        // The backslash and the missing final slash are deliberate: the root must come out as
        // "/data/pkg/out/", with forward slashes and closed by one.
        AppFolders::SetPackagePath("/data/pkg\\out");
        AppFolders::SetPersistentDataPath("/home/u/.local/share/g");
        LogCapture quiet;
        // XPath takes its roots from AppFolders here, so the call has to follow the three setters.
        XPath::ReloadRoots();
    }
};

TEST_F(XPathTest, RootsFollowThePlatformFoldersAndAreLogged) {
    LogCapture cap;
    XPath::ReloadRoots();
    EXPECT_EQ(XPath::AssetsPath(), "/data/game/Client/Assets/");
    EXPECT_EQ(XPath::AssetBundlePath(), "/data/pkg/out/");
    // Unlike the asset, content, project and root folders, this one has no final slash, so code
    // that appends a name to it must add one.
    EXPECT_EQ(XPath::SandBoxPath(), "/home/u/.local/share/g");
    EXPECT_EQ(XPath::ContentPath(), "/data/game/Client/Assets/Content/");
    EXPECT_EQ(XPath::ProjectPath(), "/data/game/Client/");
    EXPECT_EQ(XPath::RootPath(), "/data/game/");
    EXPECT_EQ(XPath::StoragePath(), "/home/u/.local/share/g/localstorage");
    const std::vector<std::string> expected = {
        "------------- Init Path --------------",
        "AssetsPath:/data/game/Client/Assets/",
        "SandBoxPath:/home/u/.local/share/g",
        "AssetBundlePath:/data/pkg/out/",
        "ContentPath:/data/game/Client/Assets/Content/",
        "ProjectPath:/data/game/Client/",
        "RootPath:/data/game/",
        "TSScriptPath:TsProject/output/",
        "------------- Init Path End --------------",
    };
    // The whole list is compared, so order, wording and the two frame lines all count, and an
    // extra Info line would fail the test as well.
    EXPECT_EQ(cap.Texts(LogLevel::Info), expected);
    EXPECT_EQ(XPath::GetAbPath("textzip"), "/data/pkg/out/textzip");
}

TEST_F(XPathTest, PackageNames) {
    // Names are lower-cased with separators turned into "_", but the folder decides how files are
    // grouped. "Common/Panel/Button.png" and "CommonUI/x.png" share "common", whereas a video such
    // as "Common/Intro.mp4" gets a package of its own with the extension in its name. For
    // "Map/Tiles/Grass.png" the file name is cut away, leaving "map_tiles_" with its final
    // underscore. In "Bg/Grass/Grass" both "Grass" parts go, so "Bg//" becomes "bg__".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Entities/Tollivers/Hero01/Hero01.png", "entities_hero"},
        {"Entities/Other/Hero01/Hero01.png", "entities_other_hero01_"},
        {"Entities/Bgm/Battle1.mp3", "entities_bgm_battle1_mp3"},
        {"Atlas/Battle.spriteatlas", "atlas_battle_spriteatlas"},
        {"AtlasExtra/a/b.png", "atlasextra_a_b_png"},
        {"Common/Intro.mp4", "common_intro_mp4"},
        {"Common/Panel/Button.png", "common"},
        {"CommonUI/x.png", "common"},
        {"UIBattle2/x.png", "uibattle"},
        {"Levels/Forest.scene", "levels_forest_scene"},
        {"Menu/Main.png", "menu_main"},
        {"Skill/Fire.png", "skill_fire"},
        {"Logo.png", "logo"},
        {"Logo", "logo"},
        {"Map/Tiles/Grass.png", "map_tiles_"},
        {"Map/Tiles/", "map_tiles_"},
        {"Map\\Tiles\\Grass.png", "map_tiles_"},
        {"Assets/Content/Map/Tiles/Grass.png", "map_tiles_"},
        {"Bg/Grass/Grass", "bg__"},  // every occurrence of the file name goes
    };
    // Printing the path on failure tells which row of the table went wrong.
    for (const auto& [path, package] : cases) EXPECT_EQ(XPath::GetAbName(path), package) << path;
}

TEST_F(XPathTest, ArchiveKeysKeepCaseAndDots) {
    // The part up to the content or root folder is removed, so a full path, a project path and a
    // short path to Skill.tab all give "Tables_Skill.tab". The remaining slashes of either kind
    // become "_". Script paths keep their "TsProject_output_" start.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Tables/Skill.tab", "Tables_Skill.tab"},
        {"Tables/Map/Forest.tab", "Tables_Map_Forest.tab"},
        {"JsonCfg/vertables.json", "JsonCfg_vertables.json"},
        {"Client/Assets/Content/Tables/Skill.tab", "Tables_Skill.tab"},
        {"/data/game/Tables/Skill.tab", "Tables_Skill.tab"},
        {"TsProject/output/main.js", "TsProject_output_main.js"},
        {"Tables\\Skill.tab", "Tables_Skill.tab"},
    };
    for (const auto& [path, key] : cases) EXPECT_EQ(XPath::GetUniqueNameByFullpath(path), key) << path;
    // Unlike the archive key, this form is lower-cased and turns the dot into "_", so the two
    // cannot be swapped when looking up an entry.
    EXPECT_EQ(XPath::GetUniquePath("Tables/Map/Forest.tab"), "tables_map_forest_tab");
}

TEST_F(XPathTest, ParentPaths) {
    // Closing slashes are dropped first, then everything after the last remaining slash, which
    // itself stays: "a/b/c/" becomes "a/b/c" and then "a/b/".
    EXPECT_EQ(XPath::GetParentPath("a/b/c/"), "a/b/");
    EXPECT_EQ(XPath::GetParentPath("a/b/c"), "a/b/");
    EXPECT_EQ(XPath::GetParentPath("/a"), "/");
    LogCapture cap;
    // Both slashes are trimmed, and "abc" has none left to cut at, so it is returned as it is and
    // an error is logged.
    EXPECT_EQ(XPath::GetParentPath("abc//"), "abc");
    EXPECT_EQ(cap.Texts(LogLevel::Error),
              std::vector<std::string>{"GetParentPath Error, last '/' not found, path:abc"});
}

TEST_F(XPathTest, JoinsAndSmallRules) {
    EXPECT_EQ(XPath::Combine("a", "b"), "a/b");
    EXPECT_EQ(XPath::Combine("a/", "b"), "a/b");
    EXPECT_EQ(XPath::Combine("a\\x", "b"), "a/x/b");
    // A second part that starts with a slash replaces the first one instead of being joined to it.
    EXPECT_EQ(XPath::Combine("a", "/b"), "/b");
    EXPECT_EQ(XPath::Combine("", "b"), "b");
    // The file name is cut at its first dot, not its last: "fire.glow.mat" gives "fire".
    EXPECT_EQ(XPath::GetMatPrefabPath("Entities/Effect/fire.glow.mat"), "Entities/AutoMaterial/fire.prefab");
    EXPECT_EQ(XPath::GetFuiBundleName("MainMenu", true), "fui_mainmenu_desc");
    EXPECT_EQ(XPath::GetFuiBundleName("MainMenu", false), "fui_mainmenu_res");
    EXPECT_EQ(XPath::GetAssetNamePath("UI/a.png"), "Assets/Content/UI/a.png");
    // The manifest entry lies outside the content folder, so its name must pass through without
    // the "Assets/Content/" prefix.
    EXPECT_EQ(XPath::GetAssetNamePath(XPath::ManifestAssetName), XPath::ManifestAssetName);
    EXPECT_EQ(XPath::FullPathToResourcePath("/data/game/Client/Assets/Content/UI/a.png"), "UI/a.png");
    // Backslashes are turned round before the project root is matched; otherwise this mixed path
    // would not be recognised.
    EXPECT_EQ(XPath::FullPathToProjectPath("\\data\\game\\Client\\Assets/x"), "Assets/x");
    EXPECT_EQ(XPath::ProjectPathToFullPath("Assets/x"), "/data/game/Client/Assets/x");
}

TEST(XResourcesUtility, TypesByExtension) {
    // Extensions are compared without regard to case. A path with no extension is a folder, and a
    // dot in a parent folder does not count, so "dir.v2/file" is a folder too. "a." has a dot but
    // nothing after it and is unknown, as is the unlisted "txt".
    const std::vector<std::pair<std::string, ResourceType>> cases = {
        {"a/B.PNG", ResourceType::texture}, {"a/b", ResourceType::folder},      {"a/b.txt", ResourceType::unknow},
        {"x.tsv", ResourceType::texture},   {"Tables/x.tab", ResourceType::text}, {"Map/Tiles/", ResourceType::folder},
        {"L/a.scene", ResourceType::scene}, {"p.prefab", ResourceType::prefab}, {"m.Mat", ResourceType::material},
        {"s.mp3", ResourceType::audio},     {"v.mp4", ResourceType::video},     {"f.otf", ResourceType::font},
        {"a.spriteatlas", ResourceType::spriteatlas}, {"d.bytes", ResourceType::bytes},
        {"t.sbsar", ResourceType::asset},   {"main.js", ResourceType::script},  {"dir.v2/file", ResourceType::folder},
        {"a.", ResourceType::unknow},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(XResourcesUtility::GetResourceTypeByPath(path), type) << path;
    EXPECT_EQ(EnumName(ResourceType::unknow), "unknow");
    EXPECT_EQ(EnumName(ResourceType::last), "texture");
}

}  // namespace
}  // namespace app
