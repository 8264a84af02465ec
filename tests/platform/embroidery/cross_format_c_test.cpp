// The HUS, VIP, SHV and ZHS samples against the same designs saved in formats read by older,
// well-tested readers: the same needle penetrations, colour changes and sewn extents, or a
// reason in the table why a figure cannot agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/platform/embroidery/design_summary.h"
#include "tests/platform/embroidery/sample_files.h"

namespace embroidery {
namespace {

using testing::DesignSummary;
using testing::summarize_sample;

using testing::kExtentToleranceMm;

struct StitchSibling {
  const char* format;
  const char* name;
  const char* sibling_format;
  const char* sibling_name;
  // How many stitches more (positive) or fewer the file has than its sibling, and why.
  long stitch_difference = 0;
  bool extents_agree = true;
  const char* why = "";
};

const StitchSibling kStitchSiblings[] = {
    {"HUS", "heart-with-leaves.hus", "DST", "heart-with-leaves.dst"},
    {"VIP", "heart-with-leaves.vip", "DST", "heart-with-leaves.dst"},
    {"HUS", "random1-premier.hus", "DST", "random1-premier.dst"},
    {"VIP", "random1-premier.vip", "DST", "random1-premier.dst"},
    {"HUS", "random1-wilcom.HUS", "EXP", "random1-wilcom.EXP"},
    {"HUS", "random1-wilcom.HUS", "DST", "random1-wilcom.DST", 10, true,
     "this producer lands each of the 10 colour blocks with a zero-length stitch in HUS, EXP and "
     "XXX, not in DST"},
    {"VIP", "random1-wilcom.VIP", "EXP", "random1-wilcom.EXP", -1, true,
     "the VIP file holds one record fewer than its HUS twin (156 against 157 in the headers): "
     "the last stitch is missing from the file"},
    {"SHV", "random1-wilcom.SHV", "DST", "random1-wilcom.DST"},
    {"SHV", "scene-wilcom.SHV", "DST", "scene-wilcom.DST"},
    {"ZHS", "Cake 3.zhs", "DST", "Cake 3.dst"},
    {"ZHS", "Cake 3.zhs", "EXP", "Cake 3.exp"},
    {"HUS", "Cake 3.hus", "PES", "Cake 3.pes", 11606 - 14921, false,
     "the HUS file is the design scaled to about 74.5 % and re-stitched; only the colour "
     "changes can agree"},
};

TEST(CrossFormatC, SamplesAgreeWithTheSameDesignInOtherFormats) {
  for (const StitchSibling& row : kStitchSiblings) {
    SCOPED_TRACE(std::string(row.name) + " against " + row.sibling_name + " " + row.why);
    const DesignSummary file = summarize_sample(row.format, row.name);
    const DesignSummary sibling = summarize_sample(row.sibling_format, row.sibling_name);
    EXPECT_EQ(static_cast<long>(file.stitches) - static_cast<long>(sibling.stitches),
              row.stitch_difference)
        << file << " against " << sibling;
    EXPECT_EQ(file.color_changes, sibling.color_changes) << file << " against " << sibling;
    if (!row.extents_agree) continue;
    EXPECT_NEAR(file.width_mm, sibling.width_mm, kExtentToleranceMm) << file;
    EXPECT_NEAR(file.height_mm, sibling.height_mm, kExtentToleranceMm) << file;
  }
}

// Every sample of these formats is in the table, so a new sample gets a row or a reason.
TEST(CrossFormatC, EverySampleHasARow) {
  for (const std::string format : {"HUS", "VIP", "SHV", "ZHS"}) {
    for (const std::string& name : testing::sample_names(format)) {
      const bool listed = std::any_of(
          std::begin(kStitchSiblings), std::end(kStitchSiblings),
          [&](const StitchSibling& row) { return row.format == format && row.name == name; });
      EXPECT_TRUE(listed) << format << "/" << name;
    }
  }
}

// VIP stores literal colours: the program that wrote it also wrote the PES, whose colours come
// from the PEC palette, so both must name the same colours in the same order.
TEST(CrossFormatC, VipColoursAreThoseOfThePesSibling) {
  const Pattern vip = read_as("VIP", std::string(SAMPLES_DIR) + "/VIP/random1-wilcom.VIP");
  const Pattern pes = read_as("PES", std::string(SAMPLES_DIR) + "/PES/random1-wilcom-v1.PES");
  ASSERT_EQ(vip.threadlist.size(), pes.threadlist.size());
  for (std::size_t index = 0; index < vip.threadlist.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(vip.threadlist[index].color, pes.threadlist[index].color);
  }
}

}  // namespace
}  // namespace embroidery
