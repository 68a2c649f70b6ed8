// Where the table store reads a table's text: the effective text archive, or in desktop debug
// mode the loose file below XPath::RootPath (XResource::LoadTableText).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace app {

// The decoded text of a content path such as "Tables/Skill.tab", or "" when there is none. Paths
// that would leave the content root ("..", absolute) give "".
std::string LoadTableText(std::string_view path);

// Reads tables as loose files below `root` from now on (desktop debug mode with `root` as the
// content root).
void SetTableContentRoot(std::filesystem::path root);
std::filesystem::path TableContentRoot();

}  // namespace app
