// The text archive "textzip" as the application reads it: the shipped and the effective copy held
// in memory by entry name, and every text read of tables, settings and scripts served from there
// (or from loose files below XPath::RootPath in desktop debug mode). Also the behaviour on the
// kept-alive "XResource" object that runs the archive and URL routines.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archive/ZipArchive.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneManager.h"
#include "platform/http/HttpGet.h"

namespace platform::engine {
class Engine;
class SceneObject;
}

namespace app {

struct TablesVersion;

// Where a package file is to be read from, as the content updater answers it. Md5 is the digest
// the downloaded package list gives the file when Path is a downloaded copy.
struct FixPath {
    std::string Path;
    std::string Md5;
};
using FixPathProvider = std::function<FixPath(std::string_view name, const std::string& defUrl)>;

class XResource : public platform::engine::Component {
public:
    using Bytes = std::vector<uint8_t>;

    // The behaviour that runs the routines of this class; set by Init.
    static inline platform::engine::Ref<XResource> _inst;
    // Creates the kept-alive scene object "XResource" with this behaviour, once.
    static void Init(platform::engine::Engine& engine);
    // The limits of the URL reads: connect time, minimum rate, size cap (tests shorten them).
    static inline platform::http::HttpTimeouts RequestTimeouts;
    // What a read is: a version list or answer (small, needed before start-up goes on), or a file
    // (a package, a table). Each kind has its own wall-clock deadline.
    enum class RequestKind : uint8_t { List, File };
    static inline long ListDeadlineMs = 30 * 1000;
    static inline long FileDeadlineMs = 10 * 60 * 1000;
    static platform::http::HttpTimeouts LimitsFor(RequestKind kind);
    // Archive entry name to the entry's stored bytes (uncompressed, still scrambled where stored so).
    using TextCache = std::map<std::string, Bytes, std::less<>>;

    // The effective text content: the shipped archive with the downloaded archive's entries over it.
    static inline TextCache ZipTextCache;
    // The archive exactly as shipped in the package folder.
    static inline TextCache ZipTextCachePkg;

    // The content updater's choice of copy; until it knows an upgrade configuration it answers
    // with the default path (the stand-in below).
    static inline FixPathProvider TryGetFixPath;
    static FixPath TryGetFixPathWithoutUpgrade(std::string_view name, const std::string& defUrl);

    // The shipped archive's file when a program names another one; empty: the package folder's.
    static inline std::string ShippedTextZip;
    static std::string ShippedTextZipPath();

    // Routine: fills ZipTextCachePkg from the shipped archive and ZipTextCache from the copy the
    // updater names (the downloaded one only when its md5 matches), reading a "jar:" location over
    // RequestBytes. Does nothing in desktop debug mode.
    static platform::engine::Routine CacheTableZip();
    // The same at once, for programs without frames, from a plain file: the package folder's
    // archive, or the one a program was told to use.
    static void CacheTableZipFromFiles();
    static void CacheTableZipFromFiles(const std::string& shipped);
    // Copies every readable entry of the archive bytes into `cache`, replacing entries of the same
    // name and keeping the others. False (cache unchanged) when the bytes are refused as an archive.
    static bool ReadArchiveInto(std::span<const uint8_t> bytes, TextCache& cache, std::string_view path);

    static std::string LoadTableText(std::string_view path);
    static std::string LoadUTF8Txt(std::string_view path, bool fromBuild = false);
    static std::string LoadUTF8TxtPkg(std::string_view path, bool fromBuild = false);
    static bool CheckTSExists(std::string_view fullPath);

    // The bytes of the entry named by the archive key of resourcePath, or nullopt; the archive
    // is closed afterwards.
    static std::optional<Bytes> GetFileInZip(std::unique_ptr<platform::archive::ZipArchive> zip,
                                             std::string_view resourcePath);
    static std::string GetTextFromZip(std::unique_ptr<platform::archive::ZipArchive> zip,
                                      std::string_view resourcePath);

    // MD5 of the bytes as 32 lower-case hex digits.
    static std::string CalcMD5CRC(std::string_view bytes);
    static std::string CalcMD5CRC(std::span<const uint8_t> bytes);

    using BytesCallback = std::function<void(Bytes)>;
    using ErrorCallback = std::function<void()>;
    using ProgressCallback = std::function<void(float)>;
    using TextCallback = std::function<void(std::string)>;
    // Start RequestBytes / RequestText on _inst.
    static void LoadBytes(std::string fullPath, BytesCallback onSuccess, ErrorCallback onError = nullptr,
                          ProgressCallback onProgress = nullptr, RequestKind kind = RequestKind::File);
    static void LoadText(std::string fullPath, TextCallback callBack);
    // Routine: GETs the URL into memory, reporting progress every frame until done; then onSuccess
    // with the bytes, or the warning "RequestFile:" and onError.
    static platform::engine::Routine RequestBytes(std::string fullPath, BytesCallback onSuccess, ErrorCallback onError,
                                                  ProgressCallback onProgress, RequestKind kind = RequestKind::File);
    // A file read streamed to tempPath instead of memory, its MD5 worked out on the way; on success
    // the caller owns the file at tempPath (to rename into place or delete), on failure it is gone
    // (the warning "RequestFile:" is logged).
    struct DownloadedFile {
        std::string TempPath;
        std::string Md5;
        uint64_t Size = 0;
    };
    using FileCallback = std::function<void(DownloadedFile)>;
    static void DownloadFile(std::string fullPath, std::string tempPath, FileCallback onSuccess,
                             ErrorCallback onError = nullptr, ProgressCallback onProgress = nullptr);
    static platform::engine::Routine RequestFile(std::string fullPath, std::string tempPath, FileCallback onSuccess,
                                                 ErrorCallback onError, ProgressCallback onProgress);
    // Routine: GETs the URL as UTF-8 text; callBack always comes, with "" after an error.
    static platform::engine::Routine RequestText(std::string fullPath, TextCallback callBack);

    // Scenes by content path ("Launcher.scene"): the engine's scene "Assets/Content/" + levelName,
    // single (replacing the open scenes) or additive. onFinished gets that full name once the scene
    // is open; a scene the engine cannot load is logged and onFinished never comes.
    using SceneCallback = std::function<void(std::string)>;
    static void LoadScene(std::string levelName, platform::engine::SceneLoadMode mode,
                          SceneCallback onFinished = nullptr);
    static platform::engine::Routine LoadSceneAsync(std::string levelName, platform::engine::SceneLoadMode mode,
                                                    SceneCallback onFinished = nullptr);

    // Starts the engine's unload of the scene "Assets/Content/" + levelName.
    static void UnloadScene(std::string_view levelName);

    // The template at a content path. On the Editor platform (loose assets) from the templates the
    // engine holds; elsewhere read from its asset package (one more reference on the package per
    // call) into the engine's templates, unless the engine already holds a template of that path
    // that was made otherwise (by code or from loose files). A path without an extension means its
    // ".prefab" template. Null when the path is empty (logged "LoadObject error, resource is null"),
    // when no template is there (the package loader logs why) and before Init.
    static platform::engine::SceneObject* LoadObject(std::string_view path);
    // A new top-level scene object instantiated from LoadObject's template, or null.
    static platform::engine::SceneObject* LoadGameObject(std::string_view path);

    // Downloaded table overrides. They follow the content updater's upgrade configuration, so
    // they are defined with it (app/Net/XResourceTables.cpp) and need app_net to link.
    using FinishCallback = std::function<void()>;
    // The base URL (ending in "/") of a development server on the developer's machine serving
    // "JsonCfg/vertables.json" and "Tables/" + name + ".tab"; set by code or the scripts.
    static inline std::string HotFixAddress = "http://127.0.0.1:8000/";
    // Routine: CacheTableZip to its end, then DownloadTable(onFinished).
    static platform::engine::Routine async_LoadTextZip(FinishCallback onFinished);
    // Fetches the server's table list, the tables that differ from the shipped list, saves the
    // list and applies the overrides; onFinished exactly once.
    static void DownloadTable(FinishCallback onFinished);
    static void DownloadTables(const TablesVersion& tablesVer, const std::string& RootUrl, FinishCallback onFinished);
    // The downloaded tables whose bytes are the ones the downloaded list names, as override texts,
    // when that list is newer than the shipped one.
    static void LoadLocalFixTable();
    // A language file: the downloaded copy when it applies (and is the one its list names), else
    // the archive's.
    static std::string LoadUTF8Xml(std::string_view path);
    // The developer fetch from HotFixAddress.
    static void LoadHotFix();
    static platform::engine::Routine CacheHotFixTable();
    static platform::engine::Routine RequestHotFixVer(std::string jsonName, std::function<void(std::optional<std::string>)> callback,
                                                      ProgressCallback onProgress = nullptr);
    static platform::engine::Routine LoadHotFixTables(std::shared_ptr<const TablesVersion> tablesVer);

    // Drops the templates read from packages (every package has closed).
    static void ForgetPackageTemplates();

private:
    // Content paths of the templates read out of packages into the engine's templates.
    static inline std::set<std::string, std::less<>> PackageTemplates_;
    // The scene file's assets, read from the scene's package into the engine's templates.
    static void LoadSceneAssets(std::string_view levelName);
    static std::string LoadUTF8From(const TextCache& cache, std::string_view path, bool fromBuild);
    // Step 4 of the archive read: the effective cache from the updater's copy.
    static void FillEffectiveCache(const std::string& shipped, const std::optional<Bytes>& shippedBytes,
                                   bool shippedFromUrl);
};

}  // namespace app
