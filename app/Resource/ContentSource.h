// Where a program's content comes from: by default the text archive and the asset packages the
// build packed into the package folder; "--archive FILE" another text archive; "--content DIR"
// the loose files of a content tree (desktop debug mode with DIR as the root, and for the game
// the Editor platform, whose assets are loose files too).
#pragma once

#include <string>
#include <string_view>

namespace app {

struct ContentSource {
    std::string ArchiveFile;
    std::string ContentDir;
    // "--content" was given: the assets are loose files as well, not only the texts.
    bool LooseAssets = false;

    // Takes "--archive FILE" or "--content DIR" at argv[i] (advancing i past the value). False when
    // argv[i] is neither; `error` is set when the value is missing.
    bool Parse(int argc, char** argv, int& i, std::string& error);
    // Sets the folders and the mode, then reads the archive unless the content is loose.
    void Apply() const;
};

}  // namespace app
