// Round trips through the writer and the reader, and the reader's handling of damaged archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/archive/ZipReader.h"
#include "platform/archive/ZipWriter.h"

namespace platform::archive {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A xorshift generator with a fixed seed: the same size gives the same bytes in any run, and noise
// of this kind hardly compresses. The seed must not be zero, since the state would then stay zero.
std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> data(size);
    uint32_t s = 12345;
    for (auto& b : data) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        b = static_cast<uint8_t>(s);
    }
    return data;
}

// The sample covers the awkward shapes: names out of order, an entry without data, and one that
// takes five full read chunks plus 17 bytes, so the reader must join several chunks and a partial
// last one.
ZipWriteResult WriteSample() {
    return WriteZip({{"Tables_Skill.tab", Bytes("Id\tName\n1\tFire\n")},
                     {"JsonCfg_webInit.json", Bytes("{}")},
                     {"Empty.txt", {}},
                     {"Big.bin", Pattern(5 * kEntryReadChunk + 17)}});
}

TEST(ZipArchive, RoundTripKeepsEveryEntryWholeInSortedOrder) {
    ZipWriteResult written = WriteSample();
    ASSERT_TRUE(written.Ok) << written.Error;
    ZipReadResult read = ReadZip(written.Bytes);
    ASSERT_TRUE(read.Ok) << read.Error;
    EXPECT_TRUE(read.EntryErrors.empty());
    ASSERT_EQ(read.Entries.size(), 4u);
    // Entries come back in byte order of their names, although Big.bin was handed over last.
    EXPECT_EQ(read.Entries[0].Name, "Big.bin");
    EXPECT_EQ(read.Entries[0].Data, Pattern(5 * kEntryReadChunk + 17));
    EXPECT_EQ(read.Entries[1].Name, "Empty.txt");
    EXPECT_TRUE(read.Entries[1].Data.empty());
    EXPECT_EQ(read.Entries[2].Name, "JsonCfg_webInit.json");
    EXPECT_EQ(read.Entries[3].Name, "Tables_Skill.tab");
    EXPECT_EQ(read.Entries[3].Data, Bytes("Id\tName\n1\tFire\n"));
}

TEST(ZipArchive, SameEntriesGiveSameBytesWhateverTheirOrder) {
    ZipWriteResult a = WriteSample();
    // The same four entries as WriteSample in another order; the writer's sorting has to make the
    // two archives identical.
    ZipWriteResult b = WriteZip({{"Big.bin", Pattern(5 * kEntryReadChunk + 17)},
                                 {"Tables_Skill.tab", Bytes("Id\tName\n1\tFire\n")},
                                 {"Empty.txt", {}},
                                 {"JsonCfg_webInit.json", Bytes("{}")}});
    ASSERT_TRUE(a.Ok && b.Ok);
    EXPECT_EQ(a.Bytes, b.Bytes);
}

TEST(ZipArchive, TwoEntriesOfOneNameAreRefused) {
    ZipWriteResult written = WriteZip({{"A.tab", Bytes("1")}, {"A.tab", Bytes("2")}});
    EXPECT_FALSE(written.Ok);
    // The error names the entry, so the user can tell which name occurs twice.
    EXPECT_NE(written.Error.find("A.tab"), std::string::npos);
}

TEST(ZipArchive, NoEntriesGiveAnEmptyArchive) {
    ZipWriteResult written = WriteZip({});
    ASSERT_TRUE(written.Ok);
    // An archive without entries still has bytes of its own and reads as Ok, unlike the
    // zero-length input refused in the next test.
    ZipReadResult read = ReadZip(written.Bytes);
    EXPECT_TRUE(read.Ok) << read.Error;
    EXPECT_TRUE(read.Entries.empty());
}

TEST(ZipArchive, BytesThatAreNoArchiveAreRefused) {
    // No bytes at all, a bare PK prefix, readable text, and 300 bytes of noise.
    const std::vector<std::vector<uint8_t>> cases = {{}, Bytes("PK"), Bytes("plain text, no archive at all"),
                                                     Pattern(300)};
    for (const auto& bytes : cases) {
        ZipReadResult read = ReadZip(bytes);
        EXPECT_FALSE(read.Ok) << bytes.size();
        EXPECT_FALSE(read.Error.empty());
        EXPECT_TRUE(read.Entries.empty());
    }
}

TEST(ZipArchive, AnEntryWithDamagedDataIsSkippedAndNamed) {
    // A long run of one letter is compressed, so a changed byte upsets the decoding or the
    // checksum and is not merely a different letter.
    std::vector<uint8_t> plain(2000, 'a');
    ZipWriteResult written = WriteZip({{"Good.tab", Bytes("fine")}, {"Hurt.tab", plain}});
    ASSERT_TRUE(written.Ok);
    // Flip one byte inside the compressed data of the second entry (after its local header).
    std::vector<uint8_t> bytes = written.Bytes;
    const std::string name = "Hurt.tab";
    // The name also stands in the central directory at the end of the archive. The search finds
    // the earlier one, in the local header, with the entry's data behind it.
    auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    size_t dataStart = static_cast<size_t>(at - bytes.begin()) + name.size();
    // The offset of three lands inside the data, leaving the name and the headers as they were.
    bytes[dataStart + 3] ^= 0x5A;
    ZipReadResult read = ReadZip(bytes);
    // Damage to one entry does not fail the archive: Good.tab is still delivered, and Hurt.tab
    // moves to EntryErrors.
    ASSERT_TRUE(read.Ok) << read.Error;
    ASSERT_EQ(read.Entries.size(), 1u);
    EXPECT_EQ(read.Entries[0].Name, "Good.tab");
    ASSERT_EQ(read.EntryErrors.size(), 1u);
    // Searching backwards from position 0 can match nowhere but at the start, so this checks the
    // prefix.
    EXPECT_EQ(read.EntryErrors[0].rfind("Hurt.tab: ", 0), 0u) << read.EntryErrors[0];
}

TEST(ZipArchive, ArchiveOverTheUncompressedCapIsRefusedWhole) {
    ZipWriteResult written = WriteZip({{"A", std::vector<uint8_t>(6000, 0)}, {"B", std::vector<uint8_t>(6000, 0)}});
    ASSERT_TRUE(written.Ok);
    // The cap applies to the sum of the uncompressed sizes and is inclusive: 6000 + 6000 = 12000
    // passes, and 11999 refuses the archive.
    EXPECT_TRUE(ReadZip(written.Bytes, 12000).Ok);
    ZipReadResult read = ReadZip(written.Bytes, 11999);
    EXPECT_FALSE(read.Ok);
    // Entry A alone would fit under the cap, yet nothing is handed out from a refused archive.
    EXPECT_TRUE(read.Entries.empty());
    EXPECT_NE(read.Error.find("11999"), std::string::npos);
}

}  // namespace
}  // namespace platform::archive
