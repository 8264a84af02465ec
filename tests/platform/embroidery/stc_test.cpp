/*
 * Checks read_stc on files built by stc_file: a 40-byte text header (design name, stitch count,
 * five fixed bytes) followed by 3-byte records of dx, dy and a control byte. The tests cover the
 * decoding of each control byte, how needle records behave before and after sewing, the end code,
 * truncation, keeping the name, and refusing files with no records. Each sample must also read
 * cleanly when cut anywhere.
 */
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

// 7 for "DESIGN:", 11 for the padded name, 10 for "\tSTITCHES:", 7 for the count and 5 fixed
// bytes: 40, which is 0x28.
constexpr std::size_t kStcHeaderSize = 0x28;

Bytes stc_file(const Bytes& records, const std::string& name = "Rose") {
  std::string text = "DESIGN:" + name;
  // Pads the name with spaces, or cuts it, to 11 characters, so the header keeps its length.
  text.resize(7 + 11, ' ');
  text += "\tSTITCHES:";
  // Only whole 3-byte records are counted; a trailing partial record is not.
  const std::string count = std::to_string(records.size() / 3);
  text += std::string(7 - count.size(), ' ') + count;
  Bytes file(text.begin(), text.end());
  file.insert(file.end(), {0x0A, 0x0D, 0x00, 0x20, 0x20});
  file.insert(file.end(), records.begin(), records.end());
  return file;
}

TEST(StcReader, DecodesEachRecordKind) {
  struct Case {
    const char* name;
    Bytes records;
    std::vector<Point> expected;  // without the END
  };
  // y is negated on reading: 0x05 gives -5, and F0 (-16) gives 16. Control 01 is a stitch, 00 a
  // jump, 02 to 04 select a needle, and 0x19 ends the design, so the stitch after the second 0x19
  // is never read. A needle record that carries a move gives a NEEDLE_SET followed by a JUMP, but
  // before any sewing it gives only the jump.
  const Case cases[] = {
      {"signed bytes, y up",
       {0x03, 0x05, 0x01, 0xFD, 0xFB, 0x01, 0x80, 0x7F, 0x01},
       {{3, -5, STITCH}, {0, 0, STITCH}, {-128, -127, STITCH}}},
      {"jump", {0x10, 0xF0, 0x00}, {{16, 16, JUMP}}},
      {"a needle before anything is sewn only picks the first thread",
       {0x00, 0x00, 0x02, 0x01, 0x00, 0x01},
       {{1, 0, STITCH}}},
      {"needles after sewing change threads",
       {0x01, 0x00, 0x01, 0x00, 0x00, 0x03, 0x01, 0x00, 0x01, 0x00, 0x00, 0x03, 0x01, 0x00, 0x01},
       {{1, 0, STITCH}, {1, 0, NEEDLE_SET}, {2, 0, STITCH}, {2, 0, NEEDLE_SET}, {3, 0, STITCH}}},
      {"a needle record that moves is followed by a jump",
       {0x01, 0x00, 0x01, 0x02, 0x00, 0x04},
       {{1, 0, STITCH}, {1, 0, NEEDLE_SET}, {3, 0, JUMP}}},
      {"a needle record that moves before anything is sewn still moves",
       {0x02, 0x00, 0x04, 0x01, 0x00, 0x01},
       {{2, 0, JUMP}, {3, 0, STITCH}}},
      {"the end code, written twice",
       {0x01, 0x00, 0x01, 0x00, 0x00, 0x19, 0x00, 0x00, 0x19, 0x01, 0x00, 0x01},
       {{1, 0, STITCH}}},
      {"a truncated last record", {0x01, 0x00, 0x01, 0x01, 0x00}, {{1, 0, STITCH}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pattern pattern = read_stc(stc_file(c.records));
    EXPECT_EQ(records_before_end(pattern), c.expected);
    // STC carries no colours, so no case yields threads.
    EXPECT_TRUE(pattern.threadlist.empty());
  }
}

TEST(StcReader, KeepsTheDesignNameAndNeedsTheHeader) {
  EXPECT_EQ(read_stc(stc_file({0x01, 0x00, 0x01}, "Cake3")).metadata.at("name"), "Cake3");
  EXPECT_THROW(read_stc(Bytes{}), DesignReadError);
  // A header with no records is refused, just like an empty input.
  EXPECT_THROW(read_stc(stc_file({})), DesignReadError);
}

TEST(StcReader, SamplesCutAnywhereReadTheStitchesBeforeTheCut) {
  for (const std::string& name : testing::sample_names("STC")) {
    SCOPED_TRACE(name);
    // The shortest prefix that must read is the header plus one whole record: 43 bytes.
    testing::expect_every_prefix_reads_cleanly("STC", testing::sample_bytes("STC", name),
                                               {.shortest_readable = kStcHeaderSize + 3});
  }
}

}  // namespace
}  // namespace embroidery
