// Every sample of PCS, PCD, PCQ, PCM, PHB, PHC, SEW, JPX and STX whose design we also have in a
// format with an established reader, compared with that sibling: needle penetrations, colour
// changes and the extent of the sewn stitches. Where they differ, the row says why and pins the
// difference, so a change in either reader shows up here.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/platform/embroidery/design_summary.h"
#include "tests/platform/embroidery/sample_files.h"

namespace embroidery {
namespace {

using testing::DesignSummary;
using testing::summarize_sample;

using testing::kExtentToleranceMm;

struct DifferingSibling {
  const char* format;
  const char* name;
  const char* sibling_format;
  const char* sibling_name;
  long stitch_difference = 0;  // ours minus the sibling's
  long change_difference = 0;
  bool same_extents = true;
  const char* why = "";
};

const DifferingSibling kDifferingSiblings[] = {
    // PCS, PCD, PCQ
    {"PCS", "heart-with-leaves.pcs", "DST", "heart-with-leaves.dst", -10, 0, true,
     "PCS jumps are absolute and land without a stitch; the DST sews a landing stitch at the end "
     "of each of its 10 trim-and-jump runs"},
    {"PCS", "random1-premier.pcs", "DST", "random1-premier.dst"},
    {"PCS", "random1-wilcom.PCS", "EXP", "random1-wilcom.EXP"},
    {"PCD", "random1-wilcom.PCD", "EXP", "random1-wilcom.EXP"},
    {"PCQ", "random1-wilcom.PCQ", "EXP", "random1-wilcom.EXP"},
    {"PCS", "spiralbox-wilcom-a.PCS", "DST", "spiralbox-wilcom.DST", 8, -1, true,
     "the PCS file stops before the design's last colour block (5 stitches; its last record is a "
     "jump to where the DST changes colour), and each of its 13 later blocks opens with its first "
     "stitch doubled where the DST jumps there"},
    {"PCD", "spiralbox-wilcom-a.PCD", "DST", "spiralbox-wilcom.DST", 8, -1, true,
     "byte for byte the PCS file"},
    {"PCQ", "spiralbox-wilcom-a.PCQ", "DST", "spiralbox-wilcom.DST", 8, -1, true,
     "byte for byte the PCS file"},
    {"PCD", "spiralbox-wilcom-b.PCD", "DST", "spiralbox-wilcom.DST", 5 - 80, -15, false,
     "the file holds 8 records: too small for the design"},
    {"PCD", "scene-wilcom.PCD", "EXP", "scene-wilcom-bernina.EXP", -1, 0, true,
     "the PCD stores the design's last penetration as a jump record"},
    {"PCQ", "scene-wilcom.PCQ", "EXP", "scene-wilcom-bernina.EXP", -1, 0, true,
     "byte for byte the PCD file"},
    {"PCD", "Cake 3.pcd", "DST", "Cake 3.dst", 2268 - 14922, -18, false,
     "this converter's PCD holds a re-stitched miniature of the cake turned by 90 degrees "
     "(14.0 x 8.8 mm, 2268 stitches, no colour changes): every record decodes and their number "
     "is the one its header gives, so nothing is lost in reading"},
    // PCM: this producer's unit is 150 raw steps per tenth of a millimetre (read in 1/6 mm the
    // extents would be 2.3 % short: 112.3 x 110.0 mm and 92.1 x 81.1 mm).
    {"PCM", "scene-wilcom.PCM", "EXP", "scene-wilcom-bernina.EXP"},
    {"PCM", "random2-wilcom.PCM", "JEF", "random2-janome.jef", 40 - 28, 9 - 8, true,
     "Janome's own save of random2 is re-stitched with fewer stitches and one colour block fewer"},
    // PHB, PHC: the same stream as the design's PES file.
    {"PHB", "Cake 3.phb", "PES", "Cake 3.pes"},
    {"PHC", "Cake 3.phc", "PES", "Cake 3.pes"},
    // SEW, JPX: Janome streams.
    {"SEW", "heart-with-leaves.sew", "JEF", "heart-with-leaves.jef"},
    {"SEW", "random1-wilcom.SEW", "EXP", "random1-wilcom.EXP"},
    {"SEW", "random2-premier.sew", "JEF", "random2-janome.jef", 37 - 28, 9 - 8, true,
     "Janome's own save of random2 is re-stitched with fewer stitches and one colour block fewer"},
    {"JPX", "Cake 3.jpx", "JEF", "Cake 3 - Food.jef", 4, 0, true,
     "both repeat stitches in place to tie in, the JPX 22 times and the JEF 18; their distinct "
     "penetrations agree (14922, as in the DST)"},
    // STX: EXP records.
    {"STX", "random1-wilcom.STX", "EXP", "random1-wilcom.EXP"},
    {"STX", "scene-wilcom.STX", "EXP", "scene-wilcom-bernina.EXP"},
};

TEST(CrossFormatD, SamplesAgreeWithTheirSiblingsOrTheRowSaysWhy) {
  for (const DifferingSibling& row : kDifferingSiblings) {
    SCOPED_TRACE(std::string(row.format) + " " + row.name + " against " + row.sibling_name +
                 (*row.why ? std::string(": ") + row.why : std::string()));
    const DesignSummary ours = summarize_sample(row.format, row.name);
    const DesignSummary theirs = summarize_sample(row.sibling_format, row.sibling_name);
    SCOPED_TRACE(::testing::Message() << "ours " << ours << "; sibling " << theirs);
    EXPECT_EQ(static_cast<long>(ours.stitches) - static_cast<long>(theirs.stitches),
              row.stitch_difference);
    EXPECT_EQ(static_cast<long>(ours.color_changes) - static_cast<long>(theirs.color_changes),
              row.change_difference);
    const bool same_extents = std::abs(ours.width_mm - theirs.width_mm) <= kExtentToleranceMm &&
                              std::abs(ours.height_mm - theirs.height_mm) <= kExtentToleranceMm;
    EXPECT_EQ(same_extents, row.same_extents);
  }
}

// Every sample of the group has a row.
TEST(CrossFormatD, EverySampleOfTheGroupIsCompared) {
  for (const char* format : {"PCS", "PCD", "PCQ", "PCM", "PHB", "PHC", "SEW", "JPX", "STX"}) {
    for (const std::string& name : testing::sample_names(format)) {
      SCOPED_TRACE(name);
      bool found = false;
      for (const DifferingSibling& row : kDifferingSiblings)
        found = found || (row.format == std::string(format) && row.name == name);
      EXPECT_TRUE(found);
    }
  }
}

}  // namespace
}  // namespace embroidery
