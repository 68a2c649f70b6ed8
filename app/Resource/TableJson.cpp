/*
 * Turns tab-separated table text into a JSON object of rows and keeps the result per table name.
 * LoadTable looks in the cache first; on a miss it fetches the text from TableDatabase, passes it
 * to FromText and stores only a successful result, so a failed load is tried again on the next
 * call. FromText takes the first line that is not a comment as the header and types each cell by
 * how it reads. One mutex guards the map, and it is free while a table is being fetched and
 * parsed.
 */
#include "app/Resource/TableJson.h"

#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Debug/Dbg.h"
#include "app/Resource/TableT/Formatter.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "platform/engine/NumericCast.h"
#include "platform/reflect/JsonObjectBuilder.h"

namespace app {

using platform::reflect::Json;

namespace {

struct JsonCache {
    std::mutex Mutex;
    std::unordered_map<std::string, std::shared_ptr<const Json>> Tables;
};

JsonCache& Cache() {
    static JsonCache cache;
    return cache;
}

// Empty pieces are kept: "a\t\tb" gives "a", "" and "b", and an empty text gives one empty piece.
// The result therefore has at least one entry, which is why FromText may read cells[0] unchecked.
// The views point into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

std::string Unescape(std::string_view cell) {
    std::string out(cell);
    for (auto [from, to] : {std::pair{"\\n", '\n'}, std::pair{"\\t", '\t'}}) {
        size_t pos = 0;
        const std::string_view f(from);
        while ((pos = out.find(f, pos)) != std::string::npos) {
            out.replace(pos, f.size(), 1, to);
            pos += 1;
        }
    }
    return out;
}

// A cell that reads as a float number is a JSON number: as written when it is a JSON number
// literal, else its value (a whole value as an integer).
bool AsNumber(const std::string& cell, Json& out) {
    double value = 0;
    if (!Formatter::ParseScalar(cell, value)) return false;
    // The JSON parse comes first so that a long integer keeps digits a double would round. Forms
    // JSON refuses fall through to the value: "+5" becomes 5 and "1,000" becomes 1000.
    Json literal = Json::parse(cell, nullptr, false);
    if (!literal.is_discarded() && literal.is_number()) {
        out = std::move(literal);
        return true;
    }
    // Whole doubles below this bound are exact, so the cast to an integer loses nothing.
    if (std::trunc(value) == value && std::fabs(value) < 9.0e15) {
        out = platform::engine::SaturatingCast<int64_t>(value);
    } else {
        out = value;
    }
    return true;
}

bool IEquals(std::string_view a, std::string_view b) { return platform::reflect::EqualsIgnoreAsciiCase(a, b); }

}  // namespace

std::shared_ptr<const Json> TableJson::FromText(std::string_view text, std::string_view name) {
    const auto crlfLines = Split(text, "\r\n");
    const auto lfLines = Split(text, "\n");
    // CRLF text splits into equally many lines either way, and the tie picks the CRLF split, which
    // leaves no '\r' on the last cell.
    const auto& lines = lfLines.size() > crlfLines.size() ? lfLines : crlfLines;

    platform::reflect::JsonObjectBuilder table;
    bool haveHeader = false;
    std::vector<std::string_view> header;
    for (std::string_view line : lines) {
        if (!line.empty() && line.front() == '#') continue;
        if (!haveHeader) {
            header = Split(line, "\t");
            haveHeader = true;
            continue;
        }
        const auto cells = Split(line, "\t");
        if (cells[0].empty()) continue;
        Json row = Json::object();
        std::string rowKey;
        bool haveKey = false;
        // Cells beyond the header are dropped, and a short line simply lacks the columns it does
        // not reach.
        const size_t n = std::min(cells.size(), header.size());
        for (size_t j = 0; j < n; ++j) {
            if (header[j].empty()) continue;
            const std::string cell = Unescape(cells[j]);
            // The key is the unescaped text of the first cell under a named column, taken before
            // typing: "007" stays the key "007" while its value becomes 7.
            if (!haveKey) {
                rowKey = cell;
                haveKey = true;
            }
            Json value;
            if (AsNumber(cell, value)) {
            } else if (cell.size() >= 2 && cell.front() == '{' && cell.back() == '}') {
                value = cell;
            } else if (cell.size() >= 2 && cell.front() == '[' && cell.back() == ']') {
                value = Json::parse(cell, nullptr, false);
                if (value.is_discarded()) {
                    Dbg::LogError(std::string("TableJson ") + std::string(name) + " cell is not JSON: " + cell);
                    return nullptr;
                }
            } else if (IEquals(cell, "true") || IEquals(cell, "false")) {
                value = IEquals(cell, "true");
            } else {
                value = cell;
            }
            row[std::string(header[j])] = std::move(value);
        }
        table[rowKey] = std::move(row);
    }
    return std::make_shared<const Json>(table.Take());
}

std::shared_ptr<const Json> TableJson::LoadTable(std::string_view name) {
    JsonCache& c = Cache();
    const std::string key(name);
    {
        std::lock_guard lock(c.Mutex);
        auto it = c.Tables.find(key);
        if (it != c.Tables.end()) return it->second;
    }
    const std::string text = TableDatabase::LoadTableString(name);
    if (text.empty()) {
        Dbg::LogError(std::string("TableJson LoadTableStr Error:") + key);
        return nullptr;
    }
    auto table = FromText(text, name);
    if (!table) return nullptr;
    // Another thread may have stored the same table during the parse. This store then replaces it,
    // and both callers keep a valid table through their own pointers.
    std::lock_guard lock(c.Mutex);
    c.Tables[key] = table;
    return table;
}

void TableJson::Clear() {
    JsonCache& c = Cache();
    std::lock_guard lock(c.Mutex);
    c.Tables.clear();
}

}  // namespace app
