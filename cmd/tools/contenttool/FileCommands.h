// The single-file commands of the content tool and the writing of their output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace contenttool {

// Writes through a temporary file beside `path`, so a failed write leaves no half file.
bool WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error);

// Exit codes: 0 done, 1 failed (message on stderr).
int ScrambleFile(int version, const std::filesystem::path& in, const std::filesystem::path& out);
int UnscrambleFile(const std::filesystem::path& in, const std::filesystem::path& out);
// With a bundle folder, the asset packages and their manifest go there first and the archive
// carries their list; `time` is the lists' version.
int PackFolder(const std::filesystem::path& contentDir, const std::filesystem::path& out, int scrambleVersion,
               const std::filesystem::path& bundleDir = {}, int64_t time = 1);

}  // namespace contenttool
