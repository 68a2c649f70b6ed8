#include "cmd/tools/contenttool/CheckCommand.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/EditorPreview/TableCheck.h"
#include "app/Resource/ContentSource.h"
#include "platform/engine/EngineLog.h"

namespace contenttool {

int CheckCommand(int argc, char** argv) {
    // argv[0] is "check".
    app::ContentSource content;
    for (int i = 1; i < argc; ++i) {
        std::string error;
        if (!content.Parse(argc, argv, i, error) || !error.empty()) {
            std::cerr << "usage: contenttool check [--archive FILE | --content DIR]\n";
            return 2;
        }
    }
    platform::engine::EngineLog::SetEchoInfo(false);
    content.Apply();

    // Not silent: the logged lines stay on stderr, and counting them lets a missing table or a
    // spawn timeline finding fail the run too.
    platform::engine::LogCapture log(false);
    app::ErrorList findings;
    std::vector<int32_t> refusedSkills;
    app::TableCheck::CheckTable(findings, refusedSkills);
    app::TableCheck::CheckSpawnTimeLine();
    for (const std::string& line : findings) std::cout << line << "\n";
    std::cout.flush();
    const size_t logged = log.Count(platform::engine::LogLevel::Error) + log.Count(platform::engine::LogLevel::Exception);
    return findings.empty() && logged == 0 ? 0 : 1;
}

}  // namespace contenttool
