// Every sample of the Toyota, CSD, DAT, DSB, EXY, TAP, STC, INB and MIT readers against the same
// design saved in a format read elsewhere (DST here): sewn stitches, colour changes and the
// extent of the sewn stitches agree, or the row says which rule of the formats makes them differ.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/design_summary.h"
#include "tests/platform/embroidery/sample_files.h"

namespace embroidery {
namespace {

using testing::DesignSummary;
using testing::summarize;
using testing::summarize_sample;

using testing::kExtentToleranceMm;

struct ScaledSibling {
  const char* format;
  const char* name;
  const char* sibling_format;
  const char* sibling_name;
  // What the formats' own rules add or take away, ours minus the sibling's; zero where they
  // agree exactly.
  long extra_stitches = 0;
  long extra_changes = 0;
  double scale = 1.0;  // ours over the sibling's extents
  const char* why = "";
};

const ScaledSibling kScaledSiblings[] = {
    {"10O", "random1-premier.10o", "DST", "random1-premier.dst"},
    {"10O", "random1-wilcom.10O", "DST", "random1-wilcom.DST"},
    {"10O", "scene-wilcom.10O", "DST", "scene-wilcom.DST"},
    {"CSD", "heart-with-leaves.csd", "DST", "heart-with-leaves.dst"},
    {"CSD", "random1-wilcom.CSD", "DST", "random1-wilcom.DST", 19, 0, 1.0,
     "the producer's CSD starts every colour block with zero-length stitches (1 + 9 x 2)"},
    {"CSD", "spiralbox-wilcom-a.CSD", "DST", "spiralbox-wilcom.DST", 22 - 20, 12 - 16, 1.0,
     "the producer writes at most 12 colour blocks to CSD: the last 4 of 16 (20 stitches, inside "
     "the extents of the others) are missing; 22 zero-length stitches start the blocks"},
    {"DAT", "Cake 3.dat", "DST", "Cake 3.dst"},
    {"DSB", "random1-wilcom.DSB", "DST", "random1-wilcom.DST"},
    {"DSB", "scene-wilcom.DSB", "DST", "scene-wilcom.DST"},
    {"EXY", "Cake 3.exy", "DST", "Cake 3.dst"},
    {"TAP", "random1-wilcom.TAP", "DST", "random1-wilcom.DST", 2, 0, 1.0,
     "the TAP file starts with two zero-length stitches"},
    {"TAP", "scene-wilcom.TAP", "DST", "scene-wilcom.DST", 2, 0, 1.0,
     "the TAP file starts with two zero-length stitches"},
    {"STC", "Cake 3.stc", "DST", "Cake 3.dst", 43 + 4, 0, 1.0,
     "STC has no trim code: the producer sews a zero-length stitch at each of the 43 trims "
     "(two at 4 of them)"},
    {"INB", "random1-wilcom.INB", "DST", "random1-wilcom.DST"},
    {"INB", "scene-wilcom.INB", "DST", "scene-wilcom.DST"},
    {"MIT", "Cake 3.mit", "DST", "Cake 3.dst", 8017 - 14922, -18, 0.2 / 0.4233,
     "this producer's MIT counts moves in 1/60 inch (0.4233 mm), not the format's 0.2 mm: the "
     "whole design reads at 47 %, re-stitched with fewer, longer stitches; MIT has no colour "
     "change code (its trim code stands at each of the DST's 43 trims, changes included)"},
};

TEST(CrossFormatA, SamplesAgreeWithTheSameDesignInAnotherFormat) {
  for (const ScaledSibling& row : kScaledSiblings) {
    SCOPED_TRACE(std::string(row.name) + " vs " + row.sibling_name + (*row.why ? ": " : "") +
                 row.why);
    const DesignSummary ours = summarize_sample(row.format, row.name);
    const DesignSummary theirs = summarize_sample(row.sibling_format, row.sibling_name);
    EXPECT_EQ(static_cast<long>(ours.stitches) - static_cast<long>(theirs.stitches),
              row.extra_stitches)
        << ours << " against " << theirs;
    EXPECT_EQ(static_cast<long>(ours.color_changes) - static_cast<long>(theirs.color_changes),
              row.extra_changes);
    EXPECT_NEAR(ours.width_mm, theirs.width_mm * row.scale, kExtentToleranceMm);
    EXPECT_NEAR(ours.height_mm, theirs.height_mm * row.scale, kExtentToleranceMm);
  }
}

// The codes the format descriptions leave open, read as the siblings show them.
TEST(CrossFormatA, OpenCodesReadAsTheSiblingsShowThem) {
  // MIT `40 00` stands at each of the DST's trims, colour changes included: a trim.
  const DesignSummary mit = summarize_sample("MIT", "Cake 3.mit");
  const DesignSummary dst = summarize_sample("DST", "Cake 3.dst");
  EXPECT_EQ(mit.trims, dst.trims);
  EXPECT_EQ(mit.color_changes, 0u);
  // Barudan DAT: a needle command naming the needle in use after sewing changes the colour, as
  // the DST and JEF siblings do there.
  EXPECT_EQ(summarize_sample("DAT", "Cake 3.dat").color_changes, dst.color_changes);
  EXPECT_EQ(summarize_sample("JEF", "Cake 3 - Food.jef").color_changes, dst.color_changes);
}

std::vector<std::uint32_t> thread_colors(const std::string& format, const std::string& name) {
  std::vector<std::uint32_t> colors;
  for (const PatternThread& thread :
       read_as(format, std::string(SAMPLES_DIR) + "/" + format + "/" + name).threadlist)
    colors.push_back(thread.color.value_or(0xFFFFFFFF));
  return colors;
}

TEST(CrossFormatA, CsdColoursAreTheSiblingsColours) {
  EXPECT_EQ(thread_colors("CSD", "random1-wilcom.CSD"),
            thread_colors("PES", "random1-wilcom-v1.PES"));
  EXPECT_EQ(thread_colors("CSD", "heart-with-leaves.csd"),
            thread_colors("VP3", "heart-with-leaves.vp3"));
}

// Every sample of these formats has a row above.
TEST(CrossFormatA, EverySampleHasASibling) {
  for (const char* format :
       {"10O", "100", "CSD", "DAT", "DSB", "EXY", "TAP", "STC", "INB", "MIT"}) {
    for (const std::string& name : testing::sample_names(format)) {
      bool listed = false;
      for (const ScaledSibling& row : kScaledSiblings)
        listed |= row.format == std::string(format) && row.name == name;
      EXPECT_TRUE(listed) << format << "/" << name;
    }
  }
}

}  // namespace
}  // namespace embroidery
