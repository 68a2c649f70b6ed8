/*
 * Runs the developer channel from socket to command. InitSocket stops any earlier receive thread,
 * reads the address and port, and starts SocketReceive, which connects, reads and reconnects.
 * Received text enters mListMsg_ through AppendReceived; Update takes one line out per call and
 * Execute matches it to a command for the preview. lockObj_ guards the queue, socketLock_ the
 * socket pointer and stopLock_ the pause between tries. The thread reads ip_ and port_ without a
 * lock, so they may change only after StopThread has joined it.
 */
#include "app/EditorPreview/TcpClient.h"

#include <filesystem>

#include "app/EditorPreview/PreviewIni.h"
#include "app/EditorPreview/PreviewText.h"
#include "app/EditorPreview/TestGunSkillData.h"
#include "platform/engine/EngineLog.h"

namespace app {
namespace {

using platform::engine::EngineLog;
using platform::net::ConnectResult;
using platform::net::IoStatus;
using platform::net::Ipv4Address;
using platform::net::TcpSocket;

using preview_text::ParseWhole;
using preview_text::Split;
using preview_text::Trim;

// A received path names content and nothing else: relative, no way up, no drive or control
// characters, so it can never reach a file outside the content tree.
std::optional<std::string> CheckContentPath(std::string_view path) {
    if (path.size() > TcpClient::kMaxContentPath)
        return "content path longer than " + std::to_string(TcpClient::kMaxContentPath) + " characters";
    for (const char c : path) {
        // The cast matters where char is signed: a UTF-8 byte such as 0xE5 would be negative
        // there, and so be refused as a control character.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\' || c == ':')
            return "content path with a control character, \"\\\" or \":\"";
    }
    // LoadObj has already removed one leading slash, so "/ui/a" passes as "ui/a", while "//ui/a"
    // arrives here as "/ui/a" and is refused.
    if (path.starts_with('/')) return "content path must be relative";
    // Compared piece by piece, so "a/../b" is refused but a name that merely contains two points,
    // such as "a..b", passes.
    for (const std::string_view piece : Split(path, '/')) {
        if (piece == "..") return "content path must not contain \"..\"";
    }
    return std::nullopt;
}

// The literal is split after \x8C because a hex escape takes every hex digit that follows, and
// would swallow the "fa" of the next word.
constexpr std::string_view kRetryFinished = "!!!!!!!!!retry 30 finish\xEF\xBC\x8C" "faild connect !";

}  // namespace

TcpClient::TcpClient(IResourcePreview& preview, std::vector<std::string> args, std::string dataPath,
                     TcpClientTiming timing)
    : preview_(preview), args_(std::move(args)), dataPath_(std::move(dataPath)), timing_(timing) {}

// Destroying a std::thread that is still joinable ends the process, so the thread is joined here.
TcpClient::~TcpClient() { StopThread(); }

void TcpClient::Start() {
    uiText_.clear();
    uiNetinfo_.clear();
    InitSocket();
}

void TcpClient::InitIniFile() {
    if (mBDebug_) uiText_ = dataPath_;
    // parent_path drops the last component: "game/Data" gives "game". With a trailing slash,
    // "game/Data/" gives "game/Data", and settings.ini would be looked for there.
    const std::filesystem::path folder = std::filesystem::path(dataPath_).parent_path();
    if (mBDebug_) uiNetinfo_ = folder.string();
    const IniResult read = PreviewIni::ReadIni((folder / "settings.ini").string(), "preview", "serverip");
    if (!read.Error.empty()) {
        EngineLog::Error(read.Error);
        return;
    }
    // A blank value keeps the address already held. The text is stored untrimmed, and InitSocket
    // trims it before parsing.
    if (read.Value && !Trim(*read.Value).empty()) mStrServerIP_ = *read.Value;
}

void TcpClient::ReadPortArguments() {
    // -1 marks that no valid port has been seen. The last valid argument wins: "-port:7000" sets
    // 7000, and a later "-port:0" is only warned about and leaves 7000 in place.
    port_ = -1;
    for (const std::string& arg : args_) {
        const std::vector<std::string_view> pieces = Split(arg, ':');
        const std::string_view second = pieces.size() > 1 ? pieces[1] : std::string_view();
        if (pieces[0] == "-port") {
            int32_t port = 0;
            if (ParseWhole(second, port) && port >= 1 && port <= 65535)
                port_ = port;
            else
                EngineLog::Warning("ignored " + arg + ": expected -port:N with N from 1 to 65535");
        }
        if (mBDebug_) uiNetinfo_ = arg + ":" + std::string(pieces[0]) + "#" + std::string(second);
        EngineLog::Info("uiNetinfo.text:" + uiNetinfo_);
    }
    if (port_ == -1) port_ = kDefaultPort;
}

void TcpClient::InitSocket() {
    // Stopped first: the thread reads the address and the port set below.
    StopThread();
    InitIniFile();
    ReadPortArguments();
    if (std::optional<Ipv4Address> ip = Ipv4Address::Parse(Trim(mStrServerIP_))) {
        ip_ = *ip;
    } else {
        AddLog("bad server address \"" + mStrServerIP_ + "\", using " + std::string(kDefaultServerIp));
        ip_ = Ipv4Address::Loopback();
    }
    if (!ip_.IsLoopback())
        EngineLog::Warning("the developer channel connects to " + ip_.ToString() + ", not to this machine");
    // Both flags are set before the thread starts. StopThread left stopping_ true, which would end
    // the new loop at once, and Receiving must not read false while the thread is getting under
    // way.
    stopping_ = false;
    receiving_ = true;
    connectThread_ = std::thread([this] { SocketReceive(); });
}

// Must run on a thread other than the receive thread, which cannot join itself. Calling it again,
// or before any start, does no harm because of the joinable test.
void TcpClient::StopThread() {
    {
        std::lock_guard lock(stopLock_);
        // Set under stopLock_ so that Pause cannot test the flag, miss the notification and then
        // sleep out its full time.
        stopping_ = true;
    }
    stopSignal_.notify_all();
    {
        // The empty locked block is needed: WaitForRoom tests stopping_ while holding lockObj_.
        // Once the lock has been taken here, the thread has either seen the flag or is already
        // waiting for the notification.
        std::lock_guard lock(lockObj_);
    }
    room_.notify_all();
    if (connectThread_.joinable()) connectThread_.join();
    receiving_ = false;
}

void TcpClient::SocketQuit() {
    // The thread goes first, since a running one could connect again and store a new socket after
    // the reset.
    StopThread();
    {
        std::lock_guard lock(socketLock_);
        serverSocket_.reset();
    }
    mBConnected_ = false;
    AddLog("disConnect port:" + std::to_string(port_));
}

void TcpClient::OnQuit() { SocketQuit(); }

void TcpClient::ReportProblem(Problem kind, const std::string& text) {
    AddLog(text);
    // The counts are not reset by a reconnect or by InitSocket, so they run for the life of the
    // client.
    const int32_t count = ++problemCounts_[static_cast<size_t>(kind)];
    if (count != 1 && count % 10 != 0) return;
    std::string line = "developer channel: " + text;
    if (count > 1) line += " (" + std::to_string(count) + " times)";
    platform::engine::EngineLog::Warning(line);
}

// Does not wait for room. The main thread logs through here too, and it is also the one that makes
// room by calling Update, so waiting could block it on itself.
void TcpClient::AddLog(std::string strMsg) {
    std::lock_guard lock(lockObj_);
    mListMsg_.push_back(std::move(strMsg));
}

std::string TcpClient::RemoveLog() {
    std::string line;
    {
        std::lock_guard lock(lockObj_);
        if (mListMsg_.empty()) return line;
        line = std::move(mListMsg_.front());
        mListMsg_.pop_front();
    }
    // Notified after the lock is released, so the woken thread can take it at once.
    room_.notify_all();
    return line;
}

size_t TcpClient::QueuedLines() const {
    std::lock_guard lock(lockObj_);
    return mListMsg_.size();
}

bool TcpClient::Pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(stopLock_);
    // wait_for returns the predicate's value, so the result is turned round: true means the whole
    // pause passed, false that a stop came in.
    return !stopSignal_.wait_for(lock, duration, [this] { return stopping_.load(); });
}

bool TcpClient::WaitForRoom() {
    std::unique_lock lock(lockObj_);
    while (mListMsg_.size() >= timing_.MaxQueuedLines) {
        if (stopping_) return false;
        room_.wait_for(lock, timing_.ReadPoll);
    }
    return !stopping_;
}

// Works on a local socket and publishes it in serverSocket_ only once connected, so Send never
// picks up one that is still connecting.
TcpClient::ConnectStep TcpClient::SocketConnect() {
    {
        std::lock_guard lock(socketLock_);
        serverSocket_.reset();
    }
    auto socket = std::make_shared<TcpSocket>();
    AddLog("ready to connect ip:" + ip_.ToString() + ", port:" + std::to_string(port_));
    std::string error;
    const ConnectResult result =
        socket->Connect(ip_, static_cast<uint16_t>(port_), timing_.ConnectTimeout, error);
    if (result == ConnectResult::TimedOut) {
        ReportProblem(Problem::TimedOut, "connect failed port:" + std::to_string(port_));
        mBConnected_ = false;
        return ConnectStep::NotFinished;
    }
    // This kind of failure is recognised by its error text. The caller then reports it as
    // SocketFailed, while other failures are reported below as Refused.
    if (result == ConnectResult::Failed && !socket->IsOpen() && error.starts_with("socket")) return ConnectStep::Failed;
    if (result == ConnectResult::Failed) {
        // A refusal (no tool listening yet) is retried like an unanswered attempt, so a tool
        // started after the game is still found.
        socket->Close();
        ReportProblem(Problem::Refused, "connect failed port:" + std::to_string(port_));
        mBConnected_ = false;
        return ConnectStep::NotFinished;
    }
    {
        std::lock_guard lock(socketLock_);
        serverSocket_ = socket;
    }
    // The first text after connecting is read by the read loop like every later one, so a
    // "reject" sent at once counts too.
    mBConnected_ = true;
    return ConnectStep::Finished;
}

void TcpClient::AppendReceived(std::string text) {
    // Built before text is moved into the queue. Its prefix keeps the echo from running as a
    // command: for "testskill#5" the piece before "#" ends in "testskill" but begins with "get
    // message", so Execute matches nothing.
    std::string echo = "get message from port:" + std::to_string(port_) + ", recv string: " + text;
    std::lock_guard lock(lockObj_);
    mListMsg_.push_back(std::move(text));
    mListMsg_.push_back(std::move(echo));
}

// Each outer round is one try: connect, then read until the link is lost, rejected or stopped.
// Only a lost or failed link pauses before the next round.
void TcpClient::SocketReceive() {
    int32_t tries = 0;
    std::vector<uint8_t> recvData(kReceiveBytes);
    while (!stopping_) {
        const ConnectStep step = SocketConnect();
        if (step == ConnectStep::Failed) {
            ReportProblem(Problem::SocketFailed, "failed connect port:" + std::to_string(port_));
            if (!Pause(timing_.RetryPause)) break;
        } else if (step == ConnectStep::NotFinished) {
            if (!Pause(timing_.RetryPause)) break;
        } else {
            bool rejected = false;
            bool lost = false;
            while (!stopping_ && !rejected) {
                if (!WaitForRoom()) break;
                std::shared_ptr<TcpSocket> socket;
                {
                    std::lock_guard lock(socketLock_);
                    // Copying the pointer keeps the socket alive during the read without holding
                    // the lock, so Send is not held up for the length of a poll.
                    socket = serverSocket_;
                }
                size_t recvLen = 0;
                std::string error;
                const IoStatus status = socket ? socket->Receive(recvData, recvLen, timing_.ReadPoll, error)
                                               : IoStatus::Error;
                // Nothing arrived within ReadPoll; going round again is what lets the loop notice
                // a stop.
                if (status == IoStatus::TimedOut) continue;
                if (status == IoStatus::Error) {
                    // A reset connection takes the retry road: the tool may come back.
                    ReportProblem(Problem::Lost, error.empty() ? "connection lost" : error);
                    {
                        std::lock_guard lock(socketLock_);
                        serverSocket_.reset();
                    }
                    mBConnected_ = false;
                    lost = true;
                    break;
                }
                if (status == IoStatus::Closed) {
                    // After an orderly close by the peer, one reconnect is made at once, without a
                    // pause and without counting as a try. If that fails, the usual retry path
                    // takes over.
                    if (SocketConnect() != ConnectStep::Finished) {
                        lost = true;
                        break;
                    }
                    continue;
                }
                std::string text(reinterpret_cast<const char*>(recvData.data()), recvLen);
                rejected = text == "reject";
                AppendReceived(std::move(text));
            }
            // A loop that ended neither lost nor rejected was stopped, so the thread leaves. A
            // rejected link skips the pause and connects again directly.
            if (lost) {
                if (!Pause(timing_.RetryPause)) break;
            } else if (!rejected) {
                break;
            }
        }
        // Rounds that did connect count too. With the default timing an unanswered round takes
        // about 1.2 seconds, so 3000 tries last about an hour.
        if (++tries >= timing_.MaxTries) {
            AddLog(std::string(kRetryFinished));
            break;
        }
    }
    receiving_ = false;
}

void TcpClient::Update() {
    const std::string line = RemoveLog();
    if (line.empty()) return;
    if (mBDebug_) uiText_ = line;
    Execute(line);
}

// "loadobj#ui/a" gives command "loadobj" and argument "ui/a"; anything after a second "#" is
// ignored. Text that matches no command falls through silently, which is how status lines pass.
void TcpClient::Execute(std::string_view line) {
    const std::vector<std::string_view> pieces = Split(line, '#');
    const std::string_view command = pieces[0];
    const bool hasArgument = pieces.size() > 1 && !Trim(pieces[1]).empty();
    const std::string_view argument = hasArgument ? Trim(pieces[1]) : std::string_view();
    if (command == "testgun") {
        EngineLog::Info("test gun exec:" + std::string(argument));
        if (hasArgument) TestGun(argument);
    } else if (command == "testskill") {
        EngineLog::Info("test skill exec:" + std::string(argument));
        if (hasArgument) TestSkill(argument);
    } else if (command == "loadobj") {
        if (hasArgument) {
            LoadObj(argument);
        } else {
            EngineLog::Info("load obj exec:");
        }
    } else if (command == "unloadobj") {
        EngineLog::Info("unload obj exec:");
        UnloadObj();
    } else if (command == "debug") {
        if (hasArgument) Debug(argument);
    }
}

void TcpClient::Debug(std::string_view argument) {
    int32_t value = 0;
    if (!ParseWhole(argument, value)) {
        ShowError("debug switch: not a whole number: " + std::string(argument));
        return;
    }
    // Only 1 switches debug on; any other whole number switches it off, and unreadable text leaves
    // it as it was.
    mBDebug_ = value == 1;
    EngineLog::Info(std::string("debug switch:") + (mBDebug_ ? "True" : "False"));
}

void TcpClient::ShowError(const std::string& text) {
    EngineLog::Error(text);
    if (mBDebug_) {
        uiText_ = text;
        uiNetinfo_ = text;
    }
}

void TcpClient::LoadObj(std::string_view strFileFullName) {
    EngineLog::Info("load obj exec:" + std::string(strFileFullName));
    std::string_view path = Trim(strFileFullName);
    if (path.empty()) return;
    // Runs before the path is checked, so ClearShown is called even for a path that is then
    // refused.
    UnloadObj();
    if (path.size() > 1 && (path.front() == '\\' || path.front() == '/')) {
        path.remove_prefix(1);
        EngineLog::Info(std::string(path));
    }
    std::optional<std::string> error = CheckContentPath(path);
    // An empty optional means success, so ShowByPath is asked only when the path check found
    // nothing.
    if (!error) error = preview_.ShowByPath(path);
    if (error) {
        ShowError(*error);
        return;
    }
    if (mBDebug_) uiNetinfo_ = "load obj ok: " + std::string(path);
}

void TcpClient::UnloadObj() { preview_.ClearShown(); }

void TcpClient::Send(std::string_view strSend) {
    if (!mBConnected_) return;
    std::shared_ptr<TcpSocket> socket;
    {
        std::lock_guard lock(socketLock_);
        socket = serverSocket_;
    }
    // Tested again because the receive thread may have dropped the socket since mBConnected_ was
    // read.
    if (!socket || !socket->IsConnected()) return;
    std::string error;
    if (!socket->SendAll(strSend, error)) EngineLog::Warning(error);
}

void TcpClient::TestGun(std::string_view strJsonMsg) { StartTestFight(strJsonMsg, false); }

void TcpClient::TestSkill(std::string_view strJsonMsg) { StartTestFight(strJsonMsg, true); }

void TcpClient::StartTestFight(std::string_view strJsonMsg, bool withSkills) {
    std::string error;
    const std::optional<TestGunSkillData> data = TestGunSkillData::Deserialize(strJsonMsg, &error);
    if (!data) {
        ShowError("test fight data: " + error);
        return;
    }
    TestGunSkillRequest request;
    request.GunId = data->GunId;
    // The only difference between the two commands: for "testgun", skill ids in the text are
    // parsed but not passed on.
    if (withSkills) request.SkillIds = data->SkillIdList;
    request.Quantity = data->Quantity;
    request.Speed = data->Speed;
    request.HpFactor = data->HpFactor;
    request.MonsterStopDist = data->MonsterStopDist;
    request.MonsterSkillId = data->MonsterSkillId;
    request.CharacterId = data->characterId;
    request.ServantId = data->servantId;
    preview_.TestGunSkill(request);
}

}  // namespace app
