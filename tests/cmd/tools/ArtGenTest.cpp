#include "ArtGen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ArtGen, TheCommittedSheetsAreWhatTheGeneratorWritesByteForByte) {
    const fs::path dir = fs::path(::testing::TempDir()) / "artgen_out";
    fs::remove_all(dir);
    std::string error;
    ASSERT_TRUE(artgen::WriteAll(dir.string(), error)) << error;
    for (const artgen::SheetSpec& sheet : artgen::Sheets()) {
        const std::string made = Slurp(dir / sheet.Path);
        ASSERT_FALSE(made.empty()) << sheet.Path;
        EXPECT_EQ(made, Slurp(fs::path(GAME_CONTENT_DIR) / sheet.Path)) << sheet.Path << " differs: run artgen content";
    }
    // A second run writes the same bytes again.
    ASSERT_TRUE(artgen::WriteAll(dir.string(), error)) << error;
    for (const artgen::SheetSpec& sheet : artgen::Sheets())
        EXPECT_EQ(Slurp(dir / sheet.Path), Slurp(fs::path(GAME_CONTENT_DIR) / sheet.Path)) << sheet.Path;
}

TEST(ArtGen, EverySheetIsDrawnAndTheDigitSheetHasItsNineteenCells) {
    std::set<std::string> paths;
    for (const artgen::SheetSpec& sheet : artgen::Sheets()) {
        EXPECT_TRUE(paths.insert(sheet.Path).second) << sheet.Path;
        const artgen::Canvas c = artgen::Render(sheet);
        // Every cell shows something (fading frames faintly), except the digit sheet's blank last cell.
        for (int row = 0; row < sheet.Rows; ++row)
            for (int col = 0; col < sheet.Columns; ++col) {
                if (sheet.Path == "Art/Common/Digits.png" && col == 19) continue;
                int opaque = 0;
                for (int y = 0; y < sheet.CellHeight; ++y)
                    for (int x = 0; x < sheet.CellWidth; ++x)
                        opaque += c.At(col * sheet.CellWidth + x, row * sheet.CellHeight + y).a > 16;
                EXPECT_GT(opaque, 4) << sheet.Path << " cell " << col << "," << row;
            }
        if (sheet.Path == "Art/Common/Digits.png") {
            EXPECT_GE(sheet.Columns * sheet.Rows, 19);
        }
    }
    EXPECT_EQ(paths.count("Art/Common/Digits.png"), 1u);
}

}  // namespace
