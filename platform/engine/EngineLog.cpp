/*
 * Fans each log line out to the registered captures and then, unless one of them is silent, to
 * stderr. A capture registers itself on construction and leaves on destruction, so its lifetime is
 * its scope. Two locks are involved: the registry lock guards the list of captures, and each
 * capture's own lock guards its entries. Writing takes them in that order, while the readers take
 * only the second.
 */
#include "platform/engine/EngineLog.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace platform::engine {
namespace {

// Captures are test scaffolding; the registry is the only shared state of the log.
std::mutex& RegistryMutex() {
    // Built on first use, so a line logged during static initialization still finds a live mutex.
    static std::mutex m;
    return m;
}
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> c;
    return c;
}
std::atomic<bool> gEchoInfo{true};

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Exception: return "exception";
    }
    return "info";
}

void EngineLog::SetEchoInfo(bool echo) { gEchoInfo.store(echo); }

// The registry lock is held throughout, so a capture cannot be unregistered halfway through the
// loop and lines from several threads reach stderr one at a time.
void EngineLog::Write(LogLevel level, std::string_view text) {
    bool silenced = false;
    {
        std::lock_guard lock(RegistryMutex());
        for (LogCapture* c : Captures()) {
            c->Add(level, text);
            // One silent capture mutes stderr for all, yet the loop goes on so that later captures
            // still get the line.
            silenced = silenced || c->Silent_;
        }
        if (silenced) return;
        if (level == LogLevel::Info && !gEchoInfo.load()) return;
        // The precision argument bounds the read, since a string_view need not end in a null.
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
    }
}

LogCapture::LogCapture(bool silent) : Silent_(silent) {
    std::lock_guard lock(RegistryMutex());
    Captures().push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(RegistryMutex());
    auto& c = Captures();
    // Erases by address, so captures may end in any order.
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

void LogCapture::Add(LogLevel level, std::string_view text) {
    std::lock_guard lock(Mutex_);
    Entries_.push_back({level, std::string(text)});
}

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(Mutex_);
    return Entries_;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::lock_guard lock(Mutex_);
    std::vector<std::string> out;
    for (const auto& e : Entries_)
        if (e.Level == level) out.push_back(e.Text);
    return out;
}

size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(Mutex_);
    return static_cast<size_t>(std::count_if(Entries_.begin(), Entries_.end(),
                                             [&](const LogEntry& e) { return e.Level == level; }));
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(Mutex_);
    // An empty text matches any entry of the level.
    return std::any_of(Entries_.begin(), Entries_.end(),
                       [&](const LogEntry& e) { return e.Level == level && e.Text.find(text) != std::string::npos; });
}

void LogCapture::Clear() {
    std::lock_guard lock(Mutex_);
    Entries_.clear();
}

}  // namespace platform::engine
