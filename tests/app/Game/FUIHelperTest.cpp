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
#include "app/Resource/XAssetBundle.h"
#include "app/Resource/XPath.h"
#include "app/Resource/XResource.h"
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

// One component, Main, with a single button. Its sprite refers to an atlas called icons, which
// matches the icons.png that the tests place beside it.
const char* Description = R"({"components": {"Main": {"size": [100, 50],
    "children": [{"type": "button", "name": "go", "size": [40, 20], "sprite": "icons#go"}]}}})";

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Packages by name, each a map of asset names; opened by Load when it exists.
struct FakeBundles {
    std::map<std::string, std::map<std::string, Bytes>> Files;
    std::vector<std::string> Loads;
    std::set<std::string> Open;
    // The three callbacks hold a pointer to this object, not a copy. It must outlive every use of
    // the access, and changes to Files or Open made later are seen at once.
    FuiBundleAccess Access() {
        FuiBundleAccess a;
        a.IsOpen = [this](const std::string& b) { return Open.contains(b); };
        a.Load = [this](const std::string& b) {
            // Every attempt is recorded, even for a package that does not exist, so tests can
            // check both the order of loads and where AddPackage gave up.
            Loads.push_back(b);
            // A missing package simply stays closed. The caller learns of the failure by asking
            // IsOpen or by a read that returns nothing.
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

// Platform, bundle access, content root and UI packages are all global, so each test works in its
// own folder with a fake registry, and the values it replaces are put back afterwards.
class FUIHelperTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time from deleting each other's
        // files.
        Root = fs::temp_directory_path() / ("fuihelper_test_" + std::to_string(::getpid()));
        fs::remove_all(Root);
        AppFolders::SetContentRoot((Root / "content").string());
        // XPath has to read its roots again after the content root changes, or paths would still
        // lead to the old folder.
        XPath::ReloadRoots();
        UILayer::Clear();
        Saved = FUIHelper::Bundles;
        SavedPlatform = XPlatform::Platform;
        FUIHelper::Bundles = Fake.Access();
    }
    void TearDown() override {
        // Fake is destroyed with the fixture, so callbacks pointing at it must not stay in the
        // static.
        FUIHelper::Bundles = Saved;
        XPlatform::Platform = SavedPlatform;
        UILayer::Clear();
        fs::remove_all(Root);
    }
    void WriteLoose(const std::string& package, const std::string& file, std::string_view text) {
        const fs::path path = Root / "content" / "UI" / package / file;
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so the file is flushed and closed by the end of the statement
        // and can be read straight away.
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
    // The folder path ends in a slash, so a file name can be appended directly.
    EXPECT_EQ(FUIHelper::LooseFolder("Menu"), (Root / "content" / "UI" / "Menu").string() + "/");
    FUIHelper::AddPackage("Menu");
    const platform::ui::UIPackage* package = UILayer::Packages.GetByName("Menu");
    ASSERT_NE(package, nullptr);
    ASSERT_NE(package->GetResource("icons.png"), nullptr);
    EXPECT_EQ(*package->GetResource("icons.png"), B("png bytes"));
    EXPECT_EQ(package->GetResource("../Other/x.png"), nullptr) << "no file outside the package's folder";
    // The new text is not valid JSON. If the second AddPackage read it, the package could not
    // still build Main at the end of this test.
    WriteLoose("Menu", "Menu.json", "changed: not read again");
    FUIHelper::AddPackage("Menu");
    // The same pointer, not just the same name: the first registration was neither replaced nor
    // doubled.
    EXPECT_EQ(UILayer::Packages.GetByName("Menu"), package);
    EXPECT_EQ(UILayer::Packages.Count(), 1u);
    EXPECT_TRUE(Fake.Loads.empty()) << "the Editor never opens asset packages";
    EXPECT_NE(UILayer::Packages.CreateObject("Menu", "Main"), nullptr);
}

TEST_F(FUIHelperTest, OtherPlatformsReadTheTwoAssetPackages) {
    XPlatform::Platform = EPlatform::Standalone;
    // The package name is lower case (fui_menu_desc) while the asset path inside keeps the
    // spelling Menu. The description and the resources live in separate packages.
    Fake.Files["fui_menu_desc"]["UI/Menu/Menu.json"] = B(Description);
    Fake.Files["fui_menu_res"]["UI/Menu/icons.png"] = B("atlas");
    FUIHelper::AddPackage("Menu");
    // The description package is loaded first, and the failure cases further down rely on that
    // order.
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
    // Indexing creates an entry with no assets: a package that exists but is empty, which is
    // enough for AddPackage to succeed.
    Fake.Files["fui_menu_res"];
    // Both packages are marked open by hand without going through Load, so any entry in Loads
    // would come from AddPackage itself.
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
    // Without the description the resource package is never tried, so one load is recorded.
    // Without the resources both are tried, and the error names the second.
    const Case cases[] = {
        {false, true, "加载FUI UI Bundle Error, bundleName:fui_menu_desc", {"fui_menu_desc"}},
        {true, false, "加载FUI Res Bundle Error, bundleName:fui_menu_res", {"fui_menu_desc", "fui_menu_res"}},
    };
    for (const Case& c : cases) {
        // Starts each case with no packages, no open names and an empty load record, so the second
        // case is not affected by the first.
        Fake = FakeBundles();
        FUIHelper::Bundles = Fake.Access();
        if (c.HasDesc) Fake.Files["fui_menu_desc"]["UI/Menu/Menu.json"] = B(Description);
        if (c.HasRes) Fake.Files["fui_menu_res"];
        LogCapture log;
        FUIHelper::AddPackage("Menu");
        EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{c.Error}));
        EXPECT_EQ(Fake.Loads, c.Loads);
        // A description that was loaded successfully is not registered alone when its resources
        // are missing.
        EXPECT_EQ(UILayer::Packages.Count(), 0u);
    }
}

// Runs the same steps with the real registry in place of the fake: zip files on disk, a manifest
// that lists them, and FUIHelper's own bundle access.
TEST_F(FUIHelperTest, ThePackagesComeFromTheAssetPackageRegistry) {
    XPlatform::Platform = EPlatform::Standalone;
    AppFolders::SetPackagePath((Root / "package").string());
    XPath::ReloadRoots();
    // Writes the entries as a zip file under the package root. Assets in these files carry the
    // full Assets/Content/ prefix, unlike the shorter keys in the fake.
    auto package = [&](const std::string& name, std::vector<platform::archive::ZipWriteEntry> entries) {
        const Bytes bytes = platform::archive::WriteZip(std::move(entries)).Bytes;
        fs::create_directories(Root / "package");
        std::ofstream(Root / "package" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    package("StreamingAssets",
            {{"AssetBundleManifest", B(R"({"bundles":{"shaders":[],"fui_battle_desc":[],"fui_battle_res":[]}})")}});
    package("shaders", {});
    package("fui_battle_desc", {{"Assets/Content/UI/Battle/Battle.json", B(Description)}});
    package("fui_battle_res", {{"Assets/Content/UI/Battle/bar.png", B("bar")}});
    // Answers every lookup with the default location, so the registry opens the files written
    // above.
    XResource::TryGetFixPath = [](std::string_view, const std::string& defUrl) { return FixPath{defUrl, ""}; };
    XAssetBundle::Clear();
    // Must follow the writing of the files and the reload of the roots, since the manifest is read
    // from there.
    XAssetBundle::InitializeNow();
    FUIHelper::Bundles = FUIHelper::AssetBundles();

    FUIHelper::AddPackage("Battle");
    // Empties only the UI library. The asset packages stay open, so the next AddPackage has to
    // register again from packages that are already loaded.
    UILayer::Packages.RemoveAllPackages();
    FUIHelper::AddPackage("Battle");  // the packages are open already: no second reference
    const platform::ui::UIPackage* added = UILayer::Packages.GetByName("Battle");
    ASSERT_NE(added, nullptr);
    EXPECT_NE(UILayer::Packages.CreateObject("Battle", "Main"), nullptr);
    ASSERT_NE(added->GetResource("bar.png"), nullptr);
    EXPECT_EQ(*added->GetResource("bar.png"), B("bar"));
    EXPECT_EQ(added->GetResource("Battle.json"), nullptr) << "the resources are the res package's";
    for (const char* name : {"fui_battle_desc", "fui_battle_res"}) {
        ASSERT_NE(XAssetBundle::GetLoadedAssetBundle(name), nullptr) << name;
        // A count of 2 would mean that the second AddPackage took another reference, which a
        // single release could not undo.
        EXPECT_EQ(XAssetBundle::GetLoadedAssetBundle(name)->ReferencedCount, 1) << name;
    }
    LogCapture log;
    FUIHelper::AddPackage("Absent");
    const std::vector<std::string> errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u) << "the registry's own miss line, then AddPackage's";
    EXPECT_NE(errors[0].find("fui_absent_desc"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[1], "加载FUI UI Bundle Error, bundleName:fui_absent_desc");
    EXPECT_EQ(XAssetBundle::GetLoadedAssetBundle("fui_absent_desc"), nullptr);
    // TearDown resets neither the registry nor the path hook, so this test clears both itself.
    XAssetBundle::Clear();
    XResource::TryGetFixPath = nullptr;
}

}  // namespace
}  // namespace app
