/*
 * Checks the per-design section of a spec sheet and the helpers it draws on. SheetSetup turns
 * settings into a layout and reads a design's details, section builds its content, and
 * fixture.build renders it to a PDF whose placed words, fonts and images the tests inspect. The
 * orientation setting decides whether the colour chart gets its own page, and the format and chart
 * setting choose what the colour section says. color_groups, text_color_on and information_list
 * are tested directly on plain values.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "analysis/notes_map.h"
#include "pages/color_chart.h"
#include "pages/information_list.h"
#include "tests/pages/spec_sheet_fixture.h"

namespace {

using pages::testing::block_design;
using pages::testing::contains;
using pages::testing::page_text;
using pages::testing::settings_with;
using pages::testing::SheetSetup;
using pages::testing::SpecSheetFixture;
using pdf::testing::page_count;
using pdf::testing::placed_words;

const std::string kSimulated =
    "*Preview is simulated; stitch rendering, thread usage, and timing are approximate.";

TEST(DesignSection, LandscapePutsTheChartOnAPageOfItsOwn) {
  SpecSheetFixture fixture;
  // The file name and note carry & and angle brackets, and the checks below expect them printed
  // literally, not read as markup.
  const std::string design =
      fixture.design("rose & <leaf>.pes", block_design({0xCC0000, 0xFFFFFF, 0x1030A0}, 12));
  SheetSetup sheet(settings_with("landscape"));
  const analysis::NotesMap notes = {{"rose & <leaf>.pes", "Hoop twice\nUse <metallic> & gold"}};
  auto details = sheet.details(design);
  ASSERT_TRUE(details.has_value());
  // The map is keyed by the bare file name while design is the fixture's full path, so the lookup
  // matches on the name alone.
  details->note = analysis::note_for_design(notes, design);
  const auto pdf = fixture.build(sheet.layout, sheet.section(design, *details));

  // In landscape, page 1 holds the file details, preview and notes, and page 2 holds only the
  // chart.
  ASSERT_EQ(page_count(pdf), 2);
  const auto words = placed_words(pdf);
  const std::string first = page_text(words, 1);
  EXPECT_TRUE(contains(first, "File: rose & <leaf>.pes")) << first;
  EXPECT_TRUE(contains(first, "File Details")) << first;
  EXPECT_TRUE(contains(first, kSimulated)) << first;
  EXPECT_TRUE(contains(first, "Notes: Hoop twice Use <metallic> & gold")) << first;
  // The line break in the note starts a new line on the page: the two words sit at different
  // heights.
  EXPECT_NE(pdf::testing::find_word(words, "Hoop").bottom,
            pdf::testing::find_word(words, "Use").bottom);
  const std::string second = page_text(words, 2);
  EXPECT_TRUE(contains(second, "# Color Name Catalog # Brand Stitches")) << second;
  EXPECT_TRUE(contains(second, "1 Thread 1 1000 Madeira 12")) << second;
  EXPECT_TRUE(contains(second, "3 Thread 3 1002 Madeira 12")) << second;
  // Only standard Helvetica fonts appear, and none is embedded, even for the escaped characters
  // above.
  for (const auto& font : pdf::testing::pdf_fonts(pdf)) {
    EXPECT_TRUE(font.name.starts_with("Helvetica")) << font.name;
    EXPECT_FALSE(font.embedded);
  }
  ASSERT_EQ(pdf::testing::pdf_images(pdf).size(), 1u);  // the preview
}

TEST(DesignSection, PortraitKeepsEverythingOnOnePage) {
  SpecSheetFixture fixture;
  const std::string design =
      fixture.design("rose.pes", block_design({0xCC0000, 0x00AA00, 0x1030A0}, 12));
  // Orientation is compared exactly, so a capitalised value falls back to portrait.
  SheetSetup sheet(settings_with("Landscape"));  // not exactly "landscape": portrait
  const auto pdf = fixture.section(sheet, design);
  ASSERT_EQ(page_count(pdf), 1);
  const auto words = placed_words(pdf);
  // On the single portrait page the footnote and the chart header stay more than 14 units apart.
  EXPECT_GT(pdf::testing::find_word(words, "*Preview").bottom,
            pdf::testing::find_word(words, "Catalog").top + 14);
}

TEST(DesignSection, ColourSectionFollowsTheFormatAndSettings) {
  struct Case {
    const char* file;
    bool charts;
    const char* footnote;
    const char* colour_section;
  };
  // DST and GCODE carry no colour data, so their own footnote replaces the simulated note and the
  // chart setting makes no difference. A VP3 read with charts on still has no colour entries, and
  // with charts off any format that has colours says the chart is disabled.
  const Case cases[] = {
      {"plain.dst", true, "*No colour details available in DST.",
       "No colour details available in DST."},
      {"plain.dst", false, "*No colour details available in DST.",
       "No colour details available in DST."},
      {"plain.gcode", true, "*No colour details available in GCODE.",
       "No colour details available in GCODE."},
      {"plain.vp3", true, kSimulated.c_str(), "No color information available."},
      {"plain.vp3", false, kSimulated.c_str(), "Color chart disabled in settings."},
      {"plain.pes", false, kSimulated.c_str(), "Color chart disabled in settings."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.charts ? " charts on" : " charts off"));
    SpecSheetFixture fixture;
    const std::string design = fixture.design(c.file, block_design({0xCC0000, 0x00AA00}, 10));
    SheetSetup sheet(settings_with("landscape", c.charts));
    const auto pdf = fixture.section(sheet, design);
    // Every case is landscape, so the colour section has page 2 to itself and is matched exactly.
    ASSERT_EQ(page_count(pdf), 2);
    const auto words = placed_words(pdf);
    EXPECT_TRUE(contains(page_text(words, 1), c.footnote)) << page_text(words, 1);
    EXPECT_EQ(page_text(words, 2), c.colour_section);
    // VP3 gets a notice in place of a preview and no image at all.
    if (std::string(c.file).ends_with(".vp3")) {
      EXPECT_TRUE(
          contains(page_text(words, 1), "Previews are not currently supported for VP3 files."));
      EXPECT_TRUE(pdf::testing::pdf_images(pdf).empty());
    }
  }
}

TEST(DesignSection, DesignWithoutColoursAndAServedEmptyPreview) {
  SpecSheetFixture fixture;
  embroidery::Pattern pattern = block_design({0xCC0000}, 10);
  // Clearing the thread list and then the read colours leaves the section nothing to chart.
  pattern.threadlist.clear();
  const std::string design = fixture.design("bare.exp", pattern);
  SheetSetup sheet;
  auto details = sheet.details(design);
  ASSERT_TRUE(details.has_value());
  details->colors.clear();
  details->preview_image_bytes = std::optional<analysis::JpegBytes>{};  // served, without a preview
  const auto pdf = fixture.build(sheet.layout, sheet.section(design, *details));
  const auto words = placed_words(pdf);
  EXPECT_EQ(page_text(words, 2), "No color information available.");
  EXPECT_TRUE(pdf::testing::pdf_images(pdf).empty());
}

TEST(ColorChart, ThreadNamesInOtherScriptsShowAsTheyAre) {
  SpecSheetFixture fixture;
  const std::string design = fixture.design("threads.pes", block_design({0xCC0000, 0x1030A0}, 12));
  SheetSetup sheet;
  auto details = sheet.details(design);
  ASSERT_TRUE(details.has_value());
  details->colors[0].name = "\u039A\u03CC\u03BA\u03BA\u03B9\u03BD\u03BF";  // Κόκκινο
  details->colors[1].name = "\u0421\u0438\u043D\u0438\u0439 \u85CD";       // Синий 藍
  const auto pdf = fixture.build(sheet.layout, sheet.section(design, *details));
  const std::string chart = page_text(placed_words(pdf), 2);
  EXPECT_TRUE(contains(chart, "\u039A\u03CC\u03BA\u03BA\u03B9\u03BD\u03BF")) << chart;
  EXPECT_TRUE(contains(chart, "\u0421\u0438\u043D\u0438\u0439 \u85CD")) << chart;
}

TEST(ColorChart, GroupsBySameHexSortedByStitchesKeepingFirstAppearance) {
  // Red and Other red share #ff0000 and merge: 300 + 200 = 500 stitches, keeping the first entry's
  // name and brand. Upper red's #FF0000 differs only in case yet stays separate. Blue and Green
  // tie at 400 and keep input order, so the order is 500, 400, 400, 100, and an empty catalogue or
  // brand shows N/A.
  std::vector<analysis::ColorEntry> colors = {
      {"Red", "#ff0000", 300, 1, "", "Brand A"},
      {"Blue", "#0000ff", 400, 1, "7", ""},
      {"Other red", "#ff0000", 200, 1, "9", "Brand B"},
      {"Green", "#00ff00", 400, 1, "8", "Brand C"},
      {"Upper red", "#FF0000", 100, 1, "1", "Brand D"},
  };
  const auto groups = pages::color_groups(colors);
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].name, "Red");
  EXPECT_EQ(groups[0].stitches, 500);
  EXPECT_EQ(groups[0].catalogue, "N/A");
  EXPECT_EQ(groups[0].brand, "Brand A");
  EXPECT_EQ(groups[1].name, "Blue");
  EXPECT_EQ(groups[1].brand, "N/A");
  EXPECT_EQ(groups[2].name, "Green");
  EXPECT_EQ(groups[3].name, "Upper red");
}

TEST(ColorChart, IndexTextReadsOnEveryThreadColour) {
  // Light backgrounds get black text and dark ones white: yellow counts as light, and a dark blue
  // of 0, 0, 160 as dark.
  EXPECT_EQ(pages::text_color_on(pdf::kWhite), pdf::kBlack);
  EXPECT_EQ(pages::text_color_on(pdf::rgb8(255, 255, 0)), pdf::kBlack);
  EXPECT_EQ(pages::text_color_on(pdf::kBlack), pdf::kWhite);
  EXPECT_EQ(pages::text_color_on(pdf::rgb8(0, 0, 160)), pdf::kWhite);
}

TEST(InformationList, LabelsCarryTheSettingsAndMissingValuesShowNotAvailable) {
  analysis::DesignDetails details;
  details.format = "PES";
  details.file_size_kb = 1.5;
  details.stitch_count = 12345;
  details.jumps_count = 1000;
  details.width = 95;
  details.height = 80.26;
  // 1200 appears in the run-time label as 1,200 spm, and 1.5 appears in the bobbin label as x1.50.
  const auto pairs = pages::information_list(details, 1200, 1.5);
  ASSERT_EQ(pairs.size(), 15u);
  // Sizes show two decimals, counts get thousands separators (12345 becomes 12,345), and
  // dimensions show one decimal, so 80.26 rounds to 80.3.
  EXPECT_EQ(pairs[1].second, "1.50 KB");
  EXPECT_EQ(pairs[2].second, "12,345");
  EXPECT_EQ(pairs[4].second, "1,000");
  EXPECT_EQ(pairs[6].second, "95.0 x 80.3 mm");
  EXPECT_EQ(pairs[7].first, "Run Time (@ 1,200 spm):");
  EXPECT_EQ(pairs[9].first, "Bobbin Thread (x1.50):");
  // A hoop never set shows N/A.
  EXPECT_EQ(pairs[10], (pages::InfoPair{"Suggested Hoop:", "N/A"}));
  // The date row uses local time as YYYY-MM-DD, so the test builds today's date the same way; a
  // run across midnight could see different days.
  char today[16];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(today, sizeof today, "%Y-%m-%d", &local);
  EXPECT_EQ(pairs[14], (pages::InfoPair{"Date generated:", today}));
}

}  // namespace
