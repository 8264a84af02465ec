/*
 * Tests how PDFGenerator checks its settings: clamping the machine speed and bobbin ratio in its
 * constructor, the defaults of its text and flag members, looking up a note by path in notes_map,
 * and which commands count as colour changes. with_speed_and_ratio fixes every other constructor
 * argument, so each case varies only the speed and the ratio.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/pdf_generator.h"

namespace {

PDFGenerator with_speed_and_ratio(long long speed, double ratio) {
  return PDFGenerator("landscape", true, "{original_name}_spec.pdf", false, std::nullopt,
                      std::nullopt, speed, ratio);
}

TEST(PDFGeneratorSettings, MachineSpeedDefaultsAndFloor) {
  // 0 falls back to the default of 700, a negative speed is raised to 1, and 1 itself is kept.
  const std::pair<long long, long long> cases[] = {{0, 700}, {-5, 1}, {1200, 1200}, {1, 1}};
  for (const auto& [given, kept] : cases) {
    SCOPED_TRACE(given);
    EXPECT_EQ(with_speed_and_ratio(given, 1.0).machine_speed_spm, kept);
  }
  EXPECT_EQ(PDFGenerator().machine_speed_spm, 700);
}

TEST(PDFGeneratorSettings, BobbinRatioKeptOnlyWhenANumberAPageCanShow) {
  const double infinity = std::numeric_limits<double>::infinity();
  // A finite ratio from 0 to 100 inclusive is kept. NaN, either infinity, a negative value or
  // anything above 100, such as 100.5, becomes 1.0.
  const std::pair<double, double> cases[] = {
      {-0.5, 1.0},     {std::numeric_limits<double>::quiet_NaN(), 1.0},
      {0.0, 0.0},      {1.5, 1.5},
      {100.0, 100.0},  {100.5, 1.0},
      {infinity, 1.0}, {-infinity, 1.0}};
  for (const auto& [given, kept] : cases) {
    SCOPED_TRACE(given);
    EXPECT_EQ(with_speed_and_ratio(700, given).bobbin_thread_ratio, kept);
  }
  // Negative zero would show as "-0.00".
  EXPECT_FALSE(std::signbit(with_speed_and_ratio(700, -0.0).bobbin_thread_ratio));
}

TEST(PDFGeneratorSettings, AbsentTextsBecomeEmpty) {
  const PDFGenerator generator;
  EXPECT_EQ(generator.layout, "landscape");
  EXPECT_EQ(generator.copyright_message, "");
  EXPECT_EQ(generator.logo_path, "");
  EXPECT_TRUE(generator.include_color_charts);
  EXPECT_TRUE(generator.include_summary_page);
  EXPECT_FALSE(generator.overwrite_files);
  EXPECT_EQ(generator.filename_pattern, "{original_name}_spec.pdf");
}

TEST(PDFGeneratorNotes, FullPathWinsOverFileNameWhichServesEveryFolder) {
  PDFGenerator generator;
  // An empty notes map gives no note for any path.
  EXPECT_EQ(generator._resolve_note_for_file("a/flower.pes"), std::nullopt);
  generator.notes_map = {{"flower.pes", "Use metallic thread"}};
  EXPECT_EQ(generator._resolve_note_for_file("a/flower.pes"), "Use metallic thread");
  // An entry keyed by file name alone matches that name in any folder.
  EXPECT_EQ(generator._resolve_note_for_file("b/c/flower.pes"), "Use metallic thread");
  EXPECT_EQ(generator._resolve_note_for_file("b/rose.pes"), std::nullopt);
  generator.notes_map.push_back({"b/c/flower.pes", "Hoop twice"});
  // The full-path entry, added after the name entry, wins for its own path, while other folders
  // still get the name entry.
  EXPECT_EQ(generator._resolve_note_for_file("b/c/flower.pes"), "Hoop twice");
  EXPECT_EQ(generator._resolve_note_for_file("a/flower.pes"), "Use metallic thread");
}

TEST(PDFGeneratorChangeCommands, ColourChangeNeedleSetAndStop) {
  const PDFGenerator generator;
  for (int command : {embroidery::COLOR_CHANGE, embroidery::NEEDLE_SET, embroidery::STOP}) {
    // _change_commands holds exactly the commands that start a new colour block.
    EXPECT_TRUE(generator._change_commands.contains(command));
  }
  for (int command : {embroidery::STITCH, embroidery::JUMP, embroidery::TRIM, embroidery::END}) {
    EXPECT_FALSE(generator._change_commands.contains(command));
  }
}

}  // namespace
