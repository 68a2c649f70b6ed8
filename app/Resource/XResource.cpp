// The text archive caches and the reads served from them.
#include "app/Resource/XResource.h"

#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/Debug/Dbg.h"
#include "app/Game/XPlatform.h"
#include "app/Resource/XAssetBundle.h"
#include "app/Resource/XPath.h"
#include "app/Utility/AsciiCase.h"
#include "app/Utility/FileHelper.h"
#include "platform/archive/ZipReader.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace app {
namespace {

// Fills two in-memory maps from a zip of text files, answers text reads out of them, and runs URL
// downloads, scene loads and template loads as routines on one kept-alive component. The cache
// fill reads the shipped archive first, then settles which copy becomes the effective one; later
// reads turn a path into an entry name and decode the stored bytes. The maps, the component
// reference and the set of package templates are static state shared by these methods. Init has to
// come before URL, scene and template loads, and a cache fill before text reads, except in desktop
// debug mode, where loose files are read instead.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Reads the archive file at `path` into `cache`; false when the file is missing or no archive.
bool ReadArchiveFile(const std::string& path, XResource::TextCache& cache, std::optional<XResource::Bytes>* kept) {
    std::optional<XResource::Bytes> bytes = FileHelper::GetBytesFromFile(path);
    if (!bytes) {
        Dbg::LogError("Read TableZip File Error:" + path);
        return false;
    }
    const bool ok = XResource::ReadArchiveInto(*bytes, cache, path);
    if (ok) Dbg::Log("zip file sandboxpath: " + path);
    // The bytes are handed over even when they were refused as an archive, so a caller can tell an
    // unreadable file (empty optional) from a bad one. The move has to follow the parse, which
    // still reads them.
    if (kept != nullptr) *kept = std::move(bytes);
    return ok;
}

}  // namespace

// Returns the caller's own default path, so FillEffectiveCache finds it equal to the shipped path
// and never compares the empty Md5.
FixPath XResource::TryGetFixPathWithoutUpgrade(std::string_view name, const std::string& defUrl) {
    Dbg::LogWarning("[hotfixcheck]load resource " + std::string(name) + " before check upd not exist!");
    return FixPath{defUrl, ""};
}

// A refused archive returns before the cache is touched, which lets FillEffectiveCache try another
// copy into the same map. Single bad entries are only logged: an archive with two good entries and
// one bad one adds two and still returns true.
bool XResource::ReadArchiveInto(std::span<const uint8_t> bytes, TextCache& cache, std::string_view path) {
    platform::archive::ZipReadResult read = platform::archive::ReadZip(bytes);
    if (!read.Ok) {
        Dbg::LogError("Read TableZip File Error:" + std::string(path) + " " + read.Error);
        return false;
    }
    for (const std::string& error : read.EntryErrors) {
        Dbg::LogError("Read TableZip Entry Error:" + std::string(path) + " " + error);
    }
    // Assignment through operator[] makes the last entry of a name win, over earlier entries of
    // this archive and over what the cache already held.
    for (platform::archive::ZipEntry& entry : read.Entries) cache[std::move(entry.Name)] = std::move(entry.Data);
    return true;
}

void XResource::Init(platform::engine::Engine& engine) {
    // A repeated call keeps the first object, so routines already running on it are not affected.
    if (_inst) return;
    platform::engine::SceneObject& object = engine.CreateObject("XResource");
    // Scene loads in single mode replace the open scenes; the object that runs the routines has to
    // survive them.
    object.SetKeptAlive(true);
    _inst = platform::engine::RefTo(&object.AddComponent<XResource>());
}

std::string XResource::ShippedTextZipPath() {
    return ShippedTextZip.empty() ? XPath::GetAbPath(XPath::TextZipName) : ShippedTextZip;
}

void XResource::CacheTableZipFromFiles() { CacheTableZipFromFiles(ShippedTextZipPath()); }

// The shipped bytes are kept from the first read, so the effective cache can usually be filled
// from them without reading the file again. If the file was missing, shippedBytes stays empty and
// the fallback tries the path once more.
void XResource::CacheTableZipFromFiles(const std::string& shipped) {
    if (XPlatform::isWindowsDebug) return;
    std::optional<Bytes> shippedBytes;
    ReadArchiveFile(shipped, ZipTextCachePkg, &shippedBytes);
    FillEffectiveCache(shipped, shippedBytes, false);
}

platform::engine::Routine XResource::CacheTableZip() {
    if (XPlatform::isWindowsDebug) co_return;
    // Every local lives at function scope: g++ 12 mishandles block-scope locals across a co_await.
    const std::string shipped = ShippedTextZipPath();
    // A "jar:" location is no plain file path, so it goes through the HTTP reader. The prefix is
    // matched in any case, so "JAR:" counts too.
    const bool fromUrl = StartsWithIgnoringCase(shipped, "jar:");
    std::optional<Bytes> shippedBytes;
    // Shared, so the request may outlive this routine if it is stopped first.
    auto received = std::make_shared<std::optional<Bytes>>();
    // Before Init there is nothing to run the request on. The handle then stays empty, no bytes
    // arrive, and the branch below logs the request error.
    XResource* inst = fromUrl ? _inst.Get() : nullptr;
    platform::engine::RoutineHandle request;
    if (inst != nullptr) {
        request = inst->StartRoutine(
            RequestBytes(shipped, [received](Bytes bytes) { *received = std::move(bytes); }, nullptr, nullptr));
    }
    co_await request;
    if (fromUrl) {
        shippedBytes = std::move(*received);
        if (!shippedBytes) {
            Dbg::LogError("Request TableZip File Error:" + shipped);
        } else if (ReadArchiveInto(*shippedBytes, ZipTextCachePkg, shipped)) {
            Dbg::Log("zip file urlpath: " + shipped);
        }
    } else {
        ReadArchiveFile(shipped, ZipTextCachePkg, &shippedBytes);
    }
    // Runs even when the shipped archive could not be read, since a downloaded copy may still
    // supply the effective texts.
    FillEffectiveCache(shipped, shippedBytes, fromUrl);
}

// Picks one source for ZipTextCache. A downloaded copy is used only if it can be read, its MD5
// matches and it parses as an archive; each failure on the way falls back to the shipped copy.
void XResource::FillEffectiveCache(const std::string& shipped, const std::optional<Bytes>& shippedBytes,
                                   bool shippedFromUrl) {
    const std::string shippedLine = (shippedFromUrl ? "zip file urlpath: " : "zip file sandboxpath: ") + shipped;
    // The effective content is the shipped archive unless the updater names a downloaded copy
    // that is the one its package list gives.
    auto useShipped = [&] {
        // Three cases: bytes in hand are parsed again for this second cache; a URL without bytes
        // is only reported, as this method cannot wait for a request; a plain file gets another
        // read.
        if (shippedBytes) {
            if (ReadArchiveInto(*shippedBytes, ZipTextCache, shipped)) Dbg::Log(shippedLine);
        } else if (shippedFromUrl) {
            Dbg::LogError("Request TableZip File Error:" + shipped);
        } else {
            ReadArchiveFile(shipped, ZipTextCache, nullptr);
        }
    };
    // TryGetFixPath is an empty function until the updater sets it, and calling an empty
    // std::function throws, hence the test.
    const FixPath fix = TryGetFixPath ? TryGetFixPath(XPath::TextZipName, shipped)
                                      : TryGetFixPathWithoutUpgrade(XPath::TextZipName, shipped);
    // The same path means there is no downloaded copy, so no digest is checked.
    if (fix.Path == shipped) {
        useShipped();
        return;
    }
    std::optional<Bytes> downloaded = FileHelper::GetBytesFromFile(fix.Path);
    if (!downloaded) {
        Dbg::LogError("Read TableZip File Error:" + fix.Path);
        useShipped();
        return;
    }
    // The digest covers the archive file as downloaded, not its unpacked entries, and is checked
    // before any entry reaches the cache.
    const std::string digest = CalcMD5CRC(*downloaded);
    // CalcMD5CRC gives lower-case digits while a list may use capitals: "AB12" and "ab12" count as
    // equal.
    if (!EqualsIgnoringCase(digest, fix.Md5)) {
        Dbg::LogError("TableZip md5 mismatch, path:" + fix.Path + " expected:" + fix.Md5 + " actual:" + digest);
        useShipped();
        return;
    }
    if (ReadArchiveInto(*downloaded, ZipTextCache, fix.Path)) {
        Dbg::Log("zip file sandboxpath: " + fix.Path);
    } else {
        // The refused download has left ZipTextCache as it was, so the shipped entries do not mix
        // with parts of it.
        useShipped();
    }
}

// Returns "" for a missing entry as well as for an empty one; only the missing one is logged. In
// debug mode the root path is put in front unconditionally, so the path must be relative to it.
std::string XResource::LoadTableText(std::string_view path) {
    if (XPlatform::isWindowsDebug) return FileHelper::GetTableTextFromFile(XPath::RootPath() + std::string(path));
    const std::string key = XPath::GetUniqueNameByFullpath(path);
    auto it = ZipTextCache.find(key);
    // The cache keeps the stored bytes and decoding happens at each read, so a caller that needs a
    // text often should hold on to the result.
    if (it != ZipTextCache.end()) return FileHelper::DecodeText(it->second);
    Dbg::LogError("读取配置表缓存失败:" + std::string(path) + " filename:" + key);
    return "";
}

// Shared by the two public readers, which differ only in the cache they pass. fromBuild skips the
// cache and reads the loose file on every platform.
std::string XResource::LoadUTF8From(const TextCache& cache, std::string_view path, bool fromBuild) {
    if (fromBuild || XPlatform::isWindowsDebug) {
        std::string full(path);
        // Both relative and already rooted paths are accepted; without this test a rooted one
        // would get the root twice.
        if (!StartsWith(full, XPath::RootPath())) full = XPath::RootPath() + full;
        std::optional<Bytes> bytes = FileHelper::GetBytesFromFile(full);
        return bytes ? FileHelper::DecodeUTF8CopyTo(*bytes) : "";
    }
    const std::string key = XPath::GetUniqueNameByFullpath(path);
    Dbg::Log("Load from Zip:" + std::string(path) + " filename:" + key);
    auto it = cache.find(key);
    if (it == cache.end()) {
        Dbg::LogError("读取文件失败, 要UTF8编码:" + std::string(path) + " filename:" + key);
        return "";
    }
    return FileHelper::DecodeUTF8CopyTo(it->second);
}

std::string XResource::LoadUTF8Txt(std::string_view path, bool fromBuild) {
    return LoadUTF8From(ZipTextCache, path, fromBuild);
}

// Reads the shipped text even while a downloaded archive supplies the effective one, so the two
// versions can be compared.
std::string XResource::LoadUTF8TxtPkg(std::string_view path, bool fromBuild) {
    return LoadUTF8From(ZipTextCachePkg, path, fromBuild);
}

bool XResource::CheckTSExists(std::string_view fullPath) {
    if (XPlatform::isWindowsDebug) {
        // The error_code overload reports a failed lookup as false instead of throwing. Unlike the
        // text readers, this takes fullPath as given, without adding the root path.
        std::error_code ec;
        return std::filesystem::is_regular_file(std::filesystem::path(std::string(fullPath)), ec);
    }
    return ZipTextCache.find(XPath::GetUniqueNameByFullpath(fullPath)) != ZipTextCache.end();
}

// Takes ownership of the archive, so one call reads one entry and the caller cannot use the
// archive again.
std::optional<XResource::Bytes> XResource::GetFileInZip(std::unique_ptr<platform::archive::ZipArchive> zip,
                                                        std::string_view resourcePath) {
    if (!zip) {
        Dbg::LogError("GetFileInZip error zip is null");
        return std::nullopt;
    }
    const std::string key = XPath::GetUniqueNameByFullpath(resourcePath);
    // Looked up before reading so that a missing entry and an entry that fails to unpack are
    // logged differently.
    if (!zip->Find(key)) {
        Dbg::LogError("GetFileInZip Error zipEntity is null, fileName:" + key);
        return std::nullopt;
    }
    std::string error;
    std::optional<Bytes> bytes = zip->Read(key, error);
    if (!bytes) Dbg::LogError("GetFileInZip Error " + key + ": " + error);
    return bytes;
}

std::string XResource::GetTextFromZip(std::unique_ptr<platform::archive::ZipArchive> zip,
                                      std::string_view resourcePath) {
    // After a failure two errors are logged: the exact cause from GetFileInZip, then the path
    // asked for here.
    std::optional<Bytes> bytes = GetFileInZip(std::move(zip), resourcePath);
    if (!bytes) {
        Dbg::LogError("Get Text From Zip Error, path:" + std::string(resourcePath));
        return "";
    }
    return FileHelper::DecodeText(*bytes);
}

std::string XResource::CalcMD5CRC(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // An empty string signals that the digest could not be computed; empty input is no failure and
    // has an MD5 of its own.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high half of each byte comes first: 0xA7 gives "a" (0xA7 >> 4 is 10) and then "7".
        // The 16 bytes of an MD5 thus become 32 characters.
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0x0F]);
    }
    return out;
}

std::string XResource::CalcMD5CRC(std::span<const uint8_t> bytes) {
    return CalcMD5CRC(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

platform::http::HttpTimeouts XResource::LimitsFor(RequestKind kind) {
    // Works on a copy, so the shared RequestTimeouts keeps its value and only the total deadline
    // depends on the kind: by default 30000 ms for a list and 600000 ms for a file.
    platform::http::HttpTimeouts limits = RequestTimeouts;
    limits.TotalMs = kind == RequestKind::List ? ListDeadlineMs : FileDeadlineMs;
    return limits;
}

void XResource::LoadBytes(std::string fullPath, BytesCallback onSuccess, ErrorCallback onError,
                          ProgressCallback onProgress, RequestKind kind) {
    XResource* inst = _inst.Get();
    if (inst == nullptr) {
        Dbg::LogError("LoadBytes Error, XResource is not initialised, path:" + fullPath);
        // Before Init the error callback runs inside this call, so callers must be ready for it
        // before LoadBytes returns.
        if (onError) onError();
        return;
    }
    inst->StartRoutine(
        RequestBytes(std::move(fullPath), std::move(onSuccess), std::move(onError), std::move(onProgress), kind));
}

void XResource::DownloadFile(std::string fullPath, std::string tempPath, FileCallback onSuccess, ErrorCallback onError,
                             ProgressCallback onProgress) {
    XResource* inst = _inst.Get();
    if (inst == nullptr) {
        Dbg::LogError("LoadBytes Error, XResource is not initialised, path:" + fullPath);
        if (onError) onError();
        return;
    }
    inst->StartRoutine(RequestFile(std::move(fullPath), std::move(tempPath), std::move(onSuccess), std::move(onError),
                                   std::move(onProgress)));
}

// Parameters are taken by value because the routine is suspended between frames, when references
// to a caller's strings could dangle. The same holds for the other request routines.
platform::engine::Routine XResource::RequestFile(std::string fullPath, std::string tempPath, FileCallback onSuccess,
                                                 ErrorCallback onError, ProgressCallback onProgress) {
    platform::http::HttpGet request(fullPath, LimitsFor(RequestKind::File));
    // Has to be set before the first Poll, so that the body goes to the file from its first byte.
    request.StreamBodyTo(tempPath);
    // Progress is reported only while the request is unfinished; a request done at the first Poll
    // reports none, and no final value follows completion.
    while (!request.Poll()) {
        if (onProgress) onProgress(request.Progress());
        co_await platform::engine::NextFrame();
    }
    if (request.Error().empty()) {
        if (onSuccess) onSuccess(DownloadedFile{tempPath, request.BodyMd5(), request.Received()});
    } else {
        Dbg::LogWarning("RequestFile:" + request.Error() + " path:" + fullPath);
        if (onError) onError();
    }
}

void XResource::LoadText(std::string fullPath, TextCallback callBack) {
    XResource* inst = _inst.Get();
    if (inst == nullptr) {
        Dbg::LogError("LoadText Error, XResource is not initialised, url:" + fullPath);
        if (callBack) callBack("");
        return;
    }
    inst->StartRoutine(RequestText(std::move(fullPath), std::move(callBack)));
}

platform::engine::Routine XResource::RequestBytes(std::string fullPath, BytesCallback onSuccess,
                                                  ErrorCallback onError, ProgressCallback onProgress,
                                                  RequestKind kind) {
    platform::http::HttpGet request(fullPath, LimitsFor(kind));
    while (!request.Poll()) {
        if (onProgress) onProgress(request.Progress());
        co_await platform::engine::NextFrame();
    }
    if (request.Error().empty()) {
        // The body is handed over rather than copied, so the request must not be asked for it
        // afterwards.
        if (onSuccess) onSuccess(request.TakeBody());
    } else {
        Dbg::LogWarning("RequestFile:" + request.Error() + " path:" + fullPath);
        if (onError) onError();
    }
}

platform::engine::Routine XResource::RequestText(std::string fullPath, TextCallback callBack) {
    platform::http::HttpGet request(fullPath, LimitsFor(RequestKind::File));
    while (!request.Poll()) co_await platform::engine::NextFrame();
    // Stays empty on both error branches, so the single call at the end serves every outcome and
    // the callback runs once.
    std::string text;
    if (!request.Error().empty()) {
        // The caller waits for its callback, so it comes also after an error.
        Dbg::LogError("Request Text Error:" + request.Error() + " url:" + fullPath);
    } else if (request.Body().empty()) {
        Dbg::LogError("GetResourceText Error, text = null" + fullPath);
    } else {
        text = FileHelper::DecodeUTF8(request.Body());
    }
    if (callBack) callBack(std::move(text));
}

void XResource::LoadScene(std::string levelName, platform::engine::SceneLoadMode mode, SceneCallback onFinished) {
    XResource* inst = _inst.Get();
    if (inst == nullptr) {
        Dbg::LogError("LoadScene Error, XResource is not initialised, scene:" + levelName);
        return;
    }
    inst->StartRoutine(LoadSceneAsync(std::move(levelName), mode, std::move(onFinished)));
}

platform::engine::Routine XResource::LoadSceneAsync(std::string levelName, platform::engine::SceneLoadMode mode,
                                                    SceneCallback onFinished) {
    Dbg::Log("LoadScene:" + levelName);
    XResource* inst = _inst.Get();
    // Tested here too, because the routine is public and can be started without going through
    // LoadScene.
    if (inst == nullptr) {
        Dbg::LogError("LoadScene Error, XResource is not initialised, scene:" + levelName);
        co_return;
    }
    if (XPlatform::Platform != EPlatform::Editor) {
        const std::string bundle = XPath::GetAbName(levelName);
        Dbg::Log("Load Scene AssetBundle:" + bundle);
        // The package and the templates named in its scene file must be loaded before the engine
        // starts on the scene, whose objects are made from them. The Editor platform uses loose
        // assets and skips this.
        XAssetBundle::LoadAssetBundle(bundle);
        LoadSceneAssets(levelName);
    }
    const std::string sceneName = std::string(XPath::ContentURL) + levelName;
    std::shared_ptr<platform::engine::SceneOperation> operation = inst->GetEngine().Scenes().LoadScene(sceneName, mode);
    if (!operation) co_return;  // the engine has logged why
    while (!operation->IsDone()) co_await platform::engine::NextFrame();
    if (onFinished) onFinished(sceneName);
}

void XResource::LoadSceneAssets(std::string_view levelName) {
    // A scene is built by code; its package's scene file names the templates its objects use,
    // whose packages the scene package depends on.
    const XAssetBundle::Bytes* file = XAssetBundle::LoadAsset(XPath::GetAbName(levelName), levelName);
    if (file == nullptr) return;
    // The last argument turns exceptions off: malformed JSON gives a discarded value, which the
    // next test catches.
    const nlohmann::json doc = nlohmann::json::parse(file->begin(), file->end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("assets") || !doc["assets"].is_array()) {
        Dbg::LogError("LoadScene Error, the scene file lists no assets, scene:" + std::string(levelName));
        return;
    }
    for (const nlohmann::json& path : doc["assets"])
        if (path.is_string()) LoadObject(path.get<std::string>());
}

void XResource::UnloadScene(std::string_view levelName) {
    XResource* inst = _inst.Get();
    if (inst == nullptr) return;
    inst->GetEngine().Scenes().UnloadScene(std::string(XPath::ContentURL) + std::string(levelName));
}

platform::engine::SceneObject* XResource::LoadObject(std::string_view path) {
    if (path.empty()) {
        Dbg::LogError("LoadObject error, resource is null");
        return nullptr;
    }
    XResource* host = _inst.Get();
    if (host == nullptr) return nullptr;
    platform::engine::TemplateRegistry& templates = host->GetEngine().Templates();
    const size_t slash = path.rfind('/');
    // Only a dot after the last slash counts as an extension: "UI/v1.2/Main" has none, so the
    // template extension is added, while "UI/Main.prefab" is used as it stands.
    const bool hasExtension = path.find('.', slash == std::string_view::npos ? 0 : slash + 1) != std::string_view::npos;
    // Views ask for their templates by the hundred: the usual short path is put together on the
    // stack rather than in a new string.
    constexpr std::string_view extension = platform::engine::TemplateRegistry::kTemplateExtension;
    char buffer[256];
    std::string longAsset;
    std::string_view asset = path;
    if (!hasExtension) {
        // The bound is inclusive since no terminating zero is stored: with a 7-character
        // extension, a path of 249 characters just fills the 256 bytes.
        if (path.size() + extension.size() <= sizeof(buffer)) {
            std::copy(path.begin(), path.end(), buffer);
            std::copy(extension.begin(), extension.end(), buffer + path.size());
            asset = std::string_view(buffer, path.size() + extension.size());
        } else {
            longAsset = std::string(path) + std::string(extension);
            asset = longAsset;
        }
    }
    // The path as given is tried first, so a template registered without an extension is found
    // before the one with it.
    platform::engine::SceneObject* held = templates.Find(path);
    if (held == nullptr && !hasExtension) held = templates.Find(asset);
    // A template that came from a package is not returned here even though the engine holds it: it
    // must pass the package loader below, which counts one more reference for each call.
    if (XPlatform::Platform == EPlatform::Editor || (held != nullptr && !PackageTemplates_.contains(asset)))
        return held;
    const XAssetBundle::Bytes* bytes = XAssetBundle::LoadAssetBundleObject(asset);
    if (bytes == nullptr) return nullptr;
    // On repeated loads the template is already registered; returning it here avoids parsing the
    // description a second time.
    if (platform::engine::SceneObject* loaded = templates.Find(asset)) return loaded;
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    templates.LoadDescriptions(text, XPath::GetAbName(asset) + ":" + std::string(asset));
    platform::engine::SceneObject* loaded = templates.Find(asset);
    if (loaded == nullptr) {
        Dbg::LogError("LoadObject error, no template in the asset:" + std::string(asset));
        return nullptr;
    }
    // Recorded under the full asset name, the same form the test above looks up, and only after
    // the template was really found.
    PackageTemplates_.insert(std::string(asset));
    return loaded;
}

void XResource::ForgetPackageTemplates() {
    // Without a component there is no engine to remove them from, but the set is still emptied, so
    // later loads do not take other templates for package ones.
    if (XResource* host = _inst.Get())
        for (const std::string& path : PackageTemplates_) host->GetEngine().Templates().Remove(path);
    PackageTemplates_.clear();
}

platform::engine::SceneObject* XResource::LoadGameObject(std::string_view path) {
    platform::engine::SceneObject* source = LoadObject(path);
    if (source == nullptr) return nullptr;
    // Instantiates in the engine that owns the template. Each call goes through LoadObject and so
    // also takes its package reference.
    return source->GetEngine().Instantiate(*source);
}

}  // namespace app
