// Loader messages go to stderr; the table goes to stdout.
#include "cmd/tools/contenttool/TableCommand.h"

#include <iostream>
#include <string>

#include "app/Game/RecordCatalogue.h"
#include "app/Resource/ContentSource.h"
#include "app/Resource/TableJson.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "platform/engine/EngineLog.h"
#include "platform/reflect/JsonObjectBuilder.h"

namespace contenttool {
namespace {

using platform::reflect::Json;

int Usage() {
    std::cerr << "usage: contenttool table NAME [--archive FILE | --content DIR] [--typed [--class C]]\n";
    return 2;
}

// Indents by two spaces. Bytes that are not valid UTF-8 come out as the replacement character,
// where the default handler would throw and print nothing.
std::string Dump(const Json& j) { return j.dump(2, ' ', false, Json::error_handler_t::replace); }

}  // namespace

int TableCommand(int argc, char** argv) {
    // argv[0] is "table", argv[1] the table name.
    if (argc < 2) return Usage();
    const std::string name(argv[1]);
    app::ContentSource content;
    std::string className;
    bool typed = false;
    // The content source options are tried first; a true result with an error text means such an
    // option was malformed. A "--class" at the very end has no value and so ends in the usage
    // message.
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string error;
        if (content.Parse(argc, argv, i, error)) {
            if (!error.empty()) return Usage();
        } else if (arg == "--class" && i + 1 < argc) {
            className = argv[++i];
        } else if (arg == "--typed") {
            typed = true;
        } else {
            return Usage();
        }
    }
    // Tested after the loop so that "--class C --typed" and "--typed --class C" both work.
    if (!className.empty() && !typed) return Usage();
    platform::engine::EngineLog::SetEchoInfo(false);  // the folder lines
    content.Apply();
    platform::engine::EngineLog::SetEchoInfo(true);

    // The game reads lines ended by "\r\n" or "\n" only; a text without either (old Mac line
    // ends) gives it no table, so the tool does not print one either.
    const std::string text = app::TableDatabase::LoadTableString(name);
    // "a\rb" is refused here while "a\r\nb" passes, as it holds a "\n". An empty text goes on, so
    // that the load below decides what a missing table means.
    if (!text.empty() && text.find('\n') == std::string::npos) {
        std::cerr << "contenttool: the table " << name << " has no line end the game reads (\"\\r\\n\" or \"\\n\")"
                  << (text.find('\r') != std::string::npos ? ", only carriage returns" : "")
                  << ": the game reads no table from it\n";
        return 2;
    }
    if (!typed) {
        // Untyped output needs no record class, so it also works for a table that no class reads.
        auto table = app::TableJson::LoadTable(name);
        if (!table) return 2;
        std::cout << Dump(*table) << "\n";
        return 0;
    }

    // A class named on the command line wins over the one registered for the table, which lets a
    // table be read through another class.
    const app::RecordClass* recordClass =
        className.empty() ? app::RecordClassForTable(name) : app::FindRecordClass(className);
    if (!recordClass) {
        std::cerr << (className.empty() ? "no record class reads the table " + name + "; name one with --class"
                                        : "no record class named " + className)
                  << "\n";
        return 2;
    }
    // Cells that do not fit are collected here while the table still loads, so the rows are
    // printed in any case and only the exit code, 1 instead of 0, tells of them.
    app::ErrorList errors;
    auto table = app::TableDatabase::Load(*recordClass, name, &errors);
    if (!table) return 2;
    platform::reflect::JsonObjectBuilder rows;
    // Each row is stored under its key as text, since JSON object names must be strings.
    for (const auto& [key, row] : *table) rows[key.ToString()] = recordClass->ToJson(*row);
    std::cout << Dump(rows.Take()) << "\n";
    return errors.empty() ? 0 : 1;
}

}  // namespace contenttool
