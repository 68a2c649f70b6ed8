// Asset packages: opening with dependencies and reference counts, objects and scenes loaded out of
// them, the copy a downloaded package must be to be used, and the loose assets of the Editor.
#include "app/Resource/XAssetBundle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Game/XPlatform.h"
#include "app/Resource/XPath.h"
#include "app/Resource/XResource.h"
#include "platform/archive/ZipWriter.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneManager.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using platform::engine::AppFolders;
using platform::engine::LogCapture;
using platform::engine::LogLevel;
using Bytes = std::vector<uint8_t>;

Bytes B(std::string_view s) { return {s.begin(), s.end()}; }

// Builds the JSON for one template whose root object has the given name. Nothing is escaped, so
// path and name must not hold quotes or backslashes.
std::string Template(const std::string& path, const std::string& name) {
    return R"({"templates":[{"path":")" + path + R"(","root":{"name":")" + name + R"("}}]})";
}

// Each test gets its own folder tree with small zip packages, but XAssetBundle, XResource,
// XPlatform and AppFolders keep static state. SetUp therefore puts that state into a known form,
// and TearDown undoes most of it while Engine is still alive. No package is opened in SetUp; a
// test calls InitializeNow when it wants the manifest read.
class XAssetBundleTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders, and the removal below clears what an earlier run with the same id left.
        Root = fs::temp_directory_path() / ("xassetbundle_test_" + std::to_string(::getpid()));
        fs::remove_all(Root);
        AppFolders::SetPackagePath((Root / "package").string());
        AppFolders::SetPersistentDataPath((Root / "persistent").string());
        {
            LogCapture quiet;
            // The roots are taken from AppFolders when this runs, so both folders have to be set
            // first.
            XPath::ReloadRoots();
        }
        XPlatform::Platform = EPlatform::Standalone;
        // Every package resolves to its default location with an empty checksum, so the files
        // written below are used until a test installs another lookup.
        XResource::TryGetFixPath = [](std::string_view, const std::string& defUrl) { return FixPath{defUrl, ""}; };
        XAssetBundle::Clear();
        XResource::Init(Engine);
        // "scene_scene" depends on "common", which depends on "d1" and "d2" (the manifest lists all).
        Package("StreamingAssets", {{"AssetBundleManifest",
                                     R"({"bundles":{"common":["d1","d2"],"d1":[],"d2":[],"shaders":[],)"
                                     R"("scene_scene":["d1","d2","common"],"gone":[]}})"}});
        // The manifest also lists "gone", but no file is written for it, which gives the tests a
        // known package that fails to open.
        Package("shaders", {});
        Package("d1", {});
        Package("d2", {});
        Package("common", {{"Assets/Content/Common/A.prefab", Template("Common/A.prefab", "A")},
                        {"Assets/Content/Common/B.prefab", Template("Common/B.prefab", "B")}});
        Package("scene_scene", {{"Assets/Content/Scene.scene", R"({"assets":["Common/A.prefab"]})"}});
    }
    // Packages are closed and their templates forgotten before the files go, and the path lookup
    // is dropped because a test may have set one that refers to its own locals.
    void TearDown() override {
        XAssetBundle::Clear();
        XResource::ForgetPackageTemplates();
        XResource::TryGetFixPath = nullptr;
        XPlatform::Platform = static_cast<EPlatform>(0);
        fs::remove_all(Root);
    }
    // Writes a zip named exactly like the package, without an extension, into the package folder.
    // Entry names are full asset paths such as "Assets/Content/Common/A.prefab".
    void Package(const std::string& name, std::vector<std::pair<std::string, std::string>> entries) {
        std::vector<platform::archive::ZipWriteEntry> zipped;
        for (auto& [entry, text] : entries) zipped.push_back({entry, B(text)});
        Write(Root / "package" / name, platform::archive::WriteZip(std::move(zipped)).Bytes);
    }
    static void Write(const fs::path& path, const Bytes& bytes) {
        // An output stream does not create folders, so the parents have to exist before it opens.
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Uses find so that asking does not add a record. A package that is not open counts as 0, the
    // same as a record with no references, so tests that care about the record itself call
    // contains.
    static int32_t Count(std::string_view name) {
        auto it = XAssetBundle::LoadedAssetBundles.find(name);
        return it == XAssetBundle::LoadedAssetBundles.end() ? 0 : it->second.ReferencedCount;
    }
    LogCapture Log;
    platform::engine::Engine Engine;
    fs::path Root;
};

TEST_F(XAssetBundleTest, DependenciesOpenFirstAndHoldOneReferencePerRecord) {
    XAssetBundle::InitializeNow();
    EXPECT_TRUE(XAssetBundle::_inited);
    EXPECT_EQ(Count("shaders"), 1);
    // Opening the registry also loads "shaders" and logs it, which would upset the exact list
    // compared below.
    Log.Clear();
    XAssetBundle::LoadAssetBundle("common");
    // Dependencies come in manifest order and the package itself last. Both paths in a message are
    // equal because the lookup set in SetUp returns the default location.
    EXPECT_EQ(Log.Texts(LogLevel::Info),
              (std::vector<std::string>{"load [d1] from:" + XPath::GetAbPath("d1") + " org:" + XPath::GetAbPath("d1"),
                                        "load [d2] from:" + XPath::GetAbPath("d2") + " org:" + XPath::GetAbPath("d2"),
                                        "load [common] from:" + XPath::GetAbPath("common") + " org:" + XPath::GetAbPath("common")}));
    // The second load raises "common" from 1 to 2 but leaves d1 and d2 at 1, since a record takes
    // its dependency references once, when it is made.
    XAssetBundle::LoadAssetBundle("common");
    EXPECT_EQ(Count("common"), 2);
    EXPECT_EQ(Count("d1"), 1);
    EXPECT_EQ(Count("d2"), 1);
    ASSERT_NE(XAssetBundle::GetLoadedAssetBundle("common"), nullptr);

    // Unloading releases the dependencies at once; the package keeps its second reference.
    XAssetBundle::UnloadAssetBundle("common");
    EXPECT_EQ(Count("common"), 1);
    EXPECT_FALSE(XAssetBundle::LoadedAssetBundles.contains("d1"));
    EXPECT_FALSE(XAssetBundle::LoadedAssetBundles.contains("d2"));
    // The count goes from 1 to 0 and the record is erased. The dependencies are already gone, so
    // this second unload must cope with their absence.
    XAssetBundle::UnloadAssetBundle("common");
    EXPECT_FALSE(XAssetBundle::LoadedAssetBundles.contains("common"));
    // A name that is not open does nothing.
    XAssetBundle::UnloadAssetBundle("common");
    EXPECT_EQ(Count("shaders"), 1);
}

TEST_F(XAssetBundleTest, AMissingPackageGivesANullHandleThatTheNextLookupRemoves) {
    XAssetBundle::InitializeNow();
    XAssetBundle::LoadAssetBundle("gone");
    // The failed open still leaves a record. GetLoadedAssetBundle then returns null and erases it,
    // so contains has to be checked before that call.
    ASSERT_TRUE(XAssetBundle::LoadedAssetBundles.contains("gone"));
    EXPECT_EQ(XAssetBundle::GetLoadedAssetBundle("gone"), nullptr);
    EXPECT_FALSE(XAssetBundle::LoadedAssetBundles.contains("gone"));
    Log.Clear();
    // LoadAsset opens the package by itself, finds the null handle, logs the error and leaves no
    // record behind, so a later load starts afresh.
    EXPECT_EQ(XAssetBundle::LoadAsset("gone", "Gone/X.prefab"), nullptr);
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "LoadAssetBundle Error bundle = null:gone"));
    EXPECT_FALSE(XAssetBundle::LoadedAssetBundles.contains("gone"));
    // A missing asset of an open package names package, asset and entry.
    EXPECT_EQ(XAssetBundle::LoadAsset("common", "Common/C.prefab"), nullptr);
    EXPECT_TRUE(Log.Contains(LogLevel::Error,
                             "LoadAssetBundle Error async.Object = null:common  Common/C.prefab  Assets/Content/Common/C.prefab"));
}

TEST_F(XAssetBundleTest, LoadsBeforeTheRegistryOpensAreRefused) {
    // InitializeNow is left out on purpose: without a manifest the dependencies are unknown, so
    // the load is refused and no record is made.
    XAssetBundle::LoadAssetBundle("common");
    EXPECT_TRUE(Log.Contains(LogLevel::Error,
                             "AssetBundle未初始化，Manifest == null 是否未调用 AssetBundleManager.Initialize()"));
    EXPECT_TRUE(XAssetBundle::LoadedAssetBundles.empty());
}

TEST_F(XAssetBundleTest, ObjectsLoadOutOfTheirPackagesAndCountEveryLoad) {
    XAssetBundle::InitializeNow();
    platform::engine::SceneObject* a = XResource::LoadObject("Common/A.prefab");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Name(), "A");
    // The same template again, also by the path without its extension.
    EXPECT_EQ(XResource::LoadObject("Common/A"), a);
    ASSERT_NE(XResource::LoadObject("Common/B.prefab"), nullptr);
    // Three LoadObject calls make three references: A with its extension, A without it, and B. The
    // repeated load of A counts although it returns the same pointer.
    EXPECT_EQ(Count("common"), 3);
    platform::engine::SceneObject* copy = XResource::LoadGameObject("Common/B.prefab");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "B");
    Log.Clear();
    EXPECT_EQ(XResource::LoadObject(""), nullptr);
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "LoadObject error, resource is null"));
    // Every package closing at once takes its templates with it.
    XAssetBundle::OnAllBundlesClosed = XResource::ForgetPackageTemplates;
    XAssetBundle::ResetBundleCache();
    // The hook is static and would otherwise stay set for the tests that follow.
    XAssetBundle::OnAllBundlesClosed = nullptr;
    EXPECT_EQ(Engine.Templates().Find("Common/A.prefab"), nullptr);
    EXPECT_EQ(Count("common"), 0);
}

TEST_F(XAssetBundleTest, AScenePackageOpensWhatTheSceneUsesBeforeTheSceneIsBuilt) {
    XAssetBundle::InitializeNow();
    bool sawTemplate = false;
    // The builder runs when the scene is built, so the flag records whether the template was there
    // at that moment and not merely by the end of the load.
    Engine.Scenes().Register("Assets/Content/Scene.scene", [&](platform::engine::Engine& e) {
        sawTemplate = e.Templates().Find("Common/A.prefab") != nullptr;
    });
    std::string finished;
    XResource::LoadScene("Scene.scene", platform::engine::SceneLoadMode::Additive,
                         [&](std::string name) { finished = std::move(name); });
    // Loading needs frames to go forward. The limit of five ends the loop if the callback never
    // comes, and the check after it then fails instead of the test hanging.
    for (int i = 0; i < 5 && finished.empty(); ++i) Engine.RunFrame();
    EXPECT_EQ(finished, "Assets/Content/Scene.scene");
    EXPECT_TRUE(sawTemplate);
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "Load Scene AssetBundle:scene_scene"));
    // The scene package depends on "common" and its scene also lists an asset from there, so the
    // test asks for at least one reference and not an exact count.
    EXPECT_GE(Count("common"), 1);
    XResource::UnloadScene("Scene.scene");
    // The scene is looked up only after one more frame, which gives the unload a step in which to
    // finish; 0 means it is not open.
    Engine.RunFrame();
    EXPECT_EQ(Engine.Scenes().FindOpen("Assets/Content/Scene.scene"), 0u);
}

TEST_F(XAssetBundleTest, ADownloadedPackageIsUsedOnlyWhenItIsTheListedOne) {
    std::vector<platform::archive::ZipWriteEntry> entries;
    // The root is called "NewA" while the shipped package has "A", so the loaded name tells which
    // of the two files was used.
    entries.push_back({"Assets/Content/Common/A.prefab", B(Template("Common/A.prefab", "NewA"))});
    const Bytes downloaded = platform::archive::WriteZip(std::move(entries)).Bytes;
    const fs::path copy = Root / "persistent" / "bundles" / "common";
    Write(copy, downloaded);
    struct Case {
        std::string Md5;
        std::string Name;
    };
    const std::string md5 = XResource::CalcMD5CRC(downloaded);
    std::string upper = md5;
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The right checksum selects the downloaded copy in lower or upper case. "0123" does not
    // match, so loading falls back to the shipped package and gives "A".
    for (const Case& c : {Case{md5, "NewA"}, Case{upper, "NewA"}, Case{"0123", "A"}}) {
        XResource::TryGetFixPath = [&](std::string_view name, const std::string& defUrl) {
            return name == "common" ? FixPath{copy.string(), c.Md5} : FixPath{defUrl, ""};
        };
        // Open packages and known templates would satisfy the next load without touching the
        // files, so both are dropped before each case.
        XAssetBundle::Clear();
        XResource::ForgetPackageTemplates();
        XAssetBundle::InitializeNow();
        platform::engine::SceneObject* a = XResource::LoadObject("Common/A.prefab");
        ASSERT_NE(a, nullptr) << c.Md5;
        EXPECT_EQ(a->Name(), c.Name) << c.Md5;
    }
}

TEST_F(XAssetBundleTest, TheEditorReadsLooseTemplatesAndOpensNoPackage) {
    XPlatform::Platform = EPlatform::Editor;
    XAssetBundle::InitializeNow();
    EXPECT_TRUE(XAssetBundle::_inited);
    // The Editor counts as initialized although it has no manifest, so an empty manifest does not
    // by itself mean that InitializeNow was missed.
    EXPECT_FALSE(XAssetBundle::_manifest);
    Engine.Templates().LoadDescriptions(Template("Loose/L.prefab", "L"), "loose");
    EXPECT_NE(XResource::LoadObject("Loose/L.prefab"), nullptr);
    // The shipped "common" package does hold this asset, but in the Editor just the loaded
    // descriptions are searched, so the answer is null.
    EXPECT_EQ(XResource::LoadObject("Common/A.prefab"), nullptr);
    EXPECT_TRUE(XAssetBundle::LoadedAssetBundles.empty());
    Log.Clear();
    EXPECT_EQ(XAssetBundle::LoadAssetBundleObject("Common/A.prefab"), nullptr);
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "LoadEditorAsset Error, 当前不是Editor:Editor"));
}

}  // namespace
}  // namespace app
