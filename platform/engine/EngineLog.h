// The engine's log: every line the system writes ends here, with its level. Lines go to stderr;
// tests capture them in a scope. Safe to call from worker threads.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform::engine {

enum class LogLevel { Info, Warning, Error, Exception };

const char* LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel Level;
    std::string Text;
};

class EngineLog {
public:
    static void Write(LogLevel level, std::string_view text);
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Exception(std::string_view text) { Write(LogLevel::Exception, text); }

    // Quiet mode keeps stderr free of info lines (headless runs, tests); warnings and worse
    // are always written.
    static void SetEchoInfo(bool echo);
};

// Collects every line written while it lives (nested captures each see every line). Lines are
// still echoed to stderr unless the capture is made silent.
class LogCapture {
public:
    explicit LogCapture(bool silent = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Texts(LogLevel level) const;
    size_t Count(LogLevel level) const;
    bool Contains(LogLevel level, std::string_view text) const;
    void Clear();

private:
    friend class EngineLog;
    void Add(LogLevel level, std::string_view text);
    mutable std::mutex Mutex_;
    std::vector<LogEntry> Entries_;
    bool Silent_;
};

}  // namespace platform::engine
