/*
 * Checks the shared format table: the order in which common codecs are listed, that no two of them
 * share a commonness rank, and the per-format flags and thread brand that other code looks up by
 * name.
 */
#include "platform/embroidery/format_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using embroidery::FormatCodec;

std::vector<std::string> names(const std::vector<const FormatCodec*>& codecs) {
  std::vector<std::string> result;
  // Collects the codec names in table order, so the list comparison below also checks their order.
  for (const FormatCodec* codec : codecs) result.emplace_back(codec->name);
  return result;
}

TEST(FormatTable, CommonFormatsHaveOnePlaceEach) {
  EXPECT_EQ(names(embroidery::common_codecs()),
            (std::vector<std::string>{"DST", "PES", "JEF", "VP3", "EXP", "XXX", "PEC", "U01",
                                      "GCODE", "HUS", "CSD", "SVG", "PNG"}));
  std::set<int> places;
  // The set drops repeated ranks, so its size equals the codec count only if every commonness
  // value is distinct.
  for (const FormatCodec* codec : embroidery::common_codecs()) places.insert(codec->commonness);
  EXPECT_EQ(places.size(), embroidery::common_codecs().size());
}

TEST(FormatTable, FactsTheRestOfTheSystemAsksFor) {
  struct Case {
    const char* name;
    bool has_signature;
    bool carries_colors;
    bool sheet_preview;
    const char* thread_brand;
  };
  const Case cases[] = {
      {"DST", true, false, true, "Tajima"}, {"PES", true, true, true, "Brother"},
      {"JEF", true, true, true, "Janome"},  {"VP3", true, true, false, "Husqvarna Viking"},
      {"EXP", false, true, true, ""},       {"XXX", false, true, true, ""},
      {"GCODE", true, false, true, ""},     {"HUS", true, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FormatCodec* codec = embroidery::codec_for_name(c.name);
    // ASSERT stops this case before the null codec would be dereferenced in the checks below.
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->has_signature, c.has_signature);
    EXPECT_EQ(codec->carries_colors, c.carries_colors);
    EXPECT_EQ(codec->sheet_preview, c.sheet_preview);
    // The colour-chart flag is expected to equal the preview flag for every format listed.
    EXPECT_EQ(codec->sheet_color_chart, c.sheet_preview);
    EXPECT_EQ(codec->thread_brand, c.thread_brand);
  }
}

}  // namespace
