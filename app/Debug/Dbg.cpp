#include "app/Debug/Dbg.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine/NumericCast.h"

namespace app {

std::string dbg_detail::FormatOrRaw(std::string_view text, fmt::format_args args) {
    try {
        return fmt::vformat(text, args);
    } catch (...) {
        // A wrong argument count or a stray brace: the line still carries its text.
        return std::string(text);
    }
}

void Dbg::Write(platform::engine::LogLevel level, std::string text) {
    platform::engine::EngineLog::Write(level, text);
}

void Dbg::LogException(const std::exception& ex) {
    platform::engine::EngineLog::Write(platform::engine::LogLevel::Exception, ex.what());
}

void Dbg::LogException(std::string_view text) {
    platform::engine::EngineLog::Write(platform::engine::LogLevel::Exception, text);
}

std::string Dbg::ColorHex(platform::engine::Color color) {
    auto digit = [](float c) {
        // NaN clamps to 0 through the saturating cast.
        float clamped = std::clamp(c, 0.0f, 1.0f);
        return platform::engine::SaturatingCast<int32_t>(clamped * 255.0f + 0.5f);
    };
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", digit(color.r), digit(color.g), digit(color.b));
    return buf;
}

void Dbg::LogColor(std::string_view message, platform::engine::Color color) {
    std::string line = "<color=" + ColorHex(color) + ">";
    line += message;
    line += "</color>";
    Write(platform::engine::LogLevel::Info, std::move(line));
}

void Dbg::LogColorDebug(std::string_view message, platform::engine::Color color) {
    if (IsDebugBuild) LogColor(message, color);
}

}  // namespace app
