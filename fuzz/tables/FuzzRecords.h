// Records that hold every field kind the table loader and the notation handle.
#pragma once

#include "app/Resource/TableT/BaseDeploy.h"

namespace fuzz_tables {

// Builds up from an enum through small records to two table rows, EveryKind and TextKeyed, so that
// one text can be tried against scalars, nested containers and records within records. The
// reflection macros carry the field names to the code that converts them.
REFLECT_ENUM_VALUES(Shade, (Dark, 0), (Light, 1), (Far, 100))

struct Leaf {
    int32_t a = 0;
    std::vector<int32_t> b;
    std::string c;
    Shade d = Shade::Dark;
    REFLECT_RECORD(Leaf, a, b, c, d)
};

struct Marked {
    REFLECT_JSON_OBJECT(Marked)
    int32_t x = 0;
    std::vector<std::string> y;
    REFLECT_RECORD(Marked, x, y)
};

// Holds Leaf both directly and in a list, plus lists as dictionary values, so conversion has to
// recurse.
struct Branch {
    Leaf leaf;
    platform::reflect::List<Leaf> leaves;
    platform::reflect::Dictionary<int32_t, platform::reflect::List<float>> byId;
    REFLECT_RECORD(Branch, leaf, leaves, byId)
};

struct EveryKind : app::BaseDeploy {
    int32_t id = 0;
    bool b = false;
    int8_t i8 = 0;
    uint16_t u16 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    float f = 0;
    double d = 0;
    char16_t ch = 0;
    Shade shade = Shade::Dark;
    std::string text;
    std::vector<int32_t> ints;
    std::vector<std::vector<int32_t>> grid;
    platform::reflect::List<std::string> texts;
    platform::reflect::List<platform::reflect::List<int32_t>> lists;
    platform::reflect::Dictionary<std::string, int32_t> counts;
    platform::reflect::Dictionary<Shade, Leaf> byShade;
    Leaf leaf;
    Branch branch;
    Marked marked;
    platform::reflect::Json json;
    std::vector<bool> flags;
    // Names the fields again because the macro sees only what it is given; a field added above
    // must be added here too.
    REFLECT_DERIVED(EveryKind, BaseDeploy, id, b, i8, u16, i64, u64, f, d, ch, shade, text, ints, grid, texts, lists,
                    counts, byShade, leaf, branch, marked, json, flags)
};

// Starts with a string where EveryKind starts with an integer.
struct TextKeyed : app::BaseDeploy {
    std::string key;
    Branch branch;
    REFLECT_DERIVED(TextKeyed, BaseDeploy, key, branch)
};

}  // namespace fuzz_tables
