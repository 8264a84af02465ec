/*
 * Checks the EMD reader on records appended to a fixed header that opens with "JEMD0" and is
 * zero-padded to 0x30 bytes. Plain records are two signed bytes with y growing upward in the file;
 * a first byte 0x80 introduces a control whose second byte picks a marker, jump, colour change,
 * trim or end, and an unknown control or a cut record ends the design.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/record_body.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using testing::body;
using testing::joined;
using testing::Point;

using Bytes = std::vector<std::uint8_t>;

Bytes emd_header() {
  Bytes header = {'J', 'E', 'M', 'D', '0', 0x00, 0x65, 0x00, 0x0A, 0x00};
  // Records begin after these 0x30 bytes.
  header.resize(0x30, 0);
  return header;
}

Bytes emd_file(const Bytes& records) {
  return joined(emd_header(), records);
}

TEST(EmdReader, DecodesEachRecordKind) {
  struct Case {
    const char* name;
    Bytes records;
    std::vector<Point> expected;
  };
  // 0xFD as dy is -3 in the file and 3 in the model; 0x80 0x7D is skipped, and after the 0x80 0x90
  // trim the 80 80 jump of (-1, 0) brings the needle back to the origin.
  const Case cases[] = {
      {"stitch; the file's y grows upward", {0x05, 0xFD}, {{5, 3, STITCH}}},
      {"signed bytes", {0x81, 0x7F}, {{-127, -127, STITCH}}},
      {"the opening marker is no record", {0x80, 0x7D, 0x01, 0x00}, {{1, 0, STITCH}}},
      {"80 80 is a jump with a move", {0x80, 0x80, 0x9C, 0x14}, {{-100, -20, JUMP}}},
      {"colour change",
       {0x01, 0x00, 0x80, 0x2A, 0x01, 0x00},
       {{1, 0, STITCH}, {1, 0, COLOR_CHANGE}, {2, 0, STITCH}}},
      {"trim", {0x01, 0x00, 0x80, 0xAD}, {{1, 0, STITCH}, {1, 0, TRIM}}},
      {"the trim before the move home",
       {0x01, 0x00, 0x80, 0x90, 0x80, 0x80, 0xFF, 0x00},
       {{1, 0, STITCH}, {1, 0, TRIM}, {0, 0, JUMP}}},
      {"FD ends", {0x01, 0x00, 0x80, 0xFD, 0x01, 0x00}, {{1, 0, STITCH}}},
      {"an unknown control ends the design",
       {0x01, 0x00, 0x80, 0x01, 0x01, 0x00},
       {{1, 0, STITCH}}},
      {"a jump cut by the end of the file", {0x01, 0x00, 0x80, 0x80, 0x05}, {{1, 0, STITCH}}},
      {"a lone last byte", {0x01, 0x00, 0x80}, {{1, 0, STITCH}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pattern pattern = read_emd(emd_file(c.records));
    EXPECT_EQ(body(pattern), c.expected);
    EXPECT_TRUE(pattern.threadlist.empty());
  }
}

TEST(EmdReader, RejectsWhatIsNoEmdFile) {
  // Byte 4 is the '0' of the magic; changing it makes the input no EMD file.
  Bytes wrong_magic = emd_file({0x01, 0x00});
  wrong_magic[4] = '1';
  const Bytes header = emd_header();
  // Empty input, the magic alone, the wrong magic, a header with no record and a header cut at
  // 0x20 all throw.
  const Bytes cases[] = {
      {}, {'J', 'E', 'M', 'D'}, wrong_magic, header, Bytes(header.begin(), header.begin() + 0x20)};
  for (const Bytes& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    EXPECT_THROW(read_emd(bytes), DesignReadError);
  }
}

}  // namespace
}  // namespace embroidery
