// Content helper for people who edit tables: prints a table as the game reads it.
//
//   contenttool table NAME [--content DIR] [--typed [--class C]]
//
// Without --typed: the JSON form of the table. With --typed: its rows read through the record
// class (the table's own class, or C), fields in declaration order. Loader messages go to
// stderr. Exit 0 when clean, 1 when cells did not fit their fields, 2 when nothing loaded.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Game/RecordCatalogue.h"
#include "app/Resource/TableJson.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/TableTextSource.h"
#include "platform/engine/EngineLog.h"

namespace {

using platform::reflect::Json;

int Usage() {
    std::cerr << "usage: contenttool table NAME [--content DIR] [--typed [--class C]]\n";
    return 2;
}

std::string Dump(const Json& j) { return j.dump(2, ' ', false, Json::error_handler_t::replace); }

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() < 2 || args[0] != "table") return Usage();
    const std::string name(args[1]);
    std::string content = "content";
    std::string className;
    bool typed = false;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--content" && i + 1 < args.size()) {
            content = std::string(args[++i]);
        } else if (args[i] == "--class" && i + 1 < args.size()) {
            className = std::string(args[++i]);
        } else if (args[i] == "--typed") {
            typed = true;
        } else {
            return Usage();
        }
    }
    if (!className.empty() && !typed) return Usage();
    platform::engine::EngineLog::SetEchoInfo(true);
    app::SetTableContentRoot(content);

    if (!typed) {
        auto table = app::TableJson::LoadTable(name);
        if (!table) return 2;
        std::cout << Dump(*table) << "\n";
        return 0;
    }

    const app::RecordClass* recordClass =
        className.empty() ? app::RecordClassForTable(name) : app::FindRecordClass(className);
    if (!recordClass) {
        std::cerr << (className.empty() ? "no record class reads the table " + name + "; name one with --class"
                                        : "no record class named " + className)
                  << "\n";
        return 2;
    }
    app::ErrorList errors;
    auto table = app::TableDatabase::Load(*recordClass, name, &errors);
    if (!table) return 2;
    Json rows = Json::object();
    for (const auto& [key, row] : *table) rows[key.ToString()] = recordClass->ToJson(*row);
    std::cout << Dump(rows) << "\n";
    return errors.empty() ? 0 : 1;
}
