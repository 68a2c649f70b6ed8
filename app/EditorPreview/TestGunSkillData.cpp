/*
 * Reads a test fight record in one pass over its characters. Braces set the depth, commas at depth
 * 1 advance the field index, and each run of digits and points becomes a number that Store puts in
 * the field for that index. A block at depth 2 is consumed whole as the skill list.
 */
#include "app/EditorPreview/TestGunSkillData.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/NumericCast.h"

namespace app {
namespace {

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// Callers start on a number character, so the run is never empty and the scan moves forward.
size_t NumberRunEnd(std::string_view text, size_t start) {
    size_t end = start;
    while (end < text.size() && IsNumberChar(text[end])) ++end;
    return end;
}

std::optional<double> ReadNumber(std::string_view run) {
    double value = 0;
    const auto [ptr, ec] = std::from_chars(run.data(), run.data() + run.size(), value, std::chars_format::fixed);
    // An over-long run of digits is out of range rather than unreadable: it saturates below.
    if (ec == std::errc::result_out_of_range) return HUGE_VAL;
    // The whole run must be used up: for "1.2.3" the conversion stops after "1.2", so the run is
    // refused.
    if (ec != std::errc() || ptr != run.data() + run.size()) return std::nullopt;
    return value;
}

void Store(TestGunSkillData& data, int index, double value) {
    const int32_t whole = platform::engine::SaturatingCast<int32_t>(value);
    // Out of float range is undefined to convert; the parser never yields a negative.
    const float real = static_cast<float>(std::min(value, static_cast<double>(std::numeric_limits<float>::max())));
    switch (index) {
        case 0: data.GunId = whole; break;
        case 2: data.Quantity = whole; break;
        case 3: data.Speed = real; break;
        case 4: data.HpFactor = real; break;
        case 5: data.MonsterStopDist = real; break;
        case 6: data.MonsterBuffId = whole; break;
        case 7: data.MonsterSkillId = whole; break;
        case 8: data.characterId = whole; break;
        case 9: data.servantId = whole; break;
        default: break;  // 1 is the skill list's place; later values are ignored
    }
}

}  // namespace

std::optional<TestGunSkillData> TestGunSkillData::Deserialize(std::string_view text, std::string* error) {
    auto fail = [&](size_t at, std::string_view run) -> std::optional<TestGunSkillData> {
        if (error) *error = "not a number at " + std::to_string(at) + ": \"" + std::string(run) + "\"";
        return std::nullopt;
    };
    TestGunSkillData data;
    int depth = 0;
    int index = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '{') {
            ++depth;
            if (depth == 2) {
                size_t j = i + 1;
                while (j < text.size() && text[j] != '}') {
                    if (!IsNumberChar(text[j])) {
                        ++j;
                        continue;
                    }
                    const size_t end = NumberRunEnd(text, j);
                    const std::string_view run = text.substr(j, end - j);
                    const std::optional<double> value = ReadNumber(run);
                    if (!value) return fail(j, run);
                    const int32_t id = platform::engine::SaturatingCast<int32_t>(*value);
                    // Zero is dropped, so "{0,607}" yields only 607.
                    if (id > 0) data.SkillIdList.push_back(id);
                    j = end;
                }
                // The closing brace is scanned next, as any other.
                i = j;
                continue;
            }
            ++i;
        } else if (c == '}') {
            --depth;
            ++i;
        } else if (IsNumberChar(c)) {
            const size_t end = NumberRunEnd(text, i);
            const std::string_view run = text.substr(i, end - i);
            const std::optional<double> value = ReadNumber(run);
            if (!value) return fail(i, run);
            Store(data, index, *value);
            i = end;
        } else {
            // In "{1,{607},200}" the 1 has index 0, the list sits at 1, and 200 lands at 2 as
            // Quantity. An empty place keeps its default. The index stops at 10, where Store
            // ignores the value, so surplus commas cannot overflow it.
            if (c == ',' && depth == 1 && index < 10) ++index;
            ++i;
        }
    }
    return data;
}

}  // namespace app
