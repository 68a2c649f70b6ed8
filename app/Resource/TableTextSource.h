// Where the table store reads a table's text: for now a loose file below the content root,
// "<root>/Tables/<name>.tab". The text archive reader replaces the body of `LoadTableText`.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace app {

// The text of a content path such as "Tables/Skill.tab", UTF-8 with a byte-order mark dropped,
// or "" when there is none. Paths that would leave the content root ("..", absolute) give "".
std::string LoadTableText(std::string_view path);

// The folder that holds "Tables/"; "content" below the working folder until set.
void SetTableContentRoot(std::filesystem::path root);
std::filesystem::path TableContentRoot();

}  // namespace app
