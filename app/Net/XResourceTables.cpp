// Downloaded tables are held to the rules of downloaded packages: a file is written only when its
// bytes are the ones the server's list names, applied only when they still are, and every name
// from a list is confined to the persistent folder ("/" allowed, as in "Map/Forest").
#include <memory>
#include <optional>

#include "app/Debug/Dbg.h"
#include "app/Net/VersionRecords.h"
#include "app/Net/WebRequestManager.h"
#include "app/Resource/TableT/SandboxStorage.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/XPath.h"
#include "app/Resource/XResource.h"
#include "app/Utility/AsciiCase.h"
#include "app/Utility/FileHelper.h"

namespace app {
namespace {

// Logs the refusal itself, so a caller only has to skip the name or give up. The check must come
// before the name is joined into a path.
bool IsStoreName(std::string_view name) {
    std::string error;
    if (FileHelper::CheckStoreName(name, error)) return true;
    Dbg::LogError("[hotfixcheck]refused table path \"" + std::string(name) + "\": " + error);
    return false;
}

// The lists and TableDatabase know a table by its bare name, the store by this path: "Map/Forest"
// becomes TablesPath, then "Map/Forest", then TableExtension.
std::string TablePath(std::string_view name) {
    return std::string(XPath::TablesPath) + std::string(name) + std::string(XPath::TableExtension);
}

// Returns none, with the reason in error, when the text is not a list. The bytes are only read, so
// DownloadTable can later save exactly what it parsed.
std::optional<TablesVersion> ParseList(const XResource::Bytes& bytes, std::string& error) {
    return TablesVersion::Read(FileHelper::DecodeUTF8CopyTo(bytes), error);
}

// The list the text archive ships; without one every table counts as changed (time 0).
TablesVersion ShippedList() {
    const std::string text = XResource::LoadUTF8Txt(std::string(XPath::JsonCfgPath) + std::string(XPath::TableVerJson));
    std::string error;
    // A shipped list that cannot be read is treated like a missing one: both give the empty list,
    // which any server list with a time above 0 outdates.
    std::optional<TablesVersion> list = text.empty() ? std::nullopt : TablesVersion::Read(text, error);
    return list ? *list : TablesVersion{};
}

// The list an earlier download saved, when its path is one the persistent folder may hold.
std::optional<TablesVersion> DownloadedList() {
    const std::string path = WebRequestManager::GetTableVerPath();
    if (path.empty() || !IsStoreName(path)) return std::nullopt;
    std::optional<SandboxStorage::Bytes> bytes = SandboxStorage::getInstance().Read(path);
    if (!bytes) return std::nullopt;
    std::string error;
    std::optional<TablesVersion> list = ParseList(*bytes, error);
    // Only an unreadable list is worth an error line here; having no saved list is the normal
    // state before the first download.
    if (!list) Dbg::LogError("[hotfixcheck]stored table list " + path + " cannot be read: " + error);
    return list;
}

// The stored copy of a file when its bytes are the ones the list names.
std::optional<SandboxStorage::Bytes> CheckedStoredFile(const std::string& path, const std::string& md5) {
    std::optional<SandboxStorage::Bytes> bytes = SandboxStorage::getInstance().Read(path);
    if (!bytes) return std::nullopt;
    // The digest is worked out again on each read, because the file may have changed since it was
    // stored, or may belong to another list than the one now saved.
    const std::string digest = XResource::CalcMD5CRC(*bytes);
    // Letter case in the digest does not count: "AB12" and "ab12" are the same md5.
    if (!EqualsIgnoringCase(digest, md5)) {
        Dbg::LogError("[hotfixcheck]stored file " + path + " is not the listed one, expected:" + md5 + " actual:" + digest);
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

// The archive is cached before the download starts, because DownloadTables compares the server's
// list with the one the archive ships. Started earlier, it could find no shipped list and fetch
// every table.
platform::engine::Routine XResource::async_LoadTextZip(FinishCallback onFinished) {
    XResource* inst = _inst.Get();
    platform::engine::RoutineHandle reading;
    if (inst != nullptr) reading = inst->StartRoutine(CacheTableZip());
    co_await reading;
    DownloadTable(std::move(onFinished));
}

// Fetches the server's table list, then the files it names, then applies the stored tables.
// Without a usable address or list path it finishes at once; when the list cannot be fetched or
// parsed, the tables of an earlier download are applied instead. Each of these ways ends in
// finish.
void XResource::DownloadTable(FinishCallback onFinished) {
    auto finish = [onFinished = std::move(onFinished)] {
        if (onFinished) onFinished();
    };
    const std::string rootUrl = WebRequestManager::GetCfgRoot();
    const std::string verListPath = WebRequestManager::GetTableVerPath();
    if (rootUrl.empty() || verListPath.empty() || !IsStoreName(verListPath)) {
        finish();
        return;
    }
    const std::string verListUrl = rootUrl + XPath::GetUniqueNameByFullpath(verListPath);
    auto tryLocal = [verListUrl, finish] {
        Dbg::LogWarning("Not found " + verListUrl + ", Just try local fix tables");
        LoadLocalFixTable();
        finish();
    };
    LoadBytes(
        verListUrl,
        [verListPath, rootUrl, tryLocal, finish](Bytes bytes) {
            std::string error;
            std::optional<TablesVersion> list = ParseList(bytes, error);
            if (!list) {
                tryLocal();
                return;
            }
            // Shared, so that copies of the completion callback hold one buffer. The move is
            // possible because the list has already been parsed out of the bytes.
            auto saved = std::make_shared<Bytes>(std::move(bytes));
            DownloadTables(*list, rootUrl, [verListPath, saved, finish] {
                // The list is saved only after every fetch has answered, and before
                // LoadLocalFixTable, which reads it back from the store. If the run stops earlier,
                // the old list stays, and files already replaced fail its md5 check and are passed
                // over.
                SandboxStorage::getInstance().Write(verListPath, *saved);
                LoadLocalFixTable();
                finish();
            });
        },
        tryLocal, nullptr, RequestKind::List);
}

// Brings the stored files in line with tablesVer, fetching just those whose md5 differs from the
// shipped one. A failed file does not fail the run: onFinished is still called, and the md5 check
// on reading decides later which copies count.
void XResource::DownloadTables(const TablesVersion& tablesVer, const std::string& RootUrl, FinishCallback onFinished) {
    const TablesVersion shipped = ShippedList();
    // Equal times count as up to date: with a shipped time of 7, a server list of 7 fetches
    // nothing and one of 8 goes on to compare the files.
    if (shipped.time >= tablesVer.time) {
        Dbg::LogWarning("current tables version is latest!");
        if (onFinished) onFinished();
        return;
    }
    struct Counters {
        int32_t Tried = 0;
        int32_t Answered = 0;
        bool AllStarted = false;  // a fetch that answers at once must not finish the run early
        bool Finished = false;
        FinishCallback OnFinished;
        void FinishWhenAllAnswered() {
            // With three fetches started and two answered, 2 < 3 keeps the run open; the third
            // answer closes it. Finished keeps OnFinished from being called twice.
            if (Finished || !AllStarted || Answered < Tried) return;
            Finished = true;
            if (OnFinished) OnFinished();
        }
    };
    auto counters = std::make_shared<Counters>();
    counters->OnFinished = std::move(onFinished);
    // Captures by reference, which holds only because it is called within this function. The
    // callbacks it hands on outlive the call and so capture copies and the shared counters.
    auto fetch = [&](const DownFileVersion& entry, const std::string& storedPath) {
        const std::string shippedMd5 = shipped.GetVersion(entry.path);
        if (EqualsIgnoringCase(shippedMd5, entry.md5)) {
            // The shipped copy is current: an override of an earlier download goes.
            SandboxStorage::getInstance().Write(storedPath, nullptr);
            return;
        }
        // Counted before anything can answer, so Answered never runs ahead of Tried.
        counters->Tried += 1;
        const std::string url = RootUrl + XPath::GetUniqueNameByFullpath(storedPath);
        Dbg::Log(url + ":" + entry.md5);
        const std::string md5 = entry.md5;
        auto answered = [counters] {
            counters->Answered += 1;
            counters->FinishWhenAllAnswered();
        };
        std::optional<std::string> temp = SandboxStorage::getInstance().TempPathFor(storedPath);
        // Without a temporary path there is no download, yet the file was counted as tried, so it
        // must also count as answered or the run would never finish.
        if (!temp) {
            answered();
            return;
        }
        // Streamed to a temporary file beside the stored copy, its md5 worked out on the way, as
        // packages are: the old copy is replaced only by the listed bytes.
        DownloadFile(
            url, *temp,
            [answered, url, storedPath, md5](DownloadedFile file) {
                if (EqualsIgnoringCase(file.Md5, md5)) {
                    SandboxStorage::getInstance().Adopt(storedPath, file.TempPath);
                } else {
                    Dbg::LogError("[hotfixcheck]DownloadTables md5 mismatch urlPath:" + url + " expected:" + md5 +
                                  " actual:" + file.Md5);
                    SandboxStorage::Discard(file.TempPath);
                }
                // Called after a mismatch too: the stored copy stays as it was and the run goes
                // on.
                answered();
            },
            answered);
    };
    // Table names get their folder and extension here, while langxml entries are already store
    // paths. A refused name is never counted, so it cannot hold up the end.
    for (const DownFileVersion& entry : tablesVer.tables)
        if (IsStoreName(entry.path)) fetch(entry, TablePath(entry.path));
    for (const DownFileVersion& entry : tablesVer.langxml)
        if (IsStoreName(entry.path)) fetch(entry, entry.path);
    counters->AllStarted = true;
    // Needed when nothing is left to answer: with no fetches, 0 < 0 is false and the run finishes
    // here.
    counters->FinishWhenAllAnswered();
}

// Hands the stored tables to TableDatabase when the downloaded list is newer than the shipped one;
// otherwise the shipped tables stand. The langxml files are not loaded here: LoadUTF8Xml looks
// them up when they are asked for.
void XResource::LoadLocalFixTable() {
    const std::optional<TablesVersion> downloaded = DownloadedList();
    if (!downloaded) return;
    if (ShippedList().time >= downloaded->time) return;
    for (const DownFileVersion& entry : downloaded->tables) {
        if (!IsStoreName(entry.path)) continue;
        const std::string path = TablePath(entry.path);
        // A listed table without a stored copy is normal, since DownloadTables deletes the copy
        // when the shipped one has the same md5.
        if (!SandboxStorage::getInstance().Contains(path)) continue;
        std::optional<SandboxStorage::Bytes> bytes = CheckedStoredFile(path, entry.md5);
        if (!bytes) continue;
        TableDatabase::SetHotTableText(entry.path, FileHelper::DecodeText(*bytes));
        Dbg::Log("load fix " + entry.path);
    }
}

// Prefers the downloaded copy only if its list is newer, its md5 differs from the shipped one and
// the stored bytes match it. In every other case the shipped text is returned. Both lists are read
// on each call, so a new download takes effect without a restart.
std::string XResource::LoadUTF8Xml(std::string_view path) {
    const std::optional<TablesVersion> downloaded = DownloadedList();
    if (downloaded && IsStoreName(path)) {
        const TablesVersion shipped = ShippedList();
        const std::string md5 = downloaded->GetVersion(path);
        if (downloaded->time > shipped.time && !EqualsIgnoringCase(md5, shipped.GetVersion(path)) &&
            SandboxStorage::getInstance().Contains(path)) {
            if (std::optional<SandboxStorage::Bytes> bytes = CheckedStoredFile(std::string(path), md5)) {
                Dbg::Log("load fix " + std::string(path));
                return FileHelper::DecodeText(*bytes);
            }
        }
    }
    return LoadUTF8Txt(path);
}

void XResource::LoadHotFix() {
    XResource* inst = _inst.Get();
    if (inst == nullptr) {
        Dbg::LogError("LoadHotFix Error, XResource is not initialised");
        return;
    }
    inst->StartRoutine(CacheHotFixTable());
}

// Waits for the list request only. The tables are loaded by a second routine, started from the
// callback and not awaited here.
platform::engine::Routine XResource::CacheHotFixTable() {
    XResource* inst = _inst.Get();
    platform::engine::RoutineHandle request;
    if (inst != nullptr) {
        request = inst->StartRoutine(RequestHotFixVer(std::string(XPath::TableVerJson), [](std::optional<std::string> text) {
            if (!text) return;
            std::string error;
            std::optional<TablesVersion> list = TablesVersion::Read(*text, error);
            // Looked up again because the answer comes later, when the instance may be gone.
            XResource* host = _inst.Get();
            if (!list || host == nullptr) {
                if (!list) Dbg::LogError("hot fix table list cannot be read: " + error);
                return;
            }
            host->StartRoutine(LoadHotFixTables(std::make_shared<const TablesVersion>(std::move(*list))));
        }));
    }
    co_await request;
}

// The arguments are taken by value because the routine still uses them after it has been
// suspended. The callback gets the text, or none when no answer came.
platform::engine::Routine XResource::RequestHotFixVer(std::string jsonName,
                                                      std::function<void(std::optional<std::string>)> callback,
                                                      ProgressCallback onProgress) {
    const std::string url = HotFixAddress + std::string(XPath::JsonCfgPath) + jsonName;
    // The outer pointer is shared with the request's callback; the optional inside tells a failed
    // request, which leaves it unset, from an empty answer.
    auto answer = std::make_shared<std::optional<Bytes>>();
    XResource* inst = _inst.Get();
    platform::engine::RoutineHandle request;
    if (inst != nullptr)
        request = inst->StartRoutine(
            RequestBytes(url, [answer](Bytes bytes) { *answer = std::move(bytes); }, nullptr, std::move(onProgress),
                         RequestKind::List));
    co_await request;
    if (!*answer) {
        Dbg::LogError("Request {0} Error from:{1}", jsonName, url);
        if (callback) callback(std::nullopt);
        co_return;
    }
    std::string text = FileHelper::DecodeUTF8(**answer);
    // Drops the three-byte UTF-8 byte order mark, so that the text starts with the list itself.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    if (callback) callback(std::move(text));
}

platform::engine::Routine XResource::LoadHotFixTables(std::shared_ptr<const TablesVersion> tablesVer) {
    for (const DownFileVersion& entry : tablesVer->tables) {
        const std::string url = HotFixAddress + TablePath(entry.path);
        Dbg::Log(url + ":" + entry.md5);
        const std::string name = entry.path;
        LoadBytes(url, [name](Bytes bytes) {
            TableDatabase::SetHotTableText(name, FileHelper::DecodeText(bytes));
            Dbg::Log("reload " + name);
        });
    }
    // Gives up one frame without waiting for the answers, each of which applies its own table.
    // This wait is also what makes the function a coroutine.
    co_await platform::engine::NextFrame();
}

}  // namespace app
