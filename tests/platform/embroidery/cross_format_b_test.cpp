// DSZ, FXY, GT, NEW, ZXY, KSM, MAX, BRO and EMD files against the same designs in formats read
// before them, and every sample of those formats cut short at many lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/design_summary.h"
#include "tests/platform/embroidery/sample_files.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using testing::DesignSummary;
using testing::Point;
using testing::records_of;
using testing::sample_bytes;
using testing::sample_names;
using testing::summarize_sample;

using testing::kExtentToleranceMm;
// The longest header of these formats (512 bytes) and one 3-byte record: a cut file may fail to
// read only when the cut leaves less than this.
constexpr std::size_t kLongestStart = 0x200 + 3;

// One sample against a file of the same design that an earlier reader reads. Counts are given
// for both so that a change on either side shows; where they differ, `why` says what in the two
// formats explains it.
struct CountedSibling {
  const char* format;
  const char* name;
  const char* sibling_format;
  const char* sibling_name;
  std::size_t stitches;
  std::size_t sibling_stitches;
  std::size_t changes;
  std::size_t sibling_changes;
  bool extents_agree;
  const char* why;
};

const CountedSibling kCountedSiblings[] = {
    {"DSZ", "random1-wilcom.DSZ", "DST", "random1-wilcom.DST", 39, 30, 9, 9, true,
     "the DSZ file ends each colour with a second, zero-length stitch"},
    {"DSZ", "scene-wilcom.DSZ", "DST", "scene-wilcom.DST", 127, 125, 2, 2, true,
     "the DSZ file ends each colour with a second, zero-length stitch"},
    {"FXY", "Cake 3.fxy", "DST", "Cake 3.dst", 14922, 14922, 18, 18, true, ""},
    {"GT", "Cake 3.gt", "DST", "Cake 3.dst", 14922, 14922, 18, 18, true,
     "agree only in the GT unit of 0.0885 mm"},
    {"NEW", "Cake 3.new", "DST", "Cake 3.dst", 14922, 14922, 18, 18, true,
     "two of the changes are two needle codes in a row, read as one"},
    {"ZXY", "Cake 3.zxy", "DST", "Cake 3.dst", 14922, 14922, 18, 18, true,
     "the opening needle selection is no change"},
    {"KSM", "random1-wilcom.KSM", "DST", "random1-wilcom.DST", 31, 30, 9, 9, true,
     "KSM sews the two halves of a block's first long stitch (resume record, then a plain "
     "record) where DST puts the needle down at the block's start and jumps to the far end; "
     "the last block's first stitch has a needle-down record of its own"},
    {"KSM", "scene-wilcom.KSM", "DST", "scene-wilcom.DST", 121, 125, 2, 2, true,
     "DST puts the needle down where each of four moves lands; in KSM a zero-length plain "
     "record stands there, which the KSM sewing state reads as nothing"},
    {"MAX", "Cake 3.max", "DST", "Cake 3.dst", 11240, 14922, 0, 18, false,
     "the MAX file is a resized copy, like Cake 3.hus: the design turned a quarter and shrunk to "
     "0.713, thinned to 11,240 stitches, without colour changes"},
    {"BRO", "random1-wilcom-a.BRO", "DST", "random1-wilcom.DST", 27, 30, 8, 9, true,
     "this BRO export stops after 9 colours (its header says 9): the last block is missing"},
    {"BRO", "random1-wilcom-b.BRO", "DST", "random1-wilcom.DST", 3, 30, 0, 9, false,
     "this BRO export holds only the first block"},
    {"BRO", "scene-wilcom.BRO", "DST", "scene-wilcom.DST", 127, 125, 2, 2, true,
     "the BRO file puts a zero-length stitch after each needle record"},
    {"EMD", "random1-wilcom.EMD", "DST", "random1-wilcom.DST", 41, 30, 9, 9, true,
     "the EMD file sews a zero-length stitch where each block starts and one at the end"},
    {"EMD", "scene-wilcom.EMD", "DST", "scene-wilcom.DST", 131, 125, 2, 2, true,
     "the EMD file sews a zero-length stitch where each block and each move starts, and "
     "one at the end"},
    {"EMD", "spiralbox-wilcom.EMD", "DST", "spiralbox-wilcom.DST", 96, 80, 15, 15, true,
     "the EMD file doubles the stitch at each corner and sews one at the end"},
};

TEST(CrossFormatB, SamplesAgreeWithTheirSiblings) {
  for (const CountedSibling& row : kCountedSiblings) {
    SCOPED_TRACE(std::string(row.name) + " vs " + row.sibling_name + ": " + row.why);
    const DesignSummary ours = summarize_sample(row.format, row.name);
    const DesignSummary sibling = summarize_sample(row.sibling_format, row.sibling_name);
    EXPECT_EQ(ours.stitches, row.stitches);
    EXPECT_EQ(sibling.stitches, row.sibling_stitches);
    EXPECT_EQ(ours.color_changes, row.changes);
    EXPECT_EQ(sibling.color_changes, row.sibling_changes);
    if (row.extents_agree) {
      EXPECT_NEAR(ours.width_mm, sibling.width_mm, kExtentToleranceMm);
      EXPECT_NEAR(ours.height_mm, sibling.height_mm, kExtentToleranceMm);
    }
  }
}

// Read at a tenth of a millimetre per unit, Cake 3.max holds the design turned a quarter and
// shrunk to 1 / 1.4046 of its size: its width is the DST's height so shrunk, and its height the
// DST's width.
TEST(CrossFormatB, CakeMaxIsTheDesignTurnedAndShrunk) {
  constexpr double kShrink = 1 / 1.4046;
  const DesignSummary max = summarize_sample("MAX", "Cake 3.max");
  const DesignSummary dst = summarize_sample("DST", "Cake 3.dst");
  EXPECT_NEAR(max.width_mm, dst.height_mm * kShrink, kExtentToleranceMm);
  EXPECT_NEAR(max.height_mm, dst.width_mm * kShrink, kExtentToleranceMm);
}

// Every sample of these formats that has a sibling is in the table above, save the one MAX
// rectangle, which exists in no other format.
TEST(CrossFormatB, EverySampleWithASiblingIsCompared) {
  for (const char* format : {"DSZ", "FXY", "GT", "NEW", "ZXY", "KSM", "MAX", "BRO", "EMD"}) {
    for (const std::string& name : sample_names(format)) {
      if (name == "rectangle.max") continue;
      SCOPED_TRACE(name);
      EXPECT_TRUE(std::any_of(std::begin(kCountedSiblings), std::end(kCountedSiblings),
                              [&](const CountedSibling& row) { return name == row.name; }));
    }
  }
}

// A file cut anywhere reads as the records before the cut, or fails cleanly when the cut leaves
// no header or no first record. Long files are cut at every length over their first 1,200 bytes
// of records and over their last 300 bytes (where the end codes and trailers are).
TEST(CrossFormatB, EveryCutOfEverySampleReadsCleanly) {
  constexpr std::size_t kCutsAtTheStart = 0x200 + 1200;
  constexpr std::size_t kCutsAtTheEnd = 300;
  for (const char* format : {"DSZ", "FXY", "GT", "NEW", "ZXY", "KSM", "MAX", "BRO", "EMD"}) {
    for (const std::string& name : sample_names(format)) {
      SCOPED_TRACE(name);
      const std::vector<std::uint8_t> file = sample_bytes(format, name);
      const std::vector<Point> whole = records_of(read_bytes_as(format, file));
      std::vector<std::size_t> cuts;
      for (std::size_t size = 0; size < file.size(); ++size) {
        if (size < kCutsAtTheStart || size + kCutsAtTheEnd >= file.size()) cuts.push_back(size);
      }
      for (const std::size_t size : cuts) {
        SCOPED_TRACE(size);
        const std::span<const std::uint8_t> cut(file.data(), size);
        Pattern pattern;
        try {
          pattern = read_bytes_as(format, cut);
        } catch (const DesignReadError&) {
          ASSERT_LT(size, kLongestStart);
          continue;
        }
        std::vector<Point> read = records_of(pattern);
        ASSERT_FALSE(read.empty());
        ASSERT_EQ(read.back().command, END);
        read.pop_back();
        ASSERT_LE(read.size(), whole.size());
        ASSERT_TRUE(std::equal(read.begin(), read.end(), whole.begin()));
      }
    }
  }
}

}  // namespace
}  // namespace embroidery
