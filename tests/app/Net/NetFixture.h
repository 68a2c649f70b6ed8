// Real frames against the loopback server, with a routine runner bound like the launcher's and a
// game clock the test moves by hand, over one persistent folder for the whole test program (the
// sandbox store fixes its root at first use) that is emptied around every test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/Game/GlobalCoroutine.h"
#include "app/Net/Http.h"
#include "app/Net/WebRequestManager.h"
#include "app/Resource/TableT/SandboxStorage.h"
#include "app/Resource/XResource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "tests/app/Resource/StoreFolder.h"
#include "tests/platform/http/LoopbackServer.h"
#include "tests/support/ClosedPort.h"

namespace app::testing_support {

class NetFixture : public testing::Test {
protected:
    class Runner : public platform::engine::Component {};

    static StoreFolder& Folder() {
        static StoreFolder folder("net");
        return folder;
    }

    void SetUp() override {
        Folder();
        SandboxStorage::getInstance().Clear();
        XResource::Init(Engine);
        XResource::RequestTimeouts = {2000, 2000};
        XResource::ZipTextCache.clear();
        XResource::ZipTextCachePkg.clear();
        Runner& runner = Engine.CreateObject("GameInit").AddComponent<Runner>();
        GlobalCoroutine::StartCoroutine = [&runner](platform::engine::Routine routine) {
            return runner.StartRoutine(std::move(routine));
        };
        GlobalCoroutine::StopCoroutine = [&runner](platform::engine::RoutineHandle handle) { runner.StopRoutine(handle); };
        Http::GameTime = [this] { return GameSeconds; };
        Http::TransferTimeouts = {2000, 2000};
        Log.Clear();  // the folder's first use logs the roots
    }

    void TearDown() override {
        GlobalCoroutine::StartCoroutine = nullptr;
        GlobalCoroutine::StopCoroutine = nullptr;
        Http::GameTime = nullptr;
        Http::TransferTimeouts = {};
        XResource::RequestTimeouts = {};
        XResource::ZipTextCache.clear();
        XResource::ZipTextCachePkg.clear();
        WebRequestManager::updCfg.reset();
        WebRequestManager::SetTips = nullptr;
        WebRequestManager::UnloadAssetBundle = nullptr;
        WebRequestManager::ResetBundleCache = nullptr;
        SandboxStorage::getInstance().Clear();
    }

    // Runs frames (2 ms of wall time apart, the game clock moved by step each) until done() or the
    // wall-time deadline; the number of frames run.
    int RunUntil(const std::function<bool()>& done, double step = 0.0,
                 std::chrono::seconds deadline = std::chrono::seconds(10)) {
        int frames = 0;
        const auto until = std::chrono::steady_clock::now() + deadline;
        while (!done() && std::chrono::steady_clock::now() < until) {
            GameSeconds += step;
            Engine.RunFrame();
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return frames;
    }

    // Runs frames for a bounded stretch of wall time (and at least minFrames of them), the game
    // clock moved by step each: for checks that nothing more arrives after an answer.
    int RunQuietly(double step = 0.0, std::chrono::milliseconds span = std::chrono::milliseconds(300),
                   int minFrames = 30) {
        int frames = 0;
        const auto until = std::chrono::steady_clock::now() + span;
        while (frames < minFrames || std::chrono::steady_clock::now() < until) {
            GameSeconds += step;
            Engine.RunFrame();
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return frames;
    }

    static void PutText(XResource::TextCache& cache, std::string_view path, std::string_view text) {
        cache[XPath::GetUniqueNameByFullpath(path)] = XResource::Bytes(text.begin(), text.end());
    }

    // A port on loopback that takes no connection.
    static int ClosedPort() { return ::testing_support::ClosedLoopbackPort(); }

    platform::engine::LogCapture Log;
    platform::engine::Engine Engine;
    ::testing_support::LoopbackServer Server;
    double GameSeconds = 0.0;
};

}  // namespace app::testing_support
