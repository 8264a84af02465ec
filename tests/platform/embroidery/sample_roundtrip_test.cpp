// Every real sample must read, and every design read must survive being written in each
// machine format and read back: same sewn positions, same colour changes. Positions are compared
// relative to the first sewn stitch, since some formats (PEC and PES) put the design's own corner
// at their origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/sample_files.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using testing::SampleFile;
using testing::sewn;

// Changes between the first and the last sewn stitch: a change before anything is sewn or after
// everything is sewn changes nothing a machine does.
std::size_t sewn_color_changes(const Pattern& pattern) {
  const auto& stitches = pattern.stitches;
  const auto first = std::find_if(stitches.begin(), stitches.end(),
                                  [](const Stitch& s) { return s.command == STITCH; });
  const auto last = std::find_if(stitches.rbegin(), stitches.rend(),
                                 [](const Stitch& s) { return s.command == STITCH; });
  if (first == stitches.end()) return 0;
  return static_cast<std::size_t>(std::count_if(
      first, last.base(), [](const Stitch& s) { return is_change_command(s.command); }));
}

// Reads a sample, or skips the test when its codec has not been built into this library.
std::optional<Pattern> read_sample(const SampleFile& file) {
  try {
    return read_bytes_as(file.format, read_file_bytes(file.path.string()));
  } catch (const UnsupportedFormatError&) {
    return std::nullopt;
  }
}

TEST(SampleFiles, EveryReadableSampleReadsWithStitchesAndAnEnd) {
  std::size_t read = 0;
  for (const SampleFile& file : testing::readable_sample_files()) {
    SCOPED_TRACE(file.path.string());
    std::optional<Pattern> pattern;
    EXPECT_NO_THROW(pattern = read_sample(file));
    if (!pattern) continue;
    ++read;
    ASSERT_FALSE(pattern->stitches.empty());
    EXPECT_EQ(pattern->stitches.back().command, END);
    EXPECT_GT(sewn(*pattern).size(), 0u);
    const Bounds bounds = pattern_bounds(*pattern);
    EXPECT_TRUE(std::isfinite(bounds.width()) && std::isfinite(bounds.height()));
    EXPECT_LT(bounds.width(), 10000);  // a metre: no real design is wider
    EXPECT_LT(bounds.height(), 10000);
    EXPECT_EQ(pattern->metadata["format"], file.format);
  }
  if (read == 0) GTEST_SKIP() << "no reader is built yet";
}

class RoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(RoundTrip, SamplesKeepSewnPositionsAndColorChanges) {
  const std::string target = GetParam();
  std::size_t compared = 0;
  for (const SampleFile& file : testing::readable_sample_files()) {
    SCOPED_TRACE(file.path.filename().string() + " -> " + target);
    const std::optional<Pattern> source = read_sample(file);
    if (!source) continue;
    Pattern copy;
    try {
      copy = read_bytes_as(target, write_bytes_as(target, *source));
    } catch (const UnsupportedFormatError&) {
      GTEST_SKIP() << target << " is not built yet";
    }
    ++compared;
    const auto expected = sewn(*source);
    const auto actual = sewn(copy);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
      const double expected_x = std::round(expected[index].x) - std::round(expected[0].x);
      const double expected_y = std::round(expected[index].y) - std::round(expected[0].y);
      ASSERT_NEAR(actual[index].x - actual[0].x, expected_x, 1.0) << "stitch " << index;
      ASSERT_NEAR(actual[index].y - actual[0].y, expected_y, 1.0) << "stitch " << index;
    }
    EXPECT_EQ(sewn_color_changes(copy), sewn_color_changes(*source));
  }
  if (compared == 0) GTEST_SKIP() << "no reader is built yet";
}

INSTANTIATE_TEST_SUITE_P(MachineFormats, RoundTrip,
                         ::testing::Values("DST", "EXP", "U01", "XXX", "GCODE", "PES", "PEC", "JEF",
                                           "VP3"));

TEST(FuzzRegressions, EveryInputThatOnceCrashedIsHandled) {
  const std::filesystem::path root(FUZZ_REGRESSIONS_DIR);
  if (!std::filesystem::is_directory(root)) GTEST_SKIP() << "no regression inputs";
  for (const auto& folder : std::filesystem::directory_iterator(root)) {
    if (!folder.is_directory()) continue;
    const std::string format = folder.path().filename().string();
    for (const auto& input : std::filesystem::directory_iterator(folder.path())) {
      SCOPED_TRACE(input.path().string());
      const auto bytes = read_file_bytes(input.path().string());
      try {
        const Pattern pattern = read_bytes_as(format, bytes);
        // As the fuzz target does: formats we only read are written as DST.
        const FormatCodec* codec = codec_for_name(format);
        (void)write_bytes_as(codec != nullptr && codec->write != nullptr ? format : "DST", pattern);
      } catch (const std::runtime_error&) {
        // A clean rejection is the expected outcome for most of these inputs.
      }
    }
  }
}

}  // namespace
}  // namespace embroidery
