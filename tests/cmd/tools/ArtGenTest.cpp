/*
 * Checks the art generator from two sides: the bytes it writes and the pixels it renders. The
 * first test writes the sheets to a temporary folder and compares them with the files in the
 * content folder. The others render sheets in memory and probe alpha and colour, so they need no
 * files.
 */
#include "ArtGen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string, not an error, so callers have to rule out
// emptiness themselves.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ArtGen, TheCommittedSheetsAreWhatTheGeneratorWritesByteForByte) {
    const fs::path dir = fs::path(::testing::TempDir()) / "artgen_out";
    // Clears leftovers, so a sheet from an earlier run cannot stand in for one that was not
    // written.
    fs::remove_all(dir);
    std::string error;
    ASSERT_TRUE(artgen::WriteAll(dir.string(), error)) << error;
    for (const artgen::SheetSpec& sheet : artgen::Sheets()) {
        const std::string made = Slurp(dir / sheet.Path);
        // Without this, two unreadable files would compare equal as empty strings.
        ASSERT_FALSE(made.empty()) << sheet.Path;
        EXPECT_EQ(made, Slurp(fs::path(GAME_CONTENT_DIR) / sheet.Path)) << sheet.Path << " differs: run artgen content";
    }
    // A second run writes the same bytes again.
    ASSERT_TRUE(artgen::WriteAll(dir.string(), error)) << error;
    // The folder is not cleared in between, so this also covers writing over existing sheets.
    for (const artgen::SheetSpec& sheet : artgen::Sheets())
        EXPECT_EQ(Slurp(dir / sheet.Path), Slurp(fs::path(GAME_CONTENT_DIR) / sheet.Path)) << sheet.Path;
}

TEST(ArtGen, EverySheetIsDrawnAndTheDigitSheetHasItsNineteenCells) {
    std::set<std::string> paths;
    for (const artgen::SheetSpec& sheet : artgen::Sheets()) {
        // The insert reports false for a path already present, which catches two specs that would
        // write the same file.
        EXPECT_TRUE(paths.insert(sheet.Path).second) << sheet.Path;
        const artgen::Canvas c = artgen::Render(sheet);
        // Every cell shows something (fading frames faintly), except the digit sheet's blank last cell.
        for (int row = 0; row < sheet.Rows; ++row)
            for (int col = 0; col < sheet.Columns; ++col) {
                // Columns count from 0, so 19 is the twentieth cell, one past the nineteen
                // required below.
                if (sheet.Path == "Art/Common/Digits.png" && col == 19) continue;
                int opaque = 0;
                // Counts pixels with alpha above 16 within this cell alone; at least five are
                // needed, so a few stray pixels do not pass as a drawing.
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

TEST(ArtGen, TheHudBubbleAndGoldCircleArtHaveTheirShapes) {
    // Returns null for an unknown path. The case loop asserts on that; the two colour checks at
    // the end dereference directly, but their paths have already passed through the loop.
    auto sheet = [](const std::string& path) -> const artgen::SheetSpec* {
        for (const artgen::SheetSpec& s : artgen::Sheets())
            if (s.Path == path) return &s;
        return nullptr;
    };
    struct Case {
        const char* Path;
        int X, Y;
        int MinAlpha, MaxAlpha;
        const char* What;
    };
    // Both alpha bounds are inclusive: 255 to 255 demands a solid pixel and 0 to 0 a clear one.
    // For example, the gold circle at (32, 1) needs at least 200, while (32, 16) may reach 100 at
    // most.
    const Case cases[] = {
        {"Art/Common/GoldCircle.png", 32, 1, 200, 255, "the ring at its top"},
        {"Art/Common/GoldCircle.png", 32, 16, 0, 100, "a faint middle"},
        {"Art/Common/GoldCircle.png", 0, 0, 0, 0, "clear corners"},
        {"Art/UI/Bubble.png", 120, 20, 255, 255, "the paper"},
        {"Art/UI/Bubble.png", 120, 42, 255, 255, "the tail under the middle"},
        {"Art/UI/Bubble.png", 20, 42, 0, 0, "nothing beside the tail"},
        {"Art/UI/HpFore.png", 48, 5, 255, 255, "a full fill"},
        {"Art/UI/AimSector.png", 64, 64, 40, 120, "a faint middle of the sector"},
        {"Art/UI/AimSector.png", 64, 3, 150, 255, "its brighter rim"},
    };
    for (const Case& c : cases) {
        const artgen::SheetSpec* s = sheet(c.Path);
        ASSERT_NE(s, nullptr) << c.Path;
        const artgen::Canvas canvas = artgen::Render(*s);
        const artgen::Rgba px = canvas.At(c.X, c.Y);
        EXPECT_GE(px.a, c.MinAlpha) << c.Path << ": " << c.What;
        EXPECT_LE(px.a, c.MaxAlpha) << c.Path << ": " << c.What;
    }
    // Alpha says nothing of hue, so the same ring and fill pixels are checked again by channel:
    // strong red and green with little blue, then strong green with less red.
    const artgen::Rgba gold = artgen::Render(*sheet("Art/Common/GoldCircle.png")).At(32, 1);
    EXPECT_GT(gold.r, 200);
    EXPECT_GT(gold.g, 150);
    EXPECT_LT(gold.b, 110);
    const artgen::Rgba green = artgen::Render(*sheet("Art/UI/HpFore.png")).At(48, 5);
    EXPECT_GT(green.g, 180);
    EXPECT_LT(green.r, 140);
}

}  // namespace
