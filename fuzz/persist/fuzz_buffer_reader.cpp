// Arbitrary bytes read back as a stored save: strings, lists, byte arrays, dictionaries and nested
// records. No input may crash, hang or allocate more than the bytes it holds allow.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Common/Base/BufferReader.h"
#include "app/Common/Base/BufferWriter.h"
#include "platform/reflect/Reflect.h"

namespace fuzz_persist {

struct Item {
    int32_t id = 0;
    std::string name;
    std::vector<uint8_t> blob;
    REFLECT_RECORD(Item, id, name, blob)
};

struct Bag : Item {
    platform::reflect::List<std::string> tags;
    std::vector<Item> items;
    platform::reflect::Dictionary<std::string, std::vector<int16_t>> counts;
    std::optional<std::vector<uint8_t>> extra;
    char16_t mark = 0;
    double ratio = 0;
    REFLECT_DERIVED(Bag, Item, tags, items, counts, extra, mark, ratio)
};

struct Tree {
    std::string label;
    std::vector<Tree> kids;
    REFLECT_RECORD(Tree, label, kids)
};

struct Save {
    uint16_t version = 0;
    Tree tree;
    Bag bag;
    std::vector<Bag> history;
    std::map<int32_t, std::string> names;
    REFLECT_RECORD(Save, version, tree, bag, history, names)
};

}  // namespace fuzz_persist

using fuzz_persist::Item;
using fuzz_persist::Save;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    {
        app::BufferReader reader(bytes);
        auto save = reader.Read<Save>();
        if (save) {
            // What was read writes again without failing.
            app::BufferWriter writer;
            if (!writer.WriteObject(save.Value())) __builtin_trap();
        }
    }
    {
        // The same bytes as a sequence of loose values, each read where the last one stopped.
        app::BufferReader reader(bytes);
        while (reader.available() > 0) {
            if (!reader.Read<std::string>()) break;
            if (!reader.Read<std::vector<uint8_t>>()) break;
            if (!reader.Read<platform::reflect::List<Item>>()) break;
            (void)reader.ReadUShort();
        }
    }
    return 0;
}
