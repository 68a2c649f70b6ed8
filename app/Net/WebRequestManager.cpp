/*
 * Checks the content server for updated packages, downloads the changed ones into the sandbox
 * store and steers later loads to them. InitRequest must succeed first, because it fills updCfg,
 * from which the other steps take their root addresses and the path of the version list.
 * DownFixBundlesJson fetches that list, DownloadBundles compares it with the packaged and the
 * stored one, and the new list is stored after its entries have been handled. TryGetFixPath then
 * uses the stored list to choose between a downloaded package and the default address.
 */
#include "app/Net/WebRequestManager.h"

#include <filesystem>
#include <memory>

#include "app/Debug/Dbg.h"
#include "app/Game/EStartTips.h"
#include "app/Game/StartTipsDeploy.h"
#include "app/Game/XPlatform.h"
#include "app/Net/Http.h"
#include "app/Resource/TableT/SandboxStorage.h"
#include "app/Resource/XPath.h"
#include "app/Utility/AsciiCase.h"
#include "app/Utility/FileHelper.h"

namespace app {
namespace {

std::string TextOf(const XResource::Bytes& bytes) { return FileHelper::DecodeUTF8CopyTo(bytes); }

// A list path from the server names a file below the persistent folder, never one outside it.
bool IsStorePath(std::string_view path) {
    std::string error;
    if (FileHelper::CheckStoreName(path, error)) return true;
    Dbg::LogError("[hotfixcheck]refused list path \"" + std::string(path) + "\": " + error);
    return false;
}

}  // namespace

// The same test as IsStorePath but without a log line: DownloadBundles logs its own refusal, and
// TryGetFixPath simply falls back to the default address.
bool WebRequestManager::IsPackageName(std::string_view name) {
    std::string error;
    return FileHelper::CheckStoreName(name, error);
}

bool WebRequestManager::HasWebInit() {
    // In Windows debug mode the settings are a loose file below the root path; otherwise they are
    // looked up in the text cache by unique name. The error_code overload turns a file system
    // error into false instead of an exception.
    if (XPlatform::isWindowsDebug) {
        std::error_code ec;
        return std::filesystem::is_regular_file(XPath::RootPath() + std::string(WebInitPath), ec);
    }
    return XResource::ZipTextCache.contains(XPath::GetUniqueNameByFullpath(WebInitPath));
}

// An id without a row shows nothing. Until SetTips is bound, the text goes to the log.
void WebRequestManager::ShowTip(int32_t id) {
    std::shared_ptr<const StartTipsDeploy> row = StartTipsDeploy::GetDeploy(id);
    if (!row) return;
    if (SetTips) {
        SetTips(row->tips);
    } else {
        Dbg::Log(row->tips);
    }
}

// Passes true only when updCfg holds a freshly parsed answer. Every failure passes false and
// leaves updCfg as it was, so start-up can go on without an upgrade.
void WebRequestManager::InitRequest(std::function<void(bool)> onFinished) {
    auto finish = [onFinished](bool upgrade) {
        if (onFinished) onFinished(upgrade);
    };
    std::string error;
    std::optional<WebInitCfg> cfg = WebInitCfg::Read(XResource::LoadUTF8Txt(WebInitPath), error);
    if (!cfg) {
        Dbg::LogWarning(std::string(WebInitPath) + " can't parse! " + error + ", Just skip upgrade");
        finish(false);
        return;
    }
    const std::string url = cfg->GetRequestUrl();
    Dbg::Log("XResource.LoadBytes from:" + url);
    XResource::LoadBytes(
        url,
        [url, finish](XResource::Bytes bytes) {
            if (bytes.empty()) {
                Dbg::LogWarning(url + " download empty!");
                finish(false);
                return;
            }
            const std::string text = TextOf(bytes);
            Dbg::Log(Http::ShowBodies() ? text : url + ": " + std::to_string(bytes.size()) + " bytes");
            std::string readError;
            std::optional<UpgradeConfig> answer = UpgradeConfig::Read(text, readError);
            if (!answer) {
                Dbg::LogError(url + " download can't parse! " + readError);
                finish(false);
                return;
            }
            // Stored before finish, because the callback may ask for the roots and list paths
            // straight away.
            updCfg = std::move(answer);
            finish(true);
        },
        [url, finish] {
            Dbg::LogWarning("Not found " + url + ", Just skip upgrade");
            finish(false);
        },
        // The check has no deadline of its own in the content server's protocol; a list's keeps a
        // hung server from holding start-up.
        nullptr, XResource::RequestKind::List);
}

// These getters return "" both before a configuration has been read and when its section is
// missing, so callers need only test for empty. The path of the bundle list comes from the Text
// section, not from Bundles.
std::string WebRequestManager::GetCfgRoot() { return updCfg && updCfg->Text ? updCfg->Text->Root : ""; }
std::string WebRequestManager::GetTableVerPath() { return updCfg && updCfg->Text ? updCfg->Text->TablesVer : ""; }
std::string WebRequestManager::GetBundlesRoot() { return updCfg && updCfg->Bundles ? updCfg->Bundles->Root : ""; }
std::string WebRequestManager::GetBundlesVerPath() { return updCfg && updCfg->Text ? updCfg->Text->BundlesVer : ""; }

// OnFinish is called on every path, including a missing configuration and a refused list path, and
// does not say whether anything was updated.
void WebRequestManager::DownFixBundlesJson(FinishCallback OnFinish, ProgressCallback OnProgress) {
    auto finish = [OnFinish] {
        if (OnFinish) OnFinish();
    };
    const std::string root = GetCfgRoot();
    const std::string listPath = GetBundlesVerPath();
    Dbg::LogWarning("rootUrl:" + root + ", verListPath:" + listPath);
    // The list path is checked before any request because it later serves as the name under which
    // the list is stored.
    if (root.empty() || listPath.empty() || !IsStorePath(listPath)) {
        finish();
        return;
    }
    // The list is fetched by its unique name but stored under listPath, so the two must not be
    // swapped.
    const std::string listUrl = root + XPath::GetUniqueNameByFullpath(listPath);
    XResource::LoadBytes(
        listUrl,
        [listUrl, listPath, finish, OnProgress](XResource::Bytes bytes) {
            OnBundleListAnswer(listUrl, listPath, std::move(bytes), finish, OnProgress);
        },
        [listUrl, finish] {
            Dbg::LogWarning("Not found " + listUrl + ", Just try local fix bundles");
            ShowTip(EStartTips::HotFixDownloadFailed);
            finish();
        },
        nullptr, XResource::RequestKind::List);
}

void WebRequestManager::OnBundleListAnswer(const std::string& listUrl, const std::string& listPath,
                                           XResource::Bytes bytes, FinishCallback OnFinish,
                                           ProgressCallback OnProgress) {
    std::string error;
    std::optional<BundlesVersion> list = BundlesVersion::Read(TextOf(bytes), error);
    if (!list) {
        Dbg::LogError(listUrl + " config to BundlesVersion error: " + error);
        OnFinish();
        return;
    }
    // Keeps the list exactly as received for writing to the store. The shared_ptr lets copies of
    // the completion share one buffer, which has to outlive this call while downloads are running.
    auto raw = std::make_shared<XResource::Bytes>(std::move(bytes));
    // Writing the list comes last: once stored, its time makes DownloadBundles treat the same list
    // as already applied. If the game stops earlier, the old list is still in place and the next
    // start compares again. The cache is reset after the write, and only then is the caller told.
    auto completion = [raw, listPath, OnFinish] {
        SandboxStorage::getInstance().Write(listPath, *raw);
        if (ResetBundleCache) ResetBundleCache();
        OnFinish();
    };
    // False means the completion was not taken up, so OnFinish is called here; true means the
    // completion calls it. Either way the caller hears once.
    if (!DownloadBundles(*list, GetBundlesRoot(), completion, OnProgress)) {
        Dbg::LogWarning("[hotfixcheck]Version don't need upgrade!");
        OnFinish();
    }
}

// A missing or unreadable packaged list gives an empty one with time 0, so a server list with any
// positive time counts as newer.
BundlesVersion WebRequestManager::GetPkgBundlesVersion() {
    const std::string path = std::string(XPath::JsonCfgPath) + std::string(BundlesJson);
    // Content without a packaged list has an empty one, quietly: this is asked on every package
    // open.
    if (XPlatform::isWindowsDebug) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(XPath::RootPath() + path, ec)) return {};
    } else if (!XResource::ZipTextCachePkg.contains(XPath::GetUniqueNameByFullpath(path))) {
        return {};
    }
    std::string error;
    std::optional<BundlesVersion> list = BundlesVersion::Read(XResource::LoadUTF8TxtPkg(path), error);
    if (!list) {
        Dbg::LogError(path + " config to BundlesVersion error: " + error);
        return {};
    }
    return std::move(*list);
}

// The path comes from updCfg, so a stored list cannot be found before InitRequest has succeeded.
// None also covers a refused path, a file not yet stored and an unreadable one. The list is read
// from the store again on each call.
std::optional<BundlesVersion> WebRequestManager::GetLocalBundlesVersion() {
    const std::string listPath = GetBundlesVerPath();
    if (listPath.empty() || !IsStorePath(listPath)) return std::nullopt;
    std::optional<SandboxStorage::Bytes> bytes = SandboxStorage::getInstance().Read(listPath);
    if (!bytes) return std::nullopt;
    std::string error;
    std::optional<BundlesVersion> list = BundlesVersion::Read(TextOf(*bytes), error);
    if (!list) Dbg::LogError(listPath + " config to BundlesVersion error: " + error);
    return list;
}

// Returns false when there is nothing to do, and then onFinished is never called. After true it is
// called once every entry is handled, which may be before this function returns if no download is
// needed.
bool WebRequestManager::DownloadBundles(const BundlesVersion& bundlesVer, const std::string& RootUrl,
                                        FinishCallback onFinished, ProgressCallback onProgress) {
    const std::optional<BundlesVersion> local = GetLocalBundlesVersion();
    const BundlesVersion pkg = GetPkgBundlesVersion();
    // The server list must be newer than both others. With package time 100 and stored time 120, a
    // server time of 110 passes this test but stops at the next; 130 passes both.
    if (bundlesVer.time <= pkg.time) {
        Dbg::LogWarning("[hotfixcheck]package bundles version is latest!");
        return false;
    }
    if (local && bundlesVer.time <= local->time) {
        Dbg::LogWarning("[hotfixcheck]prev upgrade bundles version is latest!");
        return false;
    }
    if (bundlesVer.bundles.empty()) return false;
    Dbg::Log("DownloadBundles time compare => local:{0} download:{1}", pkg.time, bundlesVer.time);

    struct Counters {
        // The number of entries in the list, set before the loop so that an early answer cannot
        // look like the last one.
        int32_t TryCount = 0;
        // Entries handled so far, whether skipped, stored or failed. Each entry must add exactly
        // one on whichever path it takes, or the finish is never reached or comes too early.
        int32_t DownCount = 0;
        // Keeps OnFinished from running twice when the last answer arrives inside the loop and the
        // check after the loop follows.
        bool Finished = false;
        FinishCallback OnFinished;
        ProgressCallback OnProgress;

        void Report() const {
            if (OnProgress) OnProgress(DownCount, TryCount);
        }
        void FinishWhenAllHandled() {
            // With three entries, one unchanged, one failed and one stored, DownCount reaches 3
            // and the finish runs; a failure does not hold it up.
            if (Finished || DownCount < TryCount) return;
            Finished = true;
            if (OnFinished) OnFinished();
        }
    };
    // Shared by the download callbacks, which may run after this function has returned.
    auto counters = std::make_shared<Counters>();
    counters->TryCount = static_cast<int32_t>(bundlesVer.bundles.size());
    counters->OnFinished = std::move(onFinished);
    counters->OnProgress = std::move(onProgress);

    for (const DownFileVersion& entry : bundlesVer.bundles) {
        // Skipped entries do not report themselves; their count shows up in the report of the next
        // pass or the next answer.
        counters->Report();
        const std::string pkgMd5 = pkg.GetVersion(entry.path);
        // Letter case is ignored, so "AB12" in one list matches "ab12" in the other.
        if (EqualsIgnoringCase(pkgMd5, entry.md5)) {
            counters->DownCount += 1;
            Dbg::Log("DownloadBundles " + entry.path + " same md5 => package:" + pkgMd5 + " download:" + entry.md5);
            continue;
        }
        if (local) {
            const std::string localMd5 = local->GetVersion(entry.path);
            if (EqualsIgnoringCase(localMd5, entry.md5)) {
                counters->DownCount += 1;
                Dbg::Log("DownloadBundles " + entry.path + " same md5 => local:" + localMd5 + " download:" + entry.md5);
                continue;
            }
        }
        Dbg::Log("DownloadBundles tryCount:{0}, download:{1}", counters->TryCount, counters->DownCount);
        // Counts a failure as handled, so one bad package cannot keep start-up waiting. Used both
        // directly in the loop and from the download callbacks.
        auto failed = [counters](const std::string& url) {
            Dbg::LogWarning("DownloadBundles err urlPath:" + url);
            counters->DownCount += 1;
            Dbg::LogWarning("DownloadBundles err downCount:{0}", counters->DownCount);
            counters->Report();
            counters->FinishWhenAllHandled();
        };
        // Checked before the path becomes part of a store name or an address. The refusal goes
        // through failed so that the entry is still counted.
        if (!IsPackageName(entry.path)) {
            Dbg::LogError("[hotfixcheck]refused package name \"" + entry.path + "\"");
            failed(entry.path);
            continue;
        }
        const std::string url = RootUrl + XPath::GetUniqueNameByFullpath(entry.path);
        Dbg::Log(url + ":" + entry.md5);
        // Copied because entry refers into the caller's list, which may be gone by the time a
        // download answers.
        const std::string path = entry.path;
        const std::string md5 = entry.md5;
        const std::string storeName = std::string(FixBundleFolder) + path;
        std::optional<std::string> temp = SandboxStorage::getInstance().TempPathFor(storeName);
        if (!temp) {
            failed(url);
            continue;
        }
        // The package goes to the disk as it arrives, its md5 worked out on the way, so neither
        // the memory nor a frame pays for its size.
        XResource::DownloadFile(
            url, *temp,
            [counters, failed, url, path, md5, storeName](XResource::DownloadedFile file) {
                // A package replaces the old copy only when it is the one the list names.
                if (md5.empty() || !EqualsIgnoringCase(file.Md5, md5)) {
                    Dbg::LogError("[hotfixcheck]DownloadBundles md5 mismatch urlPath:" + url + " expected:" + md5 +
                                  " actual:" + file.Md5 + " size:" + std::to_string(file.Size));
                    // The rejected file is still only a temporary one, so dropping it leaves any
                    // earlier stored copy untouched.
                    SandboxStorage::Discard(file.TempPath);
                    failed(url);
                    return;
                }
                // Reached only with a matching md5. The file then takes its place under storeName,
                // and a failure here counts as a failed download.
                if (!SandboxStorage::getInstance().Adopt(storeName, file.TempPath)) {
                    failed(url);
                    return;
                }
                Dbg::Log("[hotfixcheck]DownloadBundles ok urlPath:" + url);
                // Called after the new file is in place, so a reload that follows finds the new
                // copy. It gets the path from the list, without the store folder.
                if (UnloadAssetBundle) UnloadAssetBundle(path);
                // Count, report, then finish: the progress callback sees the full count before
                // OnFinished runs.
                counters->DownCount += 1;
                counters->Report();
                Dbg::Log("[hotfixcheck]DownloadBundles ok downCount:{0}", counters->DownCount);
                counters->FinishWhenAllHandled();
            },
            [failed, url] { failed(url); });
    }
    // When every entry was skipped or refused, no download will answer, so the finish has to come
    // from here.
    counters->FinishWhenAllHandled();
    return true;
}

bool WebRequestManager::HasFixBundle(std::string_view assetBundleName) {
    const std::optional<BundlesVersion> local = GetLocalBundlesVersion();
    if (!local) return false;
    const BundlesVersion pkg = GetPkgBundlesVersion();
    // The stored list counts only while it is newer than the packaged one, so a game update with a
    // later list puts old downloads out of use. With times 120 and 100, a package listed as "a1"
    // in one and "b2" in the other is replaced; equal md5 values, or a name in neither list, keep
    // the packaged copy.
    if (local->time <= pkg.time || local->GetVersion(assetBundleName) == pkg.GetVersion(assetBundleName)) return false;
    Dbg::Log("[hotfixcheck] use hotfix =>" + std::string(assetBundleName));
    return true;
}

// Only builds the path; TryGetFixPath checks the name before and the file's existence after.
std::string WebRequestManager::GetFixBundleUrl(std::string_view assetBundleName) {
    return SandboxStorage::getInstance().FullPath(std::string(FixBundleFolder) + std::string(assetBundleName));
}

FixPath WebRequestManager::TryGetFixPath(std::string_view assetBundleName, const std::string& defUrl) {
    // Without a configuration the path of the stored list is unknown, so XResource decides
    // instead.
    if (!updCfg) return XResource::TryGetFixPathWithoutUpgrade(assetBundleName, defUrl);
    // The name is checked first, since it is about to be joined to a folder path. The default
    // address is returned with an empty md5.
    if (!IsPackageName(assetBundleName) || !HasFixBundle(assetBundleName)) return FixPath{defUrl, ""};
    const std::string path = GetFixBundleUrl(assetBundleName);
    std::error_code ec;
    // A listed package may have no file, for example after a failed download; the load then falls
    // back to the default address.
    if (!std::filesystem::is_regular_file(path, ec)) {
        Dbg::LogError("Fix bundle not found " + path + " !");
        return FixPath{defUrl, ""};
    }
    Dbg::LogWarning("[hotfixcheck]load resource " + std::string(assetBundleName) + " use fixed:" + path);
    // The stored list names the copy the file must be; the loader checks it before use.
    return FixPath{path, GetLocalBundlesVersion()->GetVersion(assetBundleName)};
}

}  // namespace app
