// The preview scene's link to a developer tool: a client that connects to the tool (the local
// machine unless settings.ini names another address), queues every text it receives and runs one
// queued line per frame as a command ("testgun#...", "testskill#...", "loadobj#path", "unloadobj",
// "debug#1"). The queue also carries the channel's own status lines, which are never commands.
//
// A receive thread owns the connection; the main thread calls Update once a frame. Every read is
// at most kReceiveBytes, the queue holds at most MaxQueuedLines received lines (the thread stops
// reading while it is full, so a flooding tool is slowed by TCP itself), and every wait has a
// deadline, so neither thread can hang on a silent or hostile peer.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/EditorPreview/IResourcePreview.h"
#include "platform/net/TcpSocket.h"

namespace app {

struct TcpClientTiming {
    std::chrono::milliseconds ConnectTimeout{200};
    std::chrono::milliseconds RetryPause{1000};
    // How often a waiting read looks whether the channel is being stopped.
    std::chrono::milliseconds ReadPoll{100};
    int32_t MaxTries = 3000;
    size_t MaxQueuedLines = 1024;
};

class TcpClient {
public:
    static constexpr int32_t kDefaultPort = 5566;
    static constexpr size_t kReceiveBytes = 1024;
    static constexpr std::string_view kDefaultServerIp = "127.0.0.1";
    static constexpr size_t kMaxContentPath = 260;

    // args: the process's command line; dataPath: the application's data folder, whose parent
    // holds settings.ini.
    TcpClient(IResourcePreview& preview, std::vector<std::string> args, std::string dataPath,
              TcpClientTiming timing = {});
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // The component's start: both status texts cleared, then InitSocket.
    void Start();
    // (Re)reads the settings and the port and restarts the receive thread.
    void InitSocket();
    // Once a frame: runs the oldest queued line, if any.
    void Update();
    void LoadObj(std::string_view strFileFullName);
    void UnloadObj();
    void Send(std::string_view strSend);
    void OnQuit();

    void AddLog(std::string strMsg);
    std::string RemoveLog();

    void TestGun(std::string_view strJsonMsg);
    void TestSkill(std::string_view strJsonMsg);

    const std::string& UiText() const { return uiText_; }
    const std::string& UiNetinfo() const { return uiNetinfo_; }
    bool DebugOn() const { return mBDebug_; }
    int32_t Port() const { return port_; }
    const std::string& ServerIp() const { return mStrServerIP_; }
    bool Connected() const { return mBConnected_.load(); }
    // True while the receive thread runs.
    bool Receiving() const { return receiving_.load(); }
    size_t QueuedLines() const;

private:
    enum class ConnectStep { Failed, NotFinished, Finished };
    // Connection problems also reach the engine log, so that a run without the status display
    // shows them: the first of a kind, then every tenth.
    enum class Problem { TimedOut, SocketFailed, Refused, Lost, Count };
    void ReportProblem(Problem kind, const std::string& text);
    std::array<std::atomic<int32_t>, static_cast<size_t>(Problem::Count)> problemCounts_{};

    void InitIniFile();
    void ReadPortArguments();
    void SocketQuit();
    void StopThread();
    void SocketReceive();
    ConnectStep SocketConnect();
    // False when the channel is being stopped.
    bool Pause(std::chrono::milliseconds duration);
    bool WaitForRoom();
    void AppendReceived(std::string text);
    void Execute(std::string_view line);
    void Debug(std::string_view argument);
    void StartTestFight(std::string_view strJsonMsg, bool withSkills);
    void ShowError(const std::string& text);

    IResourcePreview& preview_;
    std::vector<std::string> args_;
    std::string dataPath_;
    TcpClientTiming timing_;

    std::string uiText_;
    std::string uiNetinfo_;
    std::string mStrServerIP_{kDefaultServerIp};
    platform::net::Ipv4Address ip_ = platform::net::Ipv4Address::Loopback();
    int32_t port_ = kDefaultPort;
    bool mBDebug_ = false;

    mutable std::mutex lockObj_;
    std::condition_variable room_;
    std::deque<std::string> mListMsg_;

    // The receive thread replaces the socket; Send borrows it under this lock.
    std::mutex socketLock_;
    std::shared_ptr<platform::net::TcpSocket> serverSocket_;
    std::atomic<bool> mBConnected_{false};

    std::mutex stopLock_;
    std::condition_variable stopSignal_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> receiving_{false};
    std::thread connectThread_;
};

}  // namespace app
