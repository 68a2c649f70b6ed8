/*
 * Reads the cell notation by recursive descent and holds the text side of number conversion. The
 * parse functions share one text and one position `p`, each leaving `p` behind what it consumed.
 * ParseValue picks a reader by the first character, and the list and dictionary readers call it
 * back for their contents. It also eats the comma after a value, so those readers look only for
 * their closing bracket. Text that ends early just closes whatever is open; `tooDeep` is the only
 * trouble reported from parsing.
 */
#include "app/Resource/TableT/Formatter.h"

namespace app {

namespace {

void SkipWhiteSpace(std::string_view t, size_t& p) {
    while (p < t.size() && Formatter::IsWhiteSpace(t[p])) ++p;
}

ParsedValue ParseValue(std::string_view t, size_t& p, int depth, bool& tooDeep);

// Only \" is resolved, to a plain quote. Any other escape keeps its backslash, so \n stays two
// characters here. Escapes are consumed in pairs, so in \\" the quote still closes the text.
// Without a closing quote the text runs to the end.
ParsedValue ParseQuoted(std::string_view t, size_t& p) {
    std::string text;
    ++p;  // the opening quote
    while (p < t.size()) {
        const char c = t[p];
        if (c == Formatter::Token::StringEscape) {
            if (p + 1 < t.size()) {
                if (t[p + 1] == Formatter::Token::StringScope) {
                    text.push_back('"');
                } else {
                    text.push_back(c);
                    text.push_back(t[p + 1]);
                }
                p += 2;
            } else {
                text.push_back(c);
                ++p;
            }
        } else if (c == Formatter::Token::StringScope) {
            ++p;
            break;
        } else {
            text.push_back(c);
            ++p;
        }
    }
    return ParsedValue::MakeText(std::move(text));
}

ParsedValue ParseList(std::string_view t, size_t& p, int depth, bool& tooDeep) {
    ParsedValue list;
    list.Kind = ParsedValue::Shape::List;
    ++p;  // "["
    // "[]" (blanks allowed inside) is an empty list wherever it stands, so [[],[1]] reads as
    // two lists.
    size_t q = p;
    SkipWhiteSpace(t, q);
    if (q < t.size() && t[q] == Formatter::Token::ListEnd) {
        p = q + 1;
        return list;
    }
    while (true) {
        // For "[1,2]" the first call reads "1" and its comma, the second reads "2", and then "]"
        // ends the loop. In "[1,]" the comma is already gone when "]" is seen, so the list has one
        // item.
        list.Items.push_back(ParseValue(t, p, depth + 1, tooDeep));
        SkipWhiteSpace(t, p);
        if (p >= t.size()) break;
        if (t[p] == Formatter::Token::ListEnd) {
            ++p;
            break;
        }
    }
    return list;
}

ParsedValue ParseDictionary(std::string_view t, size_t& p, int depth, bool& tooDeep) {
    ParsedValue dict;
    dict.Kind = ParsedValue::Shape::Dictionary;
    ++p;  // "{"
    size_t q = p;
    SkipWhiteSpace(t, q);
    if (q < t.size() && t[q] == Formatter::Token::DictionaryEnd) {
        p = q + 1;
        return dict;
    }
    while (true) {
        const size_t eq = t.find(Formatter::Token::DictionarySeparator, p);
        // Without a further "=" there is no entry left to read. Moving to the end of the text also
        // ends every enclosing list or dictionary, and the entries read so far are kept.
        if (eq == std::string_view::npos) {
            p = t.size();
            break;
        }
        std::string key(Formatter::TrimWhiteSpace(t.substr(p, eq - p)));
        p = eq + 1;
        ParsedValue value = ParseValue(t, p, depth + 1, tooDeep);
        bool replaced = false;
        // A repeated key takes the later value but keeps its first place: {a=1,b=2,a=3} gives a=3,
        // then b=2.
        for (auto& entry : dict.Entries) {
            if (entry.first == key) {
                entry.second = std::move(value);
                replaced = true;
                break;
            }
        }
        if (!replaced) dict.Entries.push_back(ParsedEntry{std::move(key), std::move(value)});
        SkipWhiteSpace(t, p);
        if (p >= t.size()) break;
        if (t[p] == Formatter::Token::DictionaryEnd) {
            ++p;
            break;
        }
    }
    return dict;
}

ParsedValue ParseValue(std::string_view t, size_t& p, int depth, bool& tooDeep) {
    SkipWhiteSpace(t, p);
    if (p >= t.size()) return {};
    ParsedValue value;
    const char c = t[p];
    if (c == Formatter::Token::StringScope) {
        value = ParseQuoted(t, p);
    } else if (c == Formatter::Token::ListStart || c == Formatter::Token::DictionaryStart) {
        // The outermost value has depth 0, so 256 levels are read and the next one trips the
        // limit. Jumping to the end of the text makes all open callers stop at their own end
        // check.
        if (depth >= Formatter::MaxNesting) {
            tooDeep = true;
            p = t.size();
            return {};
        }
        value = c == Formatter::Token::ListStart ? ParseList(t, p, depth, tooDeep) : ParseDictionary(t, p, depth, tooDeep);
    } else {
        // A bare token starts with whatever character stands here, a separator included.
        size_t end = t.find_first_of(",]}", p + 1);
        // The search starts one past `p`, so a bare token takes at least one character and the
        // calling loops always advance. Blanks before the delimiter stay in the token: "[1 ,2]"
        // gives "1 " and "2", and number conversion trims them later.
        if (end == std::string_view::npos) end = t.size();
        value = ParsedValue::MakeText(std::string(t.substr(p, end - p)));
        p = end;
    }
    SkipWhiteSpace(t, p);
    if (p < t.size() && t[p] == Formatter::Token::FragmentSeparator) ++p;
    return value;
}

}  // namespace

std::string_view Formatter::TrimWhiteSpace(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsWhiteSpace(text[b])) ++b;
    while (e > b && IsWhiteSpace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

ParsedValue Formatter::Format(std::string_view text) {
    size_t next = 0;
    bool tooDeep = false;
    return Format(text, 0, next, tooDeep);
}

// Reads one value and reports where the next begins: for "1,2" it returns "1" with `next` at 2,
// past the comma. `tooDeep` is only ever set here, so the caller has to start it at false.
ParsedValue Formatter::Format(std::string_view text, size_t start, size_t& next, bool& tooDeep) {
    size_t p = start > text.size() ? text.size() : start;
    ParsedValue v = ParseValue(text, p, 0, tooDeep);
    next = p;
    return v;
}

std::string_view Formatter::DropPlus(std::string_view t) {
    // One "+" before a digit or "." is a sign the number parser does not take; "+-5" stays bad.
    if (t.size() >= 2 && t[0] == '+' && ((t[1] >= '0' && t[1] <= '9') || t[1] == '.')) return t.substr(1);
    return t;
}

// std::from_chars would accept "inf" and "nan" in any case. No finite number starts with these
// letters, so the first one after an optional minus is enough to tell.
bool Formatter::IsNonFinite(std::string_view t) {
    if (!t.empty() && t[0] == '-') t.remove_prefix(1);
    return !t.empty() && (t[0] == 'i' || t[0] == 'I' || t[0] == 'n' || t[0] == 'N');
}

// Drops commas before the point or exponent: "1,234.5" becomes "1234.5", while "1.5,0" clears
// `ok`. Group sizes are not checked, so "1,2" becomes "12".
std::string Formatter::StripIntegerPartCommas(std::string_view t, bool& ok) {
    std::string out;
    out.reserve(t.size());
    bool inIntegerPart = true;
    for (char c : t) {
        if (c == '.' || c == 'e' || c == 'E') inIntegerPart = false;
        if (c == ',') {
            if (!inIntegerPart) {
                ok = false;
                return {};
            }
            continue;
        }
        out.push_back(c);
    }
    return out;
}

bool Formatter::ParseIntegerText(std::string_view text, int64_t& out, int64_t lo, int64_t hi) {
    std::string_view t = DropPlus(TrimWhiteSpace(text));
    if (t.empty()) return false;
    int64_t v = 0;
    const char* end = t.data() + t.size();
    auto [ptr, ec] = std::from_chars(t.data(), end, v);
    // The whole text must be used up, so "12abc" fails. Overflow of 64 bits shows in `ec`, a
    // narrower limit in `lo` and `hi`; `out` is written only on success.
    if (ec != std::errc() || ptr != end || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool Formatter::ParseUnsignedText(std::string_view text, uint64_t& out, uint64_t hi) {
    std::string_view t = DropPlus(TrimWhiteSpace(text));
    if (t.empty() || t[0] == '-') return false;
    uint64_t v = 0;
    const char* end = t.data() + t.size();
    auto [ptr, ec] = std::from_chars(t.data(), end, v);
    if (ec != std::errc() || ptr != end || v > hi) return false;
    out = v;
    return true;
}

}  // namespace app
