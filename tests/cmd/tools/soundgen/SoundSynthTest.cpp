/*
 * Compares the clips that the generator computes in memory with the WAV files kept in the content
 * folder, and checks the header fields of a tiny encoded clip. Both tests go through EncodeWav, so
 * a change to the encoder shows up in each of them.
 */
#include "SoundSynth.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// The committed clips are the generator's output, byte for byte: regenerate with
// `soundgen content` after changing a recipe.
TEST(SoundSynthTest, TheCommittedClipsAreTheGeneratorsOutput) {
    const std::vector<soundgen::GeneratedClip> clips = soundgen::DemoClips();
    ASSERT_EQ(clips.size(), 7u);
    for (const soundgen::GeneratedClip& clip : clips) {
        std::ifstream in(std::string(GAME_CONTENT_DIR) + "/" + clip.Path, std::ios::binary);
        ASSERT_TRUE(in) << clip.Path;
        const std::vector<uint8_t> committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(committed, soundgen::EncodeWav(clip.Samples)) << clip.Path;
        size_t loud = 0;
        // At least one sample in twenty must pass 3000 in either direction, so a recipe that
        // yields near silence fails even if its file matches.
        for (int16_t s : clip.Samples) loud += (s > 3000 || s < -3000) ? 1 : 0;
        EXPECT_GT(loud, clip.Samples.size() / 20) << clip.Path << " is nearly silent";
    }
}

TEST(SoundSynthTest, AWavHeaderDescribesSixteenBitMonoPcm) {
    const std::vector<uint8_t> wav = soundgen::EncodeWav({1, -1, 2}, 22050);
    // A header of 44 bytes, then three samples of two bytes.
    ASSERT_EQ(wav.size(), 44u + 6u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(wav[4], 42);  // 36 + data
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(wav[22], 1);  // mono
    // The rate is little-endian: 22050 is 0x5622, stored as 22 56. The shift binds tighter than
    // the or.
    EXPECT_EQ(wav[24] | wav[25] << 8, 22050);
    EXPECT_EQ(wav[34], 16);
    EXPECT_EQ(wav[40], 6);
    EXPECT_EQ(wav[46], 0xFF);  // -1 little-endian
    EXPECT_EQ(wav[47], 0xFF);
}

}  // namespace
