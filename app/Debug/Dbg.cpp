#include "app/Debug/Dbg.h"

#include <algorithm>
#include <cstdio>

#include "app/Debug/DebugGUI.h"
#include "platform/engine/NumericCast.h"

namespace app {

namespace {

// Widths and precisions far beyond any log line would make the formatter allocate without bound,
// and dynamic ones take their size from an argument: such a text is logged as it stands.
constexpr unsigned long MaxSpecNumber = 1024;

bool SpecsWithinLimits(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '{') {
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '{') {
            i += 2;
            continue;
        }
        const size_t close = text.find('}', i + 1);
        const size_t colon = text.find(':', i + 1);
        if (close == std::string_view::npos) return true;  // unterminated: the formatter rejects it
        if (colon < close) {
            const std::string_view spec = text.substr(colon + 1, close - colon - 1);
            if (spec.find('{') != std::string_view::npos) return false;
            unsigned long number = 0;
            for (char c : spec) {
                if (c >= '0' && c <= '9') {
                    number = number * 10 + static_cast<unsigned long>(c - '0');
                    if (number > MaxSpecNumber) return false;
                } else {
                    number = 0;
                }
            }
        }
        i = close + 1;
    }
    return true;
}

}  // namespace

std::string dbg_detail::FormatOrRaw(std::string_view text, fmt::format_args args) {
    if (!SpecsWithinLimits(text)) return std::string(text);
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

void Dbg::WriteColor(std::string_view message, platform::engine::Color color) {
    std::string line = "<color=" + ColorHex(color) + ">";
    line += message;
    line += "</color>";
    Write(platform::engine::LogLevel::Info, std::move(line));
}

void Dbg::AddGUIWatch(std::string_view key, std::string_view value) { DebugGUI::TryAddDbgItem(key, value); }

}  // namespace app
