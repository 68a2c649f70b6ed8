// The logging facade of the whole system. Texts with "{0}"-style placeholders are formatted with
// {fmt}; a text without arguments is written as it stands (some contain literal braces). A bad
// format, or one whose widths would make a line unboundedly long, never throws: the raw text is
// logged instead.
#pragma once

#include <concepts>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "platform/engine/EngineLog.h"
#include "platform/engine/VectorTypes.h"

namespace app {

// How a value reads in a log line. bool reads "True"/"False"; an enum reads its member name when
// its header declares `std::string_view EnumName(E)` (found by argument lookup), else its number.
namespace dbg_detail {
template <typename T>
concept HasEnumName = std::is_enum_v<T> && requires(T v) {
    { EnumName(v) } -> std::convertible_to<std::string_view>;
};

template <typename T>
decltype(auto) LogArg(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return std::string_view(v ? "True" : "False");
    } else if constexpr (HasEnumName<T>) {
        std::string_view name = EnumName(v);
        if (name.empty()) return std::to_string(static_cast<long long>(v));
        return std::string(name);
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(v);
    } else {
        return (v);
    }
}

std::string FormatOrRaw(std::string_view text, fmt::format_args args);

template <typename T>
std::string MessageText(const T& message) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(message));
    } else {
        return FormatOrRaw("{}", fmt::make_format_args(LogArg(message)));
    }
}

template <typename... Args>
std::string Compose(std::string_view text, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return std::string(text);
    } else {
        return [&](const auto&... converted) {
            return FormatOrRaw(text, fmt::make_format_args(converted...));
        }(LogArg(args)...);
    }
}
}  // namespace dbg_detail

class Dbg {
public:
    // False until the platform facts copy the engine's debug-build flag into it.
    static inline bool IsDebugBuild = false;
    // Read by the debug overlay; the system never sets it.
    static inline bool ShowDbg = false;

    template <typename T>
        requires(!std::is_convertible_v<const T&, std::string_view>)
    static void Log(const T& message) { Write(platform::engine::LogLevel::Info, dbg_detail::MessageText(message)); }
    template <typename... Args>
    static void Log(std::string_view text, const Args&... args) {
        Write(platform::engine::LogLevel::Info, dbg_detail::Compose(text, args...));
    }

    template <typename T>
        requires(!std::is_convertible_v<const T&, std::string_view>)
    static void LogWarning(const T& message) { Write(platform::engine::LogLevel::Warning, dbg_detail::MessageText(message)); }
    template <typename... Args>
    static void LogWarning(std::string_view text, const Args&... args) {
        Write(platform::engine::LogLevel::Warning, dbg_detail::Compose(text, args...));
    }

    template <typename T>
        requires(!std::is_convertible_v<const T&, std::string_view>)
    static void LogError(const T& message) { Write(platform::engine::LogLevel::Error, dbg_detail::MessageText(message)); }
    template <typename... Args>
    static void LogError(std::string_view text, const Args&... args) {
        Write(platform::engine::LogLevel::Error, dbg_detail::Compose(text, args...));
    }

    static void LogException(const std::exception& ex);
    static void LogException(std::string_view text);

    // "<color=RRGGBB>message</color>", alpha ignored; each digit pair is the component clamped to
    // 0..1 and rounded to the nearest of 0..255.
    template <typename T>
    static void LogColor(const T& message, platform::engine::Color color) {
        WriteColor(dbg_detail::MessageText(message), color);
    }
    // LogColor in a debug build; nothing otherwise.
    template <typename T>
    static void LogColorDebug(const T& message, platform::engine::Color color) {
        if (IsDebugBuild) LogColor(message, color);
    }
    static std::string ColorHex(platform::engine::Color color);

    // Shows the value under the key in the debug overlay's list (the key keeps its first place).
    static void AddGUIWatch(std::string_view key, std::string_view value);

    // A desktop has no in-game console of the platform: lines already reach stderr.
    static void InitDebugConsole() {}

    // Kept for callers that log memory figures on phones; does nothing here.
    static void LogMemoryLog(std::string_view) {}

private:
    static void Write(platform::engine::LogLevel level, std::string text);
    static void WriteColor(std::string_view message, platform::engine::Color color);
};

}  // namespace app
