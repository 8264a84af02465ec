/*
 * Tests the BRO reader on hand-built files: a 256-byte header holding two magic bytes and the
 * design name, followed by record bytes. Each case reads the bytes with read_bro and compares
 * body(pattern) with the expected points. The cases cover plain two-byte stitches, 0x80 escapes
 * with their control codes, needle codes, end codes and files cut in the middle of a record.
 * Further tests check that the name is kept in the metadata and which inputs are rejected with
 * DesignReadError.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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

// Bytes 0 and 1 are the magic that the reader checks, as the rejection test shows by changing byte
// 1. The name starts at offset 3, and the zero fill after it ends the name.
Bytes bro_header(const std::string& name = "rose") {
  Bytes header(0x100, 0);
  header[0] = 0x55;
  header[1] = 0x01;
  std::copy(name.begin(), name.end(), header.begin() + 3);
  return header;
}

Bytes bro_file(const Bytes& records) {
  return joined(bro_header(), records);
}

TEST(BroReader, DecodesEachRecordKind) {
  struct Case {
    const char* name;
    Bytes records;
    std::vector<Point> expected;
  };
  // A plain record is x then y as signed bytes, with y negated, so 05 FD gives (5, 3). In an
  // escape the coordinates are 16-bit little-endian: EA 00 and 34 FF are 234 and -204, which gives
  // (234, 204).
  const Case cases[] = {
      {"stitch; the file's y grows upward", {0x05, 0xFD}, {{5, 3, STITCH}}},
      {"signed bytes", {0x81, 0x7F}, {{-127, -127, STITCH}}},
      // The common reader skips this control and reads its move as two stitches.
      {"the start move is one jump",
       {0x80, 0x01, 0x00, 0x10, 0x00, 0xF0, 0xFF, 0x01, 0x00},
       {{16, 16, JUMP}, {17, 16, STITCH}}},
      // The common reader takes these for jumps and loses the design's long stitches.
      {"03 is a long stitch", {0x80, 0x01, 0x03, 0xEA, 0x00, 0x34, 0xFF}, {{234, 204, STITCH}}},
      {"7E is a long move", {0x80, 0x01, 0x7E, 0x00, 0x01, 0x00, 0x00}, {{256, 0, JUMP}}},
      {"a needle before the first stitch only selects it",
       {0x80, 0x01, 0xE1, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00},
       {{1, 0, STITCH}}},
      {"a needle after sewing changes colour and moves to the next block",
       {0x01, 0x00, 0x80, 0x01, 0xE2, 0x0A, 0x00, 0x0A, 0x00, 0x00, 0x00},
       {{1, 0, STITCH}, {1, 0, NEEDLE_SET}, {11, -10, JUMP}, {11, -10, STITCH}}},
      {"the last needle code",
       {0x01, 0x00, 0x80, 0x01, 0xEF, 0, 0, 0, 0},
       {{1, 0, STITCH}, {1, 0, NEEDLE_SET}}},
      {"02 ends; the trailer after it is no record",
       {0x01, 0x00, 0x80, 0x02, 0x02, 0x7E, 0x00, 0x00, 0x00, 0x00},
       {{1, 0, STITCH}}},
      {"E0 ends", {0x01, 0x00, 0x80, 0x02, 0xE0, 0x01, 0x00}, {{1, 0, STITCH}}},
      {"an unknown control ends the design",
       {0x01, 0x00, 0x80, 0x01, 0x05, 0x01, 0x00},
       {{1, 0, STITCH}}},
      {"a move cut by the end of the file",
       {0x01, 0x00, 0x80, 0x01, 0x03, 0x01, 0x00},
       {{1, 0, STITCH}}},
      {"an escape cut by the end of the file", {0x01, 0x00, 0x80, 0x01}, {{1, 0, STITCH}}},
      {"a lone last byte", {0x01, 0x00, 0x07}, {{1, 0, STITCH}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No case yields any threads, so every thread list must stay empty.
    const Pattern pattern = read_bro(bro_file(c.records));
    EXPECT_EQ(body(pattern), c.expected);
    EXPECT_TRUE(pattern.threadlist.empty());
  }
}

TEST(BroReader, KeepsTheDesignName) {
  EXPECT_EQ(read_bro(bro_file({0x01, 0x00})).metadata.at("name"), "rose");
  // A name made of unprintable bytes is left out of the metadata instead of being stored.
  EXPECT_EQ(read_bro(joined(bro_header("\x01\x02"), {0x01, 0x00})).metadata.count("name"), 0u);
}

TEST(BroReader, RejectsWhatIsNoBroFile) {
  Bytes wrong_magic = bro_file({0x01, 0x00});
  wrong_magic[1] = 0x02;
  const Bytes header = bro_header();
  // Rejected inputs: no bytes at all, the two magic bytes alone, a wrong second magic byte, a
  // whole header with no records, and half a header.
  const Bytes cases[] = {
      {}, {0x55, 0x01}, wrong_magic, header, Bytes(header.begin(), header.begin() + 0x80)};
  for (const Bytes& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    EXPECT_THROW(read_bro(bytes), DesignReadError);
  }
}

}  // namespace
}  // namespace embroidery
