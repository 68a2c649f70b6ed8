/*
 * Compares the printed engine frame list with a stored text, so that a change in the order of the
 * frame has to be made in both.
 */
#include "platform/engine/FrameList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string ReadFixture(const char* name) {
    // Binary mode keeps line ends as they are stored, so the comparison is exact. A file that
    // can't be opened reads as an empty string.
    std::ifstream in(std::string(GAME_FIXTURES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(EngineFrameList, PrintsTheGoldenList) {
    EXPECT_EQ(platform::engine::PrintEngineFrameList(), ReadFixture("engine_frame_list.txt"));
}

}  // namespace
