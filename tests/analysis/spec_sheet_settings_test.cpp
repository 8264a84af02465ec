/*
 * Tests the free functions that turn raw settings into the values a spec sheet uses: machine
 * speed, bobbin ratio, page orientation from its name, the defaults of SpecSheetSettings, note
 * lookup in a NotesMap, and is_change_command. The speed, ratio, note and change-command cases are
 * the same ones PDFGenerator is checked against, so the two paths must agree.
 */
#include "analysis/spec_sheet_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/notes_map.h"
#include "platform/embroidery/pattern.h"

namespace {

using analysis::PageOrientation;

TEST(SpecSheetSettings, MachineSpeedDefaultsAndFloor) {
  const std::pair<long long, long long> cases[] = {{0, 700}, {-5, 1}, {1200, 1200}, {1, 1}};
  for (const auto& [given, kept] : cases) {
    SCOPED_TRACE(given);
    // 0 gives the default of 700 and -5 gives the floor of 1; positive speeds pass through
    // unchanged.
    EXPECT_EQ(analysis::machine_speed_setting(given), kept);
  }
  EXPECT_EQ(analysis::SpecSheetSettings{}.machine_speed_spm, 700);
}

TEST(SpecSheetSettings, BobbinRatioKeptOnlyWhenANumberAPageCanShow) {
  const double infinity = std::numeric_limits<double>::infinity();
  const std::pair<double, double> cases[] = {
      {-0.5, 1.0},     {std::numeric_limits<double>::quiet_NaN(), 1.0},
      {0.0, 0.0},      {1.5, 1.5},
      {100.0, 100.0},  {100.5, 1.0},
      {infinity, 1.0}, {-infinity, 1.0}};
  for (const auto& [given, kept] : cases) {
    SCOPED_TRACE(given);
    // 100.0 is kept and 100.5 is not, so the upper bound is inclusive. 0.0 is kept, so a design
    // can show no bobbin thread.
    EXPECT_EQ(analysis::bobbin_ratio_setting(given), kept);
  }
  // Negative zero would show as "-0.00".
  EXPECT_FALSE(std::signbit(analysis::bobbin_ratio_setting(-0.0)));
}

TEST(SpecSheetSettings, OnlyTheExactNameSelectsLandscape) {
  // The match is exact and case-sensitive: a capital letter, a trailing space or an empty name all
  // give portrait.
  const std::pair<const char*, PageOrientation> cases[] = {
      {"landscape", PageOrientation::kLandscape},
      {"portrait", PageOrientation::kPortrait},
      {"Landscape", PageOrientation::kPortrait},
      {"", PageOrientation::kPortrait},
      {"landscape ", PageOrientation::kPortrait}};
  for (const auto& [name, orientation] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(analysis::page_orientation_named(name), orientation);
  }
}

TEST(SpecSheetSettings, Defaults) {
  const analysis::SpecSheetSettings settings;
  EXPECT_EQ(settings.layout, PageOrientation::kLandscape);
  EXPECT_EQ(settings.copyright_message, "");
  EXPECT_EQ(settings.logo_path, "");
  EXPECT_TRUE(settings.include_color_charts);
  EXPECT_TRUE(settings.include_summary_page);
  EXPECT_FALSE(settings.overwrite_files);
  EXPECT_EQ(settings.filename_pattern, "{original_name}_spec.pdf");
  // The default ratio is the same 1.0 that invalid ratios fall back to.
  EXPECT_EQ(settings.bobbin_thread_ratio, 1.0);
}

TEST(DesignNotes, FullPathWinsOverFileNameWhichServesEveryFolder) {
  analysis::NotesMap notes;
  EXPECT_EQ(analysis::note_for_design(notes, "a/flower.pes"), std::nullopt);
  // The map is a list of key and note pairs; the key is either a file name or a full path.
  notes = {{"flower.pes", "Use metallic thread"}};
  EXPECT_EQ(analysis::note_for_design(notes, "a/flower.pes"), "Use metallic thread");
  EXPECT_EQ(analysis::note_for_design(notes, "b/c/flower.pes"), "Use metallic thread");
  EXPECT_EQ(analysis::note_for_design(notes, "b/rose.pes"), std::nullopt);
  notes.push_back({"b/c/flower.pes", "Hoop twice"});
  // The later full-path entry takes precedence for b/c/flower.pes only.
  EXPECT_EQ(analysis::note_for_design(notes, "b/c/flower.pes"), "Hoop twice");
  EXPECT_EQ(analysis::note_for_design(notes, "a/flower.pes"), "Use metallic thread");
}

TEST(ChangeCommands, ColourChangeNeedleSetAndStop) {
  for (int command : {embroidery::COLOR_CHANGE, embroidery::NEEDLE_SET, embroidery::STOP}) {
    // The same set of commands as PDFGenerator's _change_commands.
    EXPECT_TRUE(embroidery::is_change_command(command));
  }
  for (int command : {embroidery::STITCH, embroidery::JUMP, embroidery::TRIM, embroidery::END}) {
    EXPECT_FALSE(embroidery::is_change_command(command));
  }
}

}  // namespace
