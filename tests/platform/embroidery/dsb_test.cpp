#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/prefix_reads.h"
#include "tests/platform/embroidery/sample_files.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using testing::Point;
using testing::records_before_end;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kDsbHeaderSize = 512;

// A header of the DST kind as one producer writes it, then the records.
Bytes dsb_file(const Bytes& records, const std::string& label = "heart") {
  std::string text = "LA:" + label;
  text.resize(3 + 16, ' ');
  text += "\rST:      4\rCO:  1\r+X:   10\r-X:    0\r+Y:    5\r-Y:    0\rAX:+  10\rAY:+   5\r";
  text += "MX:+   0\rMY:+   0\rPD:******\r\x1A";
  Bytes file(text.begin(), text.end());
  file.resize(kDsbHeaderSize, ' ');
  file.insert(file.end(), records.begin(), records.end());
  return file;
}

// --- the Barudan record, as DSB files carry it -----------------------------------------------

TEST(DsbReader, DecodesEachRecordKindFromTheLowFiveBits) {
  struct Case {
    const char* name;
    Bytes records;
    std::vector<Point> expected;  // without the END
  };
  const Case cases[] = {
      {"stitch right and up: y magnitude first", {0x80, 0x05, 0x03}, {{3, -5, STITCH}}},
      {"0x40 is a negative y up, 0x20 a negative x", {0xE0, 0x05, 0x03}, {{-3, 5, STITCH}}},
      {"jump", {0xC1, 0x7F, 0x00}, {{0, 127, JUMP}}},
      // A reader matching whole bytes stops at the first 0xC2 and returns an empty design.
      {"fast and slow stitches are stitches",
       {0xC2, 0x01, 0x00, 0x84, 0x01, 0x00, 0xA3, 0x00, 0x02, 0x85, 0x00, 0x02},
       {{0, 1, STITCH}, {0, 0, STITCH}, {-2, 0, JUMP}, {0, 0, JUMP}}},
      {"both trims",
       {0x80, 0x00, 0x01, 0xE7, 0x00, 0x00, 0x86, 0x00, 0x00},
       {{1, 0, STITCH}, {1, 0, TRIM}, {1, 0, TRIM}}},
      {"a trim that moves is followed by a jump",
       {0x80, 0x00, 0x01, 0xA7, 0x00, 0x03},
       {{1, 0, STITCH}, {1, 0, TRIM}, {-2, 0, JUMP}}},
      {"stop",
       {0x80, 0x00, 0x01, 0xE8, 0x00, 0x00, 0x80, 0x00, 0x01},
       {{1, 0, STITCH}, {1, 0, STOP}, {2, 0, STITCH}}},
      {"END with its sign bits clear, then the trailer",
       {0x80, 0x00, 0x01, 0x98, 0x00, 0x00, 0x1A},
       {{1, 0, STITCH}}},
      {"END with its sign bits set, then the trailer",
       {0x80, 0x00, 0x01, 0xF8, 0x00, 0x00, 0x1A, 0x00, 0x00},
       {{1, 0, STITCH}}},
      {"a code past the end code ends the records",
       {0x80, 0x00, 0x01, 0xF9, 0x00, 0x00, 0x80, 0x00, 0x01},
       {{1, 0, STITCH}}},
      {"a truncated last record", {0x80, 0x00, 0x01, 0x80, 0x00}, {{1, 0, STITCH}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pattern pattern = read_dsb(dsb_file(c.records));
    EXPECT_EQ(records_before_end(pattern), c.expected);
    EXPECT_TRUE(pattern.threadlist.empty());
  }
}

// Both producers' ways of writing the same two-colour design read alike.
TEST(DsbReader, NeedleCommandsOfBothProducersChangeThreadsOnlyAfterSewing) {
  const Bytes signs_set = {
      0xE9, 0x00, 0x00,  // needle 1 before any stitch: selects the first thread
      0x80, 0x02, 0x01,  // stitch
      0x80, 0x02, 0x01,  // stitch
      0xE7, 0x00, 0x00,  // trim
      0xEA, 0x00, 0x00,  // needle 2
      0xE1, 0x01, 0x05,  // jump
      0x80, 0x00, 0x01,  // stitch
      0xF8, 0x00, 0x00,  // end
  };
  const Bytes signs_clear = {
      0xE1, 0x00, 0x00, 0xE1, 0x00, 0x00, 0xE1, 0x00, 0x00,  // three zero jumps to start with
      0x89, 0x00, 0x00,                                      // needle 1
      0x82, 0x02, 0x01,                    // "fast" stitch, as this producer writes every stitch
      0x82, 0x02, 0x01, 0xE7, 0x00, 0x00,  // trim
      0x8A, 0x00, 0x00,                    // needle 2
      0xE1, 0x01, 0x05,                    // jump
      0x82, 0x00, 0x01, 0x98, 0x00, 0x00,  // end
  };
  const std::vector<Point> expected = {{1, -2, STITCH},     {2, -4, STITCH}, {2, -4, TRIM},
                                       {2, -4, NEEDLE_SET}, {-3, -3, JUMP},  {-2, -3, STITCH}};
  EXPECT_EQ(records_before_end(read_dsb(dsb_file(signs_set))), expected);
  const Pattern second = read_dsb(dsb_file(signs_clear));
  EXPECT_EQ(testing::sewn(second).size(), 3u);
  EXPECT_EQ(testing::changes(second), std::vector<int>{NEEDLE_SET});
  EXPECT_EQ(testing::with_command(second, STITCH),
            testing::with_command(read_dsb(dsb_file(signs_set)), STITCH));
}

TEST(DsbReader, ANeedleCommandAfterSewingIsAChangeEvenForTheNeedleInUse) {
  const Bytes records = {
      0x80, 0x00, 0x01,                    // stitch on needle 1
      0xE9, 0x00, 0x00,                    // needle 1 again: a new thread on the same needle
      0x80, 0x00, 0x01,                    // stitch
      0xEA, 0x00, 0x00,                    // needle 2, then needle 3 before any stitch: one change
      0xEB, 0x00, 0x00, 0x80, 0x00, 0x01,  // stitch
      0xE9, 0x00, 0x00,                    // needle 1 after the last stitch: no block follows
      0xF8, 0x00, 0x00,
  };
  EXPECT_EQ(testing::changes(read_dsb(dsb_file(records))),
            (std::vector<int>{NEEDLE_SET, NEEDLE_SET}));
  // U01 machines ignore the needle in use, and so does the U01 reader.
  Bytes u01(256, '0');
  u01.insert(u01.end(), records.begin(), records.end());
  EXPECT_EQ(testing::changes(read_u01(u01)), (std::vector<int>{NEEDLE_SET}));
}

TEST(DsbReader, KeepsTheLabelAndRefusesFilesWithoutTheHeader) {
  EXPECT_EQ(read_dsb(dsb_file({0x80, 0x00, 0x01}, "rose")).metadata.at("name"), "rose");
  EXPECT_THROW(read_dsb(Bytes{}), DesignReadError);
  EXPECT_THROW(read_dsb(Bytes(600, 0x80)), DesignReadError);
  EXPECT_THROW(read_dsb(dsb_file({})), DesignReadError);                  // no record
  EXPECT_THROW(read_dsb(dsb_file({0x2B, 0x00, 0x00})), DesignReadError);  // no Barudan record
  const Bytes header_only = dsb_file({0x80, 0x00, 0x01});
  EXPECT_THROW(read_dsb(Bytes(header_only.begin(), header_only.begin() + 300)), DesignReadError);
}

TEST(DsbReader, SamplesCutAnywhereReadTheStitchesBeforeTheCut) {
  for (const std::string& name : testing::sample_names("DSB")) {
    SCOPED_TRACE(name);
    testing::expect_every_prefix_reads_cleanly("DSB", testing::sample_bytes("DSB", name),
                                               {.shortest_readable = kDsbHeaderSize + 3});
  }
}

}  // namespace
}  // namespace embroidery
