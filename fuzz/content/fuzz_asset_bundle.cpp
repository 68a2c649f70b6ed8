// Any bytes opened as an asset package (a downloaded copy comes from outside) and read as the
// package manifest: refused or read, never trusted, never crashing.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "app/Resource/XAssetBundle.h"
#include "platform/engine/EngineLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::engine::LogCapture quiet;
    std::string error;
    std::shared_ptr<app::AssetBundle> bundle = app::AssetBundle::Open(std::span<const uint8_t>(data, size), error);
    if (!bundle && error.empty()) std::abort();
    if (bundle) (void)bundle->Find("Assets/Content/Common/Shadow.prefab");
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<app::AssetBundleManifest> manifest = app::AssetBundleManifest::Read(text, error);
    if (manifest) (void)manifest->GetAllDependencies("common");
    quiet.Clear();
    return 0;
}
