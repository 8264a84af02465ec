/*
 * Tests the stages that pick thread colours. These are whether a pattern has enough colour
 * information for its format, how a path becomes a format name, and how a ThreadMap follows a
 * thread list or counts change commands. They also cover how colours are parsed from numbers, text
 * and component lists, and how resolve_thread_color picks a block's colour under each set of
 * render flags. Patterns come from with_changes, which separates stitches with COLOR_CHANGE
 * commands, so a pattern has one more block than changes.
 */
#include "preview/thread_color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "preview/color_information.h"
#include "preview/color_values.h"
#include "preview/preview_format.h"
#include "preview/thread_map.h"
#include "tests/preview/change_commands.h"

namespace preview {
namespace {

using embroidery::COLOR_CHANGE;
using embroidery::NEEDLE_SET;
using embroidery::Pattern;
using embroidery::PatternThread;
using embroidery::STOP;

using testing::kChanges;

PatternThread coloured(std::uint32_t color) {
  return PatternThread{color};
}

PatternThread named(std::string description) {
  PatternThread thread;
  thread.description = std::move(description);
  return thread;
}

// Stitches with the given number of colour changes between them.
Pattern with_changes(int changes, std::vector<PatternThread> threads = {}) {
  Pattern pattern;
  pattern.threadlist = std::move(threads);
  pattern.add(0, 0);
  // Each round adds a change and then a stitch, so with_changes(5) gives six blocks.
  for (int change = 0; change < changes; ++change) {
    pattern.add(0, 0, COLOR_CHANGE);
    pattern.add(10, 10);
  }
  return pattern;
}

TEST(ColorInformation, DependsOnTheFormatThenOnTheThreadNames) {
  PatternThread branded = coloured(0x112233);
  branded.brand = "Madeira";
  PatternThread numbered;
  numbered.catalog_number = "1801";
  struct Case {
    const char* format;
    std::vector<PatternThread> threads;
    bool expected;
  };
  // DST is false even with named threads, and every other listed format is true with no threads at
  // all, including an unknown one. CSD needs a thread with a name, brand or catalogue number,
  // because a colour alone is not enough. An empty format with a named thread counts as
  // sufficient.
  const Case cases[] = {
      {"dst", {named("Red")}, false},
      {"DST", {}, false},
      {"EXP", {}, true},
      {"jef", {}, true},
      {"Pes", {}, true},
      {"VP3", {}, true},
      {"HUS", {}, true},
      {"PEC", {}, true},
      {"SEW", {}, true},
      {"xxx", {}, true},
      {"CSD", {coloured(0xFF0000)}, false},  // colours without names
      {"CSD", {}, false},
      {"CSD", {branded}, true},
      {"CSD", {PatternThread{}, numbered}, true},  // an empty slot first
      {"", {named("Blue")}, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.format);
    Pattern pattern = with_changes(0, test.threads);
    EXPECT_EQ(has_sufficient_color_info(pattern, test.format), test.expected);
  }
}

TEST(PreviewFormat, IsTheUpperCasedExtensionOfTheLastPathComponent) {
  EXPECT_EQ(preview_format("designs/flower.dst"), "DST");
  EXPECT_EQ(preview_format("archive.tar.Pes"), "PES");
  // The dot in the directory name is ignored. A name that is only a leading dot and an extension
  // yields an empty format.
  EXPECT_EQ(preview_format("folder.v2/noextension"), "");
  EXPECT_EQ(preview_format(".dst"), "");
  EXPECT_TRUE(is_dst_format("dst"));
}

TEST(ThreadMap, FollowsTheThreadListOrCountsTheChanges) {
  // Five changes make six blocks, but a thread list is present, so its three slots set the map's
  // size.
  const Pattern listed = with_changes(5, {coloured(1), PatternThread{}, coloured(3)});
  const ThreadMap from_list = build_thread_map(listed, kChanges);
  EXPECT_EQ(from_list.size(), 3u);
  EXPECT_EQ(from_list.entry(0), &listed.threadlist[0]);
  EXPECT_EQ(from_list.entry(1), nullptr);  // an empty slot is an absent entry that still counts
  EXPECT_EQ(from_list.entry(2), &listed.threadlist[2]);
  // Indexes past the list yield no entry.
  EXPECT_EQ(from_list.entry(3), nullptr);

  Pattern unlisted = with_changes(2);
  unlisted.add(0, 0, NEEDLE_SET);
  unlisted.add(0, 0, STOP);
  unlisted.add(0, 0, embroidery::TRIM);
  // Two colour changes plus NEEDLE_SET and STOP make four counted commands, so five blocks; TRIM
  // is not among kChanges. Dropping STOP from the list gives four blocks.
  EXPECT_EQ(build_thread_map(unlisted, kChanges).size(), 5u);
  const std::vector<int> without_stop{COLOR_CHANGE, NEEDLE_SET};
  EXPECT_EQ(build_thread_map(unlisted, without_stop).size(), 4u);
}

TEST(ColorValues, ReadNumbersTextsAndComponents) {
  EXPECT_EQ(color_from_number(255), (Rgb{0, 0, 255}));
  // Only the low 24 bits count: 0x12345678 keeps 0x34, 0x56 and 0x78.
  EXPECT_EQ(color_from_number(0x12345678), (Rgb{0x34, 0x56, 0x78}));
  struct TextCase {
    const char* text;
    std::optional<Rgb> expected;
  };
  // Accepted text is exactly six hex digits, with at most one leading '#' and surrounding
  // whitespace trimmed. Three digits, a doubled '#', non-hex characters, an empty string and an
  // inner space all give nullopt.
  const TextCase texts[] = {
      {"#FF0000", Rgb{255, 0, 0}}, {"  #ff0000\t", Rgb{255, 0, 0}}, {"00ff80", Rgb{0, 255, 128}},
      {"#FFF", std::nullopt},      {"##ff0000", std::nullopt},      {"#GG0000", std::nullopt},
      {"", std::nullopt},          {"#ff 000", std::nullopt},
  };
  for (const TextCase& test : texts) {
    SCOPED_TRACE(test.text);
    EXPECT_EQ(color_from_text(test.text), test.expected);
  }
  const double mixed[] = {300, -5, 12.7, 99};
  // Components are clamped to 0..255 and truncated (12.7 becomes 12), and the fourth value is
  // ignored.
  EXPECT_EQ(color_from_components(mixed), (Rgb{255, 0, 12}));
  const double short_list[] = {1, 2};
  // Fewer than three components or a NaN among them gives nullopt.
  EXPECT_EQ(color_from_components(short_list), std::nullopt);
  const double not_a_number[] = {1, std::nan(""), 3};
  EXPECT_EQ(color_from_components(not_a_number), std::nullopt);
}

TEST(ResolveThreadColor, FollowsTheCascadeAndTheFallbackPalettes) {
  const RenderFlags full{false, false, false};
  const RenderFlags outline{true, false, false};
  const RenderFlags dst{false, true, false};
  const RenderFlags schematic{false, false, true};
  // No thread list and 12 changes give 13 blocks, each with an absent entry.
  const Pattern no_list = with_changes(12);  // a map of 13 absent entries
  const Pattern two_plain = with_changes(4, {named("a"), named("b")});
  const Pattern black_thread = with_changes(0, {coloured(0x000000)});
  const Pattern own_colour = with_changes(1, {coloured(0x123456), named("no colour")});
  struct Case {
    const char* name;
    const Pattern* pattern;
    std::size_t index;
    RenderFlags flags;
    Rgb expected;
  };
  // A thread's own colour wins in every mode, and black stays black. Without a colour, blocks take
  // a palette by index: 0, 1 and 2 give orange, yellow and green, and block 10 repeats block 0.
  // Outline gives black or dark grey, and DST greys 55 or 70. Past the map, full colour gives
  // black, DST 55, and schematic mid grey.
  const Case cases[] = {
      {"thread colour", &own_colour, 0, full, {0x12, 0x34, 0x56}},
      {"thread colour in outline", &own_colour, 0, outline, {0x12, 0x34, 0x56}},
      {"DST keeps a thread's own colour", &own_colour, 0, dst, {0x12, 0x34, 0x56}},
      {"thread without colour in outline", &own_colour, 1, outline, kBlack},
      {"thread without colour", &own_colour, 1, full, {255, 255, 0}},
      {"black thread, full colour", &black_thread, 0, full, kBlack},
      {"black thread, schematic", &black_thread, 0, schematic, kBlack},
      {"black thread, DST", &black_thread, 0, dst, kBlack},
      {"black thread, outline", &black_thread, 0, outline, kBlack},
      {"no list, block 0", &no_list, 0, full, {255, 165, 0}},
      {"no list, block 1", &no_list, 1, full, {255, 255, 0}},
      {"no list, block 2", &no_list, 2, full, {0, 128, 0}},
      {"no list, block 10 wraps", &no_list, 10, full, {255, 165, 0}},
      {"no list, outline, block 0", &no_list, 0, outline, kBlack},
      {"no list, outline, block 5", &no_list, 5, outline, kDarkGrey},
      {"no list, DST, block 0", &no_list, 0, dst, {55, 55, 55}},
      {"no list, DST, block 7", &no_list, 7, dst, {70, 70, 70}},
      {"no list, DST, past the map", &no_list, 13, dst, {55, 55, 55}},
      {"no list, past the map", &no_list, 13, full, kBlack},
      {"named threads, index 0", &two_plain, 0, full, {255, 165, 0}},
      {"named threads, index 1", &two_plain, 1, full, {255, 255, 0}},
      {"past the list", &two_plain, 2, full, kBlack},
      {"past the list, schematic", &two_plain, 4, schematic, kMidGrey},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case rebuilds the map with kChanges, so block counts match those of the thread map
    // test.
    const ThreadMap threads = build_thread_map(*test.pattern, kChanges);
    EXPECT_EQ(resolve_thread_color(test.index, threads, test.flags), test.expected);
  }
}

}  // namespace
}  // namespace preview
