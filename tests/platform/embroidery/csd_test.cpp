/*
 * Tests the CSD cipher and the CSD reader. The cipher tests pin the mask tables, the choice of key
 * type, the type 1 key positions and decryption by file offset. The reader tests build files with
 * csd_file, which lays out a plain header and records and passes them through encrypt, the inverse
 * of the cipher, so read_csd must undo the masking to get the records back. Further tests make
 * read_csd refuse empty, blank and foreign files, read every prefix of the samples, and check each
 * sample's decrypted header.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/csd_cipher.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/prefix_reads.h"
#include "tests/platform/embroidery/sample_files.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using testing::Point;
using testing::records_before_end;
using testing::records_of;
using testing::thread_colors;
using Bytes = std::vector<std::uint8_t>;

// Shared identifier for the type 0 test files and for the Decryptor test.
constexpr std::array<std::uint8_t, 8> kType0Identifier = {0x7C, 0x4B, 0xC3, 0x74,
                                                          0x44, 0xC3, 0x53, 0xA4};
// Where the records start: 8 identifier bytes, 16 palette entries of 3 bytes (48), the 2 bytes
// that decrypt to 0x7F 0x7F, and the 14-entry colour-order table: 8 + 48 + 2 + 14 = 72.
constexpr std::size_t kRecordsOffset = 72;

// Copies the first count bytes of a mask table so they can be compared with a Bytes literal; count
// must not exceed the table's size.
Bytes first_bytes(const auto& table, std::size_t count) {
  return Bytes(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(count));
}

// --- the cipher ----------------------------------------------------------------------------------

TEST(CsdCipher, MaskTablesMatchTheirCheckValues) {
  // Seed 0x0C is the seed encrypt uses for every type 0 file; type 1 files seed with the
  // identifier's first byte, as 0x41 here.
  const csd::MaskTables type0 = csd::mask_tables(0x0C);
  EXPECT_EQ(first_bytes(type0.subtract, 16),
            (Bytes{0x4B, 0x7B, 0xE9, 0xB3, 0x39, 0x73, 0x2D, 0x84, 0x13, 0x2E, 0x05, 0x13, 0xA1,
                   0x09, 0x77, 0x89}));
  EXPECT_EQ(first_bytes(type0.xor_mask, 16),
            (Bytes{0xDC, 0x37, 0xF2, 0xC7, 0xDD, 0xBB, 0x7E, 0x20, 0x6A, 0x97, 0x04, 0x0E, 0x5D,
                   0x47, 0xAA, 0x9B}));
  const csd::MaskTables seed41 = csd::mask_tables(0x41);
  EXPECT_EQ(first_bytes(seed41.subtract, 8),
            (Bytes{0x5A, 0x25, 0xF1, 0x0B, 0x9D, 0x11, 0x37, 0x73}));
  EXPECT_EQ(first_bytes(seed41.xor_mask, 8),
            (Bytes{0xD8, 0x19, 0xCE, 0x9A, 0xD7, 0x8E, 0x76, 0x4F}));
}

// A 0x41 first byte with 0xC3 as the third byte still gives Type0, while 0x41, 0x4B, 0xC2, 0x74
// gives Type1, so more than the first byte decides.
TEST(CsdCipher, IdentifiersChooseTheKeyType) {
  using Identifier = std::array<std::uint8_t, 8>;
  EXPECT_EQ(csd::key_type(Identifier{0x7C, 0, 0, 0, 0, 0, 0, 0}), csd::KeyType::Type0);
  EXPECT_EQ(csd::key_type(Identifier{0x41, 0, 0xC3, 0, 0, 0, 0, 0}), csd::KeyType::Type0);
  EXPECT_EQ(csd::key_type(Identifier{0x41, 0x4B, 0xC2, 0x74, 0, 0, 0, 0}), csd::KeyType::Type1);
}

TEST(CsdCipher, Type1KeyPositionsMatchTheirCheckValues) {
  // Pairs of file offset and expected key position; offsets 0x300 and 0x400 share position 0x343.
  const std::pair<std::size_t, std::size_t> checks[] = {
      {0x008, 0x07C}, {0x0FF, 0x090}, {0x100, 0x043}, {0x101, 0x06E}, {0x102, 0x172},
      {0x200, 0x143}, {0x201, 0x26E}, {0x300, 0x343}, {0x400, 0x343}};
  for (const auto& [offset, key] : checks) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(csd::type1_key_index(offset), key);
  }
}

TEST(CsdCipher, DecryptsByTheFileOffset) {
  const csd::Decryptor decryptor(kType0Identifier);
  // The second argument is the file offset of the first byte, and each byte's mask is chosen by
  // its own offset.
  EXPECT_EQ(decryptor.decrypt(Bytes{0x79, 0xB9, 0x00}, 8), (Bytes{0x00, 0x00, 0xFF}));
  // The same bytes further on are masked differently.
  EXPECT_NE(decryptor.decrypt(Bytes{0x79, 0xB9, 0x00}, 9), (Bytes{0x00, 0x00, 0xFF}));
}

// --- files built for the tests -----------------------------------------------------------------

// The stored form of `plain` (the file from its identifier on), by the inverse of the cipher.
Bytes encrypt(const Bytes& plain) {
  // Copying plain into stored keeps the identifier bytes as they are; only bytes from
  // kIdentifierSize on are masked.
  const std::array<std::uint8_t, 8> identifier = {plain[0], plain[1], plain[2], plain[3],
                                                  plain[4], plain[5], plain[6], plain[7]};
  const bool type0 = csd::key_type(identifier) == csd::KeyType::Type0;
  // Type 0 seeds with 0x0C and uses the offset itself as the key position; type 1 seeds with the
  // identifier's first byte and maps each offset through type1_key_index.
  const csd::MaskTables masks = csd::mask_tables(type0 ? 0x0C : identifier[0]);
  Bytes stored = plain;
  for (std::size_t offset = csd::kIdentifierSize; offset < plain.size(); ++offset) {
    const std::size_t key = type0 ? offset : csd::type1_key_index(offset);
    // Adds the subtract mask, wrapping mod 256, and then XORs, so decryption must XOR first and
    // then subtract; each table is indexed by the key position modulo its own size.
    stored[offset] = static_cast<std::uint8_t>(
        static_cast<std::uint8_t>(plain[offset] + masks.subtract[key % csd::kSubtractMaskSize]) ^
        masks.xor_mask[key % csd::kXorMaskSize]);
  }
  return stored;
}

// Palette colour j is 0x0j0j0j plus j << 20, so every colour differs; `order` fills the
// colour-order table (padded with zeros).
Bytes csd_file(const std::array<std::uint8_t, 8>& identifier, const Bytes& order,
               const Bytes& records) {
  Bytes plain(identifier.begin(), identifier.end());
  // Entry j is stored as the bytes 0x11*j, j, j; palette_color builds the matching expected value.
  for (std::uint8_t color = 0; color < 16; ++color)
    plain.insert(plain.end(), {static_cast<std::uint8_t>(0x10 * color + color), color, color});
  plain.insert(plain.end(), {0x7F, 0x7F});
  Bytes table = order;
  // The order table always takes 14 bytes: shorter orders are padded with entry 0 and longer ones
  // are cut.
  table.resize(14, 0);
  plain.insert(plain.end(), table.begin(), table.end());
  plain.insert(plain.end(), records.begin(), records.end());
  // Both the header after the identifier and the records are stored masked, so read_csd has to
  // decrypt them before it parses anything.
  return encrypt(plain);
}

// Expected colour of a palette entry, built like the bytes csd_file writes; for example, index 5
// gives 0x550505.
std::uint32_t palette_color(std::uint8_t index) {
  return std::uint32_t{static_cast<std::uint8_t>(0x10 * index + index)} << 16 |
         std::uint32_t{index} << 8 | index;
}

// Three blocks in the order palette 3, 0, 5.
const Bytes kThreeBlocks = {
    0x8A, 0x00, 0x00,  // start marker: no colour change
    0x90, 0x10, 0x20,  // jump (+32, -16)
    0x80, 0x01, 0x02,  // stitch (+2, -1)
    0xE0, 0x01, 0x02,  // stitch (-2, +1)
    0x85, 0x00, 0x00,  // colour change
    0xC0, 0x03, 0x00,  // stitch (0, +3)
    0x81, 0x00, 0x00,  // trim
    0x85, 0x00, 0x00,  // colour change
    0xA0, 0x00, 0x04,  // stitch (-4, 0)
    0x87, 0x00, 0x00,  // end
    0x80, 0x00, 0x01,  // after the end: never read
};

TEST(CsdReader, DecryptsRecordsAndGivesEachBlockItsColourFromTheOrderTable) {
  const Pattern pattern = read_csd(csd_file(kType0Identifier, {3, 0, 5}, kThreeBlocks));
  // Traced from (0, 0): the start marker adds no record, the jump reaches (32, -16), the stitches
  // go to (34, -17) and back, the change and trim stay in place, and the last stitch ends at (28,
  // -13).
  const std::vector<Point> expected = {
      {32, -16, JUMP},   {34, -17, STITCH}, {32, -16, STITCH},       {32, -16, COLOR_CHANGE},
      {32, -13, STITCH}, {32, -13, TRIM},   {32, -13, COLOR_CHANGE}, {28, -13, STITCH}};
  EXPECT_EQ(records_before_end(pattern), expected);
  EXPECT_EQ(thread_colors(pattern),
            (std::vector<std::uint32_t>{palette_color(3), palette_color(0), palette_color(5)}));
}

TEST(CsdReader, ReadsTheOtherKeyTypeAlike) {
  const std::array<std::uint8_t, 8> type1 = {0x41, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE};
  // Long enough to cross several 256-byte pages, where the type 1 key positions jump.
  Bytes records = kThreeBlocks;
  // kThreeBlocks ends with two 3-byte records, the end code and the one after it, so removing 6
  // bytes leaves 27 bytes that stop after the last stitch.
  records.resize(records.size() - 6);  // drop the end and what follows
  for (int stitch = 0; stitch < 300; ++stitch) records.insert(records.end(), {0x80, 0x00, 0x01});
  records.insert(records.end(), {0x87, 0x00, 0x00});
  const Pattern type1_read = read_csd(csd_file(type1, {3, 0, 5}, records));
  const Pattern type0_read = read_csd(csd_file(kType0Identifier, {3, 0, 5}, records));
  // The 4 stitches of kThreeBlocks plus the 300 added give 304; the records run from offset 72 to
  // 1002, across the page starts at 256, 512 and 768.
  EXPECT_EQ(testing::sewn(type1_read).size(), 304u);
  // Both files hold the same plain records, so a wrong type 1 key position would show up as
  // differing records.
  EXPECT_EQ(records_of(type1_read), records_of(type0_read));
  EXPECT_EQ(thread_colors(type1_read), thread_colors(type0_read));
}

TEST(CsdReader, BlocksBeyondTheOrderTableGetNoThread) {
  Bytes records;
  // 16 blocks each end in a colour change and a seventeenth ends the file: 17 blocks, but the
  // padded order table has only 14 entries, so only 14 threads are listed.
  for (int block = 0; block < 16; ++block)
    records.insert(records.end(), {0x80, 0x00, 0x01, 0x85, 0x00, 0x00});
  records.insert(records.end(), {0x80, 0x00, 0x01, 0x87, 0x00, 0x00});
  const Pattern pattern = read_csd(csd_file(kType0Identifier, {}, records));
  EXPECT_EQ(count_color_changes(pattern), 16u);
  EXPECT_EQ(pattern.threadlist.size(), 14u);
}

TEST(CsdReader, AChangeBeforeAnythingElseMovesToTheNextOrderEntry) {
  // The leading change moves past order entry 7 before anything is sewn, so the two sewn blocks
  // take entries 2 and 9 and entry 7 gets no thread.
  const Pattern pattern = read_csd(csd_file(
      kType0Identifier, {7, 2, 9},
      {0x85, 0x00, 0x00, 0x80, 0x00, 0x01, 0x85, 0x00, 0x00, 0x80, 0x00, 0x01, 0x87, 0x00, 0x00}));
  EXPECT_EQ(thread_colors(pattern),
            (std::vector<std::uint32_t>{palette_color(2), palette_color(9)}));
}

// Probing tries the CSD reader on every file whose format is not otherwise known.
TEST(CsdReader, RefusesEverythingThatIsNoCsdFile) {
  EXPECT_THROW(read_csd(Bytes{}), DesignReadError);
  // 71 bytes stop one short of kRecordsOffset; the 4096-byte fills of 0x00 and 0xFF below are long
  // enough, yet they are not CSD files.
  EXPECT_THROW(read_csd(Bytes(71, 0)), DesignReadError);
  EXPECT_THROW(read_csd(Bytes(4096, 0)), DesignReadError);
  EXPECT_THROW(read_csd(Bytes(4096, 0xFF)), DesignReadError);
  // A CSD header followed by records that are not CSD records.
  EXPECT_THROW(read_csd(csd_file(kType0Identifier, {}, {0x00, 0x00, 0x00})), DesignReadError);
  // Counts the foreign samples tried; requiring more than 100 stops the test from passing when no
  // sample paths are found.
  std::size_t foreign = 0;
  for (const FormatCodec& codec : format_codecs()) {
    if (codec.name == "CSD") continue;
    for (const auto& path : testing::sample_paths(std::string(codec.name))) {
      SCOPED_TRACE(path.string());
      EXPECT_THROW(read_csd(read_file_bytes(path.string())), DesignReadError);
      ++foreign;
    }
  }
  EXPECT_GT(foreign, 100u);
}

TEST(CsdReader, SamplesCutAnywhereReadTheStitchesBeforeTheCut) {
  for (const std::string& name : testing::sample_names("CSD")) {
    SCOPED_TRACE(name);
    testing::expect_every_prefix_reads_cleanly("CSD", testing::sample_bytes("CSD", name),
                                               {.shortest_readable = kRecordsOffset});
  }
}

TEST(CsdSamples, ColourOrderIsTheIdentityAndTheUnknownBytesDecryptTo7F7F) {
  for (const std::string& name : testing::sample_names("CSD")) {
    SCOPED_TRACE(name);
    const Bytes file = testing::sample_bytes("CSD", name);
    // The first 8 bytes pick the key. The 16 bytes at offset 56 are the two bytes before the order
    // table plus the 14 order entries, and they are decrypted with their own offset because the
    // masks depend on it.
    const csd::Decryptor decryptor(std::span<const std::uint8_t, 8>(file.data(), 8));
    const Bytes header = decryptor.decrypt(std::span(file).subspan(56, 16), 56);
    EXPECT_EQ(header, (Bytes{0x7F, 0x7F, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  }
}

}  // namespace
}  // namespace embroidery
