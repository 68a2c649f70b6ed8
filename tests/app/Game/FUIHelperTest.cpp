// FUIHelper.AddPackage: the Editor road over loose files, the asset-package road over the package
// registry (a fake here), its two error lines, and a package registered only once.
#include "app/Game/FUIHelper.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "app/Game/UILayer.h"
#include "app/Game/XPlatform.h"
#include "app/Resource/XPath.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/EngineLog.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using platform::engine::AppFolders;
using platform::engine::LogCapture;
using platform::engine::LogLevel;
using Bytes = std::vector<uint8_t>;

const char* Description = R"({"components": {"Main": {"size": [100, 50],
    "children": [{"type": "button", "name": "go", "size": [40, 20], "sprite": "icons#go"}]}}})";

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Packages by name, each a map of asset names; opened by Load when it exists.
struct FakeBundles {
    std::map<std::string, std::map<std::string, Bytes>> Files;
    std::vector<std::string> Loads;
    std::set<std::string> Open;
    FuiBundleAccess Access() {
        FuiBundleAccess a;
        a.IsOpen = [this](const std::string& b) { return Open.contains(b); };
        a.Load = [this](const std::string& b) {
            Loads.push_back(b);
            if (Files.contains(b)) Open.insert(b);
        };
        a.ReadAsset = [this](const std::string& b, const std::string& asset) -> std::optional<Bytes> {
            if (!Open.contains(b)) return std::nullopt;
            const auto& files = Files[b];
            const auto it = files.find(asset);
            if (it == files.end()) return std::nullopt;
            return it->second;
        };
        return a;
    }
};

class FUIHelperTest : public testing::Test {
protected:
    void SetUp() override {
        Root = fs::temp_directory_path() / ("fuihelper_test_" + std::to_string(::getpid()));
        fs::remove_all(Root);
        AppFolders::SetContentRoot((Root / "content").string());
        XPath::ReloadRoots();
        UILayer::Clear();
        Saved = FUIHelper::Bundles;
        SavedPlatform = XPlatform::Platform;
        FUIHelper::Bundles = Fake.Access();
    }
    void TearDown() override {
        FUIHelper::Bundles = Saved;
        XPlatform::Platform = SavedPlatform;
        UILayer::Clear();
        fs::remove_all(Root);
    }
    void WriteLoose(const std::string& package, const std::string& file, std::string_view text) {
        const fs::path path = Root / "content" / "UI" / package / file;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    LogCapture Quiet;
    fs::path Root;
    FakeBundles Fake;
    FuiBundleAccess Saved;
    EPlatform SavedPlatform{};
};

TEST_F(FUIHelperTest, TheEditorReadsTheLooseFilesAndRegistersOnce) {
    XPlatform::Platform = EPlatform::Editor;
    WriteLoose("Menu", "Menu.json", Description);
    WriteLoose("Menu", "icons.png", "png bytes");
    EXPECT_EQ(FUIHelper::LooseFolder("Menu"), (Root / "content" / "UI" / "Menu").string() + "/");
    FUIHelper::AddPackage("Menu");
    const platform::ui::UIPackage* package = UILayer::Packages.GetByName("Menu");
    ASSERT_NE(package, nullptr);
    ASSERT_NE(package->GetResource("icons.png"), nullptr);
    EXPECT_EQ(*package->GetResource("icons.png"), B("png bytes"));
    EXPECT_EQ(package->GetResource("../Other/x.png"), nullptr) << "no file outside the package's folder";
    WriteLoose("Menu", "Menu.json", "changed: not read again");
    FUIHelper::AddPackage("Menu");
    EXPECT_EQ(UILayer::Packages.GetByName("Menu"), package);
    EXPECT_EQ(UILayer::Packages.Count(), 1u);
    EXPECT_TRUE(Fake.Loads.empty()) << "the Editor never opens asset packages";
    EXPECT_NE(UILayer::Packages.CreateObject("Menu", "Main"), nullptr);
}

TEST_F(FUIHelperTest, OtherPlatformsReadTheTwoAssetPackages) {
    XPlatform::Platform = EPlatform::Standalone;
    Fake.Files["fui_menu_desc"]["UI/Menu/Menu.json"] = B(Description);
    Fake.Files["fui_menu_res"]["UI/Menu/icons.png"] = B("atlas");
    FUIHelper::AddPackage("Menu");
    EXPECT_EQ(Fake.Loads, (std::vector<std::string>{"fui_menu_desc", "fui_menu_res"}));
    const platform::ui::UIPackage* package = UILayer::Packages.GetByName("Menu");
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(*package->GetResource("icons.png"), B("atlas"));
    {
        auto main = UILayer::Packages.CreateObject("Menu", "Main");
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->GetChild("go")->Size(), (platform::ui::float2{40, 20}));
    }
    FUIHelper::AddPackage("Menu");
    EXPECT_EQ(Fake.Loads.size(), 2u) << "a package the library holds loads nothing";
}

TEST_F(FUIHelperTest, AnOpenPackageIsNotLoadedAgain) {
    XPlatform::Platform = EPlatform::Android;
    Fake.Files["fui_menu_desc"]["UI/Menu/Menu.json"] = B(Description);
    Fake.Files["fui_menu_res"];
    Fake.Open = {"fui_menu_desc", "fui_menu_res"};
    FUIHelper::AddPackage("Menu");
    EXPECT_TRUE(Fake.Loads.empty());
    EXPECT_NE(UILayer::Packages.GetByName("Menu"), nullptr);
}

TEST_F(FUIHelperTest, AMissingPackageLogsItsErrorAndRegistersNothing) {
    XPlatform::Platform = EPlatform::Standalone;
    struct Case {
        bool HasDesc, HasRes;
        std::string Error;
        std::vector<std::string> Loads;
    };
    const Case cases[] = {
        {false, true, "加载FUI UI Bundle Error, bundleName:fui_menu_desc", {"fui_menu_desc"}},
        {true, false, "加载FUI Res Bundle Error, bundleName:fui_menu_res", {"fui_menu_desc", "fui_menu_res"}},
    };
    for (const Case& c : cases) {
        Fake = FakeBundles();
        FUIHelper::Bundles = Fake.Access();
        if (c.HasDesc) Fake.Files["fui_menu_desc"]["UI/Menu/Menu.json"] = B(Description);
        if (c.HasRes) Fake.Files["fui_menu_res"];
        LogCapture log;
        FUIHelper::AddPackage("Menu");
        EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{c.Error}));
        EXPECT_EQ(Fake.Loads, c.Loads);
        EXPECT_EQ(UILayer::Packages.Count(), 0u);
    }
}

TEST_F(FUIHelperTest, TheSourceFoldersStandInForUnbuiltPackages) {
    XPlatform::Platform = EPlatform::Standalone;
    WriteLoose("Battle", "Battle.json", Description);
    WriteLoose("Battle", "bar.png", "bar");
    FUIHelper::Bundles = FUIHelper::SourceFolderBundles();
    FUIHelper::AddPackage("Battle");
    const platform::ui::UIPackage* package = UILayer::Packages.GetByName("Battle");
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(*package->GetResource("bar.png"), B("bar"));
    LogCapture log;
    FUIHelper::AddPackage("Absent");
    EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{"加载FUI UI Bundle Error, bundleName:fui_absent_desc"}));
}

}  // namespace
}  // namespace app
