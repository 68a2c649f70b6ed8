// contenttool table: prints a table as the game reads it.
#pragma once

#include <string_view>
#include <vector>

namespace contenttool {

// args: NAME [--archive FILE | --content DIR] [--typed [--class C]]. Without --typed: the JSON
// form of the table; with --typed: its rows through the record class (the table's own, or C),
// fields in declaration order. Exit 0 clean, 1 when cells did not fit their fields, 2 when
// nothing loaded (or on a usage error).
int TableCommand(int argc, char** argv);

}  // namespace contenttool
