/*
 * Turns tab-separated text into keyed tables of records and keeps the finished tables by name. A
 * load looks in the table cache first, then takes the replacement text or the shipped one, parses
 * it and stores the result. The parser maps the header's columns to fields, then builds one record
 * per data line through the function pointers of the record class. One mutex guards both maps and
 * is not held while text is read from the shipped copy or parsed.
 */
#include "app/Resource/TableT/TableDatabase.h"

#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

#include "app/Resource/TableJson.h"
#include "app/Resource/TableTextSource.h"
#include "app/Resource/XResource.h"

namespace app {

namespace {

// Looked up by a view of the name, so that finding a loaded table makes no string.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// The second map has no transparent hash, so a lookup in it needs a std::string made from the
// name.
struct Caches {
    std::mutex Mutex;
    std::unordered_map<std::string, std::shared_ptr<const Table>, NameHash, std::equal_to<>> HashTables;
    std::unordered_map<std::string, std::string> HotFixTablesText;
};

// A function-local static is built on first use and its construction is thread-safe, so no set-up
// call is needed.
Caches& Store() {
    static Caches caches;
    return caches;
}

// Hands out the lines of a text. "\r\n" is looked for over the whole rest of the text before
// "\n", so in a text that mixes both, a "\n" ahead of the next "\r\n" stays inside its line.
// The next "\r\n" is remembered, so a long "\n" text is not searched again for every line.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    // False at the end. `ended` tells whether a line end closed the line.
    bool Next(std::string_view& line, bool& ended) {
        // A text that ends with a line end gives no extra empty line after it.
        if (pos_ >= text_.size()) return false;
        // Searches again only when the remembered "\r\n" lies behind the position. Once none was
        // found, npos stays for good, and each later line goes straight to the "\n" search.
        if (!crlfSearched_ || (crlf_ != std::string_view::npos && crlf_ < pos_)) {
            crlf_ = text_.find("\r\n", pos_);
            crlfSearched_ = true;
        }
        if (crlf_ != std::string_view::npos) {
            line = text_.substr(pos_, crlf_ - pos_);
            pos_ = crlf_ + 2;
            ended = true;
            return true;
        }
        const size_t lf = text_.find('\n', pos_);
        if (lf != std::string_view::npos) {
            line = text_.substr(pos_, lf - pos_);
            pos_ = lf + 1;
            ended = true;
            return true;
        }
        // The last piece without a line end is still handed out: "a\r\nb" gives "a" with ended
        // true, then "b" with ended false.
        line = text_.substr(pos_);
        pos_ = text_.size();
        ended = false;
        return true;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
    size_t crlf_ = std::string_view::npos;
    bool crlfSearched_ = false;
};

// Gives at least one cell even for an empty line, so cells[MainKey] can be read without a size
// check. "a\t\tb" gives "a", "" and "b". The cells are views into the line's text and must not
// outlive it.
void SplitCells(std::string_view line, std::vector<std::string_view>& cells) {
    cells.clear();
    size_t start = 0;
    while (true) {
        const size_t tab = line.find(TableDatabase::FieldDelimiter, start);
        if (tab == std::string_view::npos) {
            cells.push_back(line.substr(start));
            return;
        }
        cells.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

// Removes every quote at both ends, not just one pair; quotes inside the cell stay.
std::string_view StripQuotes(std::string_view cell) {
    while (!cell.empty() && cell.front() == '"') cell.remove_prefix(1);
    while (!cell.empty() && cell.back() == '"') cell.remove_suffix(1);
    return cell;
}

std::string ReplaceAll(std::string text, std::string_view from, char to) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), 1, to);
        // Continues behind the character just put in, so a replacement is not scanned again.
        pos += 1;
    }
    return text;
}

void LogException(std::string_view name, std::string_view message) {
    Dbg::LogError(std::string("GetTextResource Exception failed: ") + std::string(name) + " error: " +
                  std::string(message));
}

}  // namespace

// Only one prefix goes: "sz_js_Name__s" gives "js_Name", and "b_Id__s" gives "Id".
std::string TableDatabase::HeaderFieldName(std::string_view cell) {
    std::string_view name = cell;
    if (name.starts_with("sz_") || name.starts_with("js_")) name.remove_prefix(3);
    else if (name.starts_with("b_")) name.remove_prefix(2);
    if (name.ends_with("__s")) name.remove_suffix(3);
    return std::string(name);
}

// Only the first non-blank character decides. With '[' and ']', "1,2" becomes "[1,2]", " [1,2]"
// comes back as it is, and an empty value becomes "[]".
std::string TableDatabase::TrimSpace(std::string_view value, char open, char close) {
    for (char c : value) {
        if (Formatter::IsWhiteSpace(c)) continue;
        if (c == open) return std::string(value);
        break;
    }
    std::string wrapped;
    wrapped.reserve(value.size() + 2);
    wrapped.push_back(open);
    wrapped.append(value);
    wrapped.push_back(close);
    return wrapped;
}

std::shared_ptr<Table> TableDatabase::LoadByString(const RecordClass& recordClass, std::string_view text,
                                                   std::string_view name, std::string_view md5, ErrorList* errors) {
    LineReader reader(text);
    std::string_view line;
    bool ended = false;

    // The header: the first line that is empty or not a comment, and only if a line end closes it.
    bool haveHeader = false;
    while (reader.Next(line, ended)) {
        // A line that is not closed cannot be the header, since no data line could follow it.
        if (!ended) return nullptr;
        if (line.empty()) return nullptr;
        if (line.front() != '#') {
            haveHeader = true;
            break;
        }
    }
    if (!haveHeader) return nullptr;

    std::vector<std::string_view> cells;
    SplitCells(line, cells);
    // Runs parallel to the header cells; a column whose name matches no field keeps a null
    // FieldInfo, and its cells are skipped below.
    std::vector<FieldInfoEx> columns(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const std::string fieldName = HeaderFieldName(cells[i]);
        if (const auto* field = recordClass.FindField(fieldName)) {
            columns[i].FieldInfo = field;
            columns[i].TypeAttrCount = field->TypeJsonObject ? 1 : 0;
            columns[i].FieldAttrCount = field->JsonObject ? 1 : 0;
        }
    }
    const platform::reflect::FieldEntry* keyField = columns[MainKey].FieldInfo;
    {
        std::optional<TableKey> probe;
        // A fresh record is enough to learn whether the field's type can be a key. NoValue passes
        // here, because an unset text field is still a key field.
        const auto probeRecord = recordClass.Create();
        if (!keyField ||
            recordClass.GetKey(*probeRecord, keyField->Index, probe) == RecordClass::KeyState::NotAKeyField) {
            Dbg::LogError("{0} mainkey 不存在!!!", name);
            return nullptr;
        }
    }

    auto table = std::make_shared<Table>(recordClass.Type, std::string());
    CellContext context{name, errors, {}};
    while (reader.Next(line, ended)) {
        // An empty line ends the search for a header above, but among the data lines it is just
        // skipped.
        if (line.empty() || line.front() == '#') continue;
        SplitCells(line, cells);
        if (cells[MainKey].empty()) continue;
        std::shared_ptr<BaseDeploy> record = recordClass.Create();
        // Rows may be shorter or longer than the header: missing cells leave their fields as
        // Create made them, and surplus cells are ignored.
        const size_t n = std::min(cells.size(), columns.size());
        for (size_t i = 0; i < n; ++i) {
            const std::string_view stripped = StripQuotes(cells[i]);
            if (!columns[i].FieldInfo || stripped.empty()) continue;
            // Turns the two characters backslash and n into one line feed, and backslash and t
            // into one tab, since real ones would split the line or the cell.
            const std::string cell = ReplaceAll(ReplaceAll(std::string(stripped), "\\n", '\n'), "\\t", '\t');
            recordClass.SetField(*record, *columns[i].FieldInfo, cell, context);
            // A fatal problem throws away the whole table, while an ordinary mismatch is only
            // reported and the row goes on.
            if (!context.Fatal.empty()) {
                LogException(name, context.Fatal);
                return nullptr;
            }
        }
        std::optional<TableKey> key;
        // The key is read back from the filled record, not from the cell text, so it has the
        // field's type. A text key that is still empty drops the row.
        if (recordClass.GetKey(*record, keyField->Index, key) != RecordClass::KeyState::Ok) continue;
        // A duplicate is logged but still stored: keys 5, 7, 5 give two rows, with the last record
        // for 5 in first place.
        if (table->Contains(*key)) {
            Dbg::LogError(std::string("Table Key is not the only! {\"tableName\": ") + std::string(name) +
                          ",  \"key\": " + key->ToString());
        }
        table->SetSection(std::move(*key), std::move(record));
    }
    table->md5 = md5.empty() ? XResource::CalcMD5CRC(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()))
                            : std::string(md5);
    return table;
}

std::string TableDatabase::LoadTableString(std::string_view name) {
    const std::string path = "Tables/" + std::string(name) + ".tab";
    std::string text;
    bool overridden = false;
    {
        Caches& c = Store();
        std::lock_guard lock(c.Mutex);
        // The text is copied while the lock is held, because another thread may replace or clear
        // the entry afterwards.
        auto it = c.HotFixTablesText.find(std::string(name));
        if (it != c.HotFixTablesText.end()) {
            text = it->second;
            overridden = true;
        }
    }
    // A registered override wins even when empty (an undecodable download is reported, not
    // silently replaced by the shipped copy).
    if (!overridden) text = LoadTableText(path);
    if (text.empty()) Dbg::LogError(std::string("GetTextResource failed:") + path);
    return text;
}

// The cache goes by name alone, so recordClass plays no part in a hit. Two threads that miss
// together may both parse; the later one replaces the cached table, and the other caller's copy
// stays valid through its shared pointer.
std::shared_ptr<const Table> TableDatabase::Load(const RecordClass& recordClass, std::string_view name,
                                                 ErrorList* errors) {
    Caches& c = Store();
    {
        // The lock must end with this block: LoadTableString takes the same mutex, which is not
        // recursive.
        std::lock_guard lock(c.Mutex);
        auto it = c.HashTables.find(name);
        if (it != c.HashTables.end() && it->second) return it->second;
    }
    const std::string key(name);
    const std::string text = LoadTableString(name);
    if (text.empty()) return nullptr;
    std::shared_ptr<const Table> table = LoadByString(recordClass, text, name, {}, errors);
    // A failure is not cached, so the next call tries again.
    if (!table) return nullptr;
    std::lock_guard lock(c.Mutex);
    c.HashTables[key] = table;
    return table;
}

void TableDatabase::SetHotTableText(std::string_view name, std::string text) {
    // Drops the parsed table so that a later Load reads the new text. UnLoad locks the mutex
    // itself, so it has to run before the lock below.
    UnLoad(name);
    Caches& c = Store();
    std::lock_guard lock(c.Mutex);
    c.HotFixTablesText[std::string(name)] = std::move(text);
}

void TableDatabase::UnLoad(std::string_view name) {
    Caches& c = Store();
    std::lock_guard lock(c.Mutex);
    c.HashTables.erase(std::string(name));
}

// Replacement texts stay registered and are used again by the next load.
void TableDatabase::UnLoadAll() {
    ClearCache();
    TableJson::Clear();
}

void TableDatabase::ClearCache() {
    Caches& c = Store();
    std::lock_guard lock(c.Mutex);
    c.HashTables.clear();
}

// Tables already parsed from a replacement stay cached until they are unloaded.
void TableDatabase::ClearTextCache() {
    Caches& c = Store();
    std::lock_guard lock(c.Mutex);
    c.HotFixTablesText.clear();
}

}  // namespace app
