#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/pes_header.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/palettes.h"
#include "tests/platform/embroidery/pec_raw_block.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using testing::changes;
using testing::expect_same_sewn_positions;

using testing::raw_pec_block;
using testing::raw_u32le;
using testing::sample_paths;

std::vector<std::uint8_t> pes_sample(const std::string& name) {
  return read_file_bytes(std::string(SAMPLES_DIR) + "/PES/" + name);
}

int file_version(const std::vector<std::uint8_t>& data) {
  return std::stoi(std::string(data.begin() + 4, data.begin() + 8));
}

void expect_same_thread(const PatternThread& actual, const PatternThread& expected) {
  EXPECT_EQ(actual.color, expected.color);
  EXPECT_EQ(actual.description, expected.description);
  EXPECT_EQ(actual.catalog_number, expected.catalog_number);
  EXPECT_EQ(actual.brand, expected.brand);
  EXPECT_EQ(actual.chart, expected.chart);
}

// The RGB of every colour entry in the addendum after the PEC thumbnails (v5 and later), when the
// addendum repeats the block's colour list as it should.
std::optional<std::vector<std::uint32_t>> addendum_colors(const std::vector<std::uint8_t>& data) {
  const auto raw = raw_pec_block(data);
  const std::size_t n = raw.colors.size();
  const std::size_t list = raw.thumbnails_offset + 228 * (1 + n);
  const std::size_t rgb = list + 128 + 144 * n;
  if (rgb + 3 * n > data.size() || data[list] + 1u != n ||
      !std::equal(raw.colors.begin(), raw.colors.end(), data.begin() + list + 1)) {
    return std::nullopt;
  }
  std::vector<std::uint32_t> colors;
  for (std::size_t entry = 0; entry < n; ++entry) {
    const std::size_t at = rgb + 3 * entry;
    colors.push_back(std::uint32_t{data[at]} << 16 | data[at + 1] << 8 | data[at + 2]);
  }
  return colors;
}

Pattern threaded_design() {
  Pattern pattern;
  pattern.metadata["name"] = "Crème brûlée";
  pattern.metadata["author"] = "Ann";
  pattern.add(100, 100, JUMP);
  pattern.add(100, 100);
  pattern.add(180, 140);
  pattern.add(180, 140, TRIM);
  pattern.add(-900, 2600, JUMP);
  pattern.add(-900, 2600);
  pattern.add(-880, 2610);
  pattern.add(-880, 2610, COLOR_CHANGE);
  pattern.add(-860, 2600);
  pattern.add(-860, 2600, COLOR_CHANGE);
  pattern.add(-840, 2590);
  pattern.end();
  pattern.threadlist = {
      PatternThread{0x123456, "Midnight é", "1234", "Madeira", "Rayon 40"},
      PatternThread{0x123457, "Almost midnight", "1235", "Madeira", "Rayon 40"},  // same nearest
      PatternThread{0xFFAF00, "Sun", "208", "Brother", ""},
  };
  return pattern;
}

TEST(PesSamples, EveryVersionReadsWithTheColoursAndCountsOfItsOwnTables) {
  std::set<int> versions;
  for (const auto& path : sample_paths("PES")) {
    SCOPED_TRACE(path.filename().string());
    const auto data = read_file_bytes(path.string());
    const auto raw = raw_pec_block(data);
    const int version = file_version(data);
    versions.insert(version);
    const Pattern pattern = read_pes(data);
    EXPECT_GT(sewn(pattern).size(), 20u);
    EXPECT_EQ(count_color_changes(pattern) + 1, raw.colors.size());
    ASSERT_EQ(pattern.threadlist.size(), raw.colors.size());

    // Colours: the addendum's RGB where the file has one, else the palette entries of the list.
    const auto rgb = version >= 50 ? addendum_colors(data) : std::nullopt;
    for (std::size_t block = 0; block < raw.colors.size(); ++block) {
      const auto expected = rgb ? (*rgb)[block] : *pec_thread_palette()[raw.colors[block]].color;
      EXPECT_EQ(pattern.threadlist[block].color, expected) << "block " << block;
    }
    if (version >= 50) {
      EXPECT_TRUE(rgb) << "every v5+ pes_sample has a consistent addendum";
    }

    // Extents: the size words hold the far corner of the design from the stream's origin
    // (within a unit), or a fixed area the design lies in (1000 x 1000, 3000 x 2000).
    const Bounds bounds = pattern_bounds(pattern);
    EXPECT_GE(bounds.min_x, 0);
    EXPECT_GE(bounds.min_y, 0);
    EXPECT_LE(bounds.max_x, raw.width);
    EXPECT_LE(bounds.max_y, raw.height);
    if (raw.width != 1000 && raw.width != 3000) {
      EXPECT_NEAR(bounds.max_x, raw.width, 1);
      EXPECT_NEAR(bounds.max_y, raw.height, 1);
    }
  }
  EXPECT_EQ(versions, (std::set<int>{1, 20, 30, 40, 50, 60, 90, 100, 110, 111}));
}

TEST(PesSamples, KnownOddities) {
  for (const char* name :
       {"random1-premier-v2.pes", "random1-premier-v4.pes", "random1-premier-v10.pes"}) {
    SCOPED_TRACE(name);
    const Pattern pattern = read_pes(pes_sample(name));
    EXPECT_EQ(count_color_changes(pattern), 0u);
    EXPECT_EQ(pattern.threadlist.size(), 1u);
  }
  // Every stitch coded as a jump and a landing stitch: the three versions agree record by record.
  const Pattern v4 = read_pes(pes_sample("random1-wilcom-v4.PES"));
  for (const char* name : {"random1-wilcom-v5.PES", "random1-wilcom-v6.PES"}) {
    SCOPED_TRACE(name);
    const Pattern other = read_pes(pes_sample(name));
    ASSERT_EQ(other.stitches.size(), v4.stitches.size());
    for (std::size_t index = 0; index < v4.stitches.size(); ++index) {
      EXPECT_EQ(other.stitches[index].command, v4.stitches[index].command);
      EXPECT_EQ(other.stitches[index].x, v4.stitches[index].x);
      EXPECT_EQ(other.stitches[index].y, v4.stitches[index].y);
    }
  }
  // Version 11 thread records are UTF-16 strings.
  const Pattern flower = read_pes(pes_sample("Flower.pes"));
  ASSERT_EQ(flower.threadlist.size(), 1u);
  expect_same_thread(flower.threadlist[0], PatternThread{0x108CFF, "59", "019", "EMBROIDERY", ""});
  EXPECT_EQ(flower.metadata.at("name"), "Rose_bouquet");
  // The design name of the PES header wins over the PEC label.
  EXPECT_EQ(read_pes(pes_sample("fat-cat.pes")).metadata.at("name"), "Fat Cat");
  // Two blocks of one thread: the change between them is a stop.
  EXPECT_EQ(changes(read_pes(pes_sample("random1-premier-v6.pes"))).front(), STOP);
}

TEST(PesReader, FallsBackToThePecBlockWhenTheBodyIsUnknown) {
  auto data = pes_sample("scene-brother-v6.pes");
  const Pattern intact = read_pes(data);
  const std::size_t pec = raw_u32le(data, 8);
  std::fill(data.begin() + 12, data.begin() + pec, 0xEE);
  const Pattern damaged = read_pes(data);
  ASSERT_EQ(damaged.stitches.size(), intact.stitches.size());
  for (std::size_t index = 0; index < intact.stitches.size(); ++index) {
    EXPECT_EQ(damaged.stitches[index].x, intact.stitches[index].x);
    EXPECT_EQ(damaged.stitches[index].y, intact.stitches[index].y);
  }
  const auto raw = raw_pec_block(data);
  ASSERT_EQ(damaged.threadlist.size(), raw.colors.size());
  for (std::size_t block = 0; block < raw.colors.size(); ++block) {
    expect_same_thread(damaged.threadlist[block], pec_thread_palette()[raw.colors[block]]);
  }
}

TEST(PesReader, ReadsAPecFileNamedPes) {
  const auto data = read_file_bytes(std::string(SAMPLES_DIR) + "/PEC/Hopea.pec");
  EXPECT_EQ(sewn(read_pes(data)).size(), sewn(read_pec(data)).size());
}

TEST(PesReader, RejectsFilesWhosePecBlockIsMissing) {
  const auto good = pes_sample("scene-brother-v1.pes");
  auto zeroed = good;  // a damaged file: the offset points into zero bytes
  std::fill(zeroed.begin() + raw_u32le(good, 8), zeroed.end(), 0);
  auto outside = good;
  outside[11] = 0x7F;
  const std::vector<std::vector<std::uint8_t>> cases = {
      {},
      std::vector<std::uint8_t>(good.begin(), good.begin() + 10),
      zeroed,
      outside,
      {'#', 'P', 'X', 'S', '0', '0', '0', '1', 0, 0, 0, 0}};
  for (const auto& data : cases) EXPECT_THROW(read_pes(data), DesignReadError);
}

TEST(PesReader, EveryTruncationFailsCleanlyOrKeepsTheStitchesRead) {
  for (const auto& data : {pes_sample("scene-brother-v6.pes"), write_pes(threaded_design())}) {
    const std::size_t pec = raw_u32le(data, 8);
    for (std::size_t length = 0; length < data.size(); ++length) {
      const std::vector<std::uint8_t> prefix(data.begin(), data.begin() + length);
      try {
        const Pattern pattern = read_pes(prefix);
        ASSERT_FALSE(pattern.stitches.empty());
        EXPECT_EQ(pattern.stitches.back().command, END);
      } catch (const DesignReadError&) {
        EXPECT_LT(length, pec + 528) << "a file with its whole PEC header must not fail";
      }
    }
  }
}

TEST(PesReader, HostileCountsInTheBodyFallBackToThePalette) {
  const Pattern design = threaded_design();
  const auto written = write_pes(design);
  const std::size_t pec = raw_u32le(written, 8);
  // Every u16 of the body set to the largest count, one at a time.
  for (std::size_t at = 12; at + 1 < pec; ++at) {
    auto data = written;
    data[at] = data[at + 1] = 0xFF;
    const Pattern pattern = read_pes(data);
    ASSERT_EQ(sewn(pattern).size(), sewn(design).size()) << at;
    ASSERT_EQ(pattern.threadlist.size(), 3u) << at;
  }
}

// Thread records that are not as expected, in a file our writer made (texts left empty, so the
// thread count sits at a fixed offset): the colours come from the PEC block alone, and no byte
// of what follows the records turns into a thread's name.
TEST(PesReader, ThreadRecordsThatAreNotAsExpectedGiveWayToThePecColours) {
  Pattern design = threaded_design();
  design.metadata.clear();
  const auto written = write_pes(design);
  constexpr std::size_t kThreadCount = 16 + 5 + 36 + 1 + 24 + 6;
  ASSERT_EQ(written[kThreadCount], 3);
  const std::size_t first = kThreadCount + 2;
  const std::size_t pad = first + 1 + written[first] + 3;  // after the catalogue number and RGB
  const std::size_t type = pad + 1;
  const std::size_t description = type + 4;
  ASSERT_EQ(written[type], 0x0A);
  const struct {
    const char* name;
    std::size_t at;
    std::uint8_t value;
  } cases[] = {
      {"thread type not 0x0A", type, 0x01},
      {"more records claimed than there are", kThreadCount, 4},
      {"a control byte in a text", description + 1, 0x01},
      {"the byte after the colour not zero", pad, 0x05},
  };
  const auto raw = raw_pec_block(written);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto data = written;
    data[c.at] = c.value;
    const Pattern pattern = read_pes(data);
    EXPECT_EQ(sewn(pattern).size(), sewn(design).size());
    ASSERT_EQ(pattern.threadlist.size(), raw.colors.size());
    for (std::size_t block = 0; block < raw.colors.size(); ++block) {
      expect_same_thread(pattern.threadlist[block], pec_thread_palette().at(raw.colors[block]));
    }
  }
}

struct MatchCase {
  const char* name;
  std::vector<std::uint32_t> block_colors;  // palette colours, so the list is known
  std::vector<std::pair<std::string, std::string>> threads;  // catalogue, description
  std::vector<std::string> expected;                         // catalogue of each block's thread
};

// A v5 file with the given thread records, no stitch objects, and the PEC block our writer makes.
std::vector<std::uint8_t> v5_file(const MatchCase& test) {
  std::vector<std::uint8_t> file = {'#', 'P', 'E', 'S', '0', '0', '5', '0',
                                    0,   0,   0,   0,   1,   0,   '0', '1'};
  file.resize(file.size() + 5 + 24 + 1 + 24, 0);
  file.insert(file.end(), {0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(test.threads.size()), 0});
  for (const auto& [catalog, description] : test.threads) {
    file.push_back(static_cast<std::uint8_t>(catalog.size()));
    file.insert(file.end(), catalog.begin(), catalog.end());
    file.insert(file.end(), {0x11, 0x22, 0x33, 0, 0x0A, 0, 0, 0});
    file.push_back(static_cast<std::uint8_t>(description.size()));
    file.insert(file.end(), description.begin(), description.end());
    file.insert(file.end(), {0, 0});
  }
  file.insert(file.end(), {0, 0, 0, 0, 0, 0});  // no objects
  const std::size_t pec = file.size();
  for (int byte = 0; byte < 4; ++byte)
    file[8 + byte] = static_cast<std::uint8_t>(pec >> (8 * byte));
  Pattern pattern;
  for (const std::uint32_t color : test.block_colors) {
    if (!pattern.stitches.empty())
      pattern.add(static_cast<double>(pattern.stitches.size()), 0, COLOR_CHANGE);
    pattern.add(static_cast<double>(pattern.stitches.size()), 0);
    pattern.threadlist.push_back(PatternThread{color});
  }
  const auto block = write_pec(pattern);
  file.insert(file.end(), block.begin() + 8, block.end());
  return file;
}

TEST(PesReader, MatchesThreadsToBlocksAsRealFilesDo) {
  const std::uint32_t yellow = 0xFFFF00;  // entry 13
  const std::uint32_t black = 0x000000;   // entry 20
  const std::vector<MatchCase> cases = {
      {"one thread per block",
       {yellow, black, yellow},
       {{"a", "x"}, {"b", "y"}, {"c", "z"}},
       {"a", "b", "c"}},
      {"fewer threads: repeats reuse",
       {yellow, black, yellow},
       {{"a", ""}, {"b", ""}},
       {"a", "b", "a"}},
      {"more threads: by index in the description",
       {black, yellow},
       {{"a", "5"}, {"b", "13"}, {"c", "20"}},
       {"c", "b"}},
  };
  for (const MatchCase& test : cases) {
    SCOPED_TRACE(test.name);
    const Pattern pattern = read_pes(v5_file(test));
    ASSERT_EQ(pattern.threadlist.size(), test.expected.size());
    for (std::size_t block = 0; block < test.expected.size(); ++block) {
      EXPECT_EQ(pattern.threadlist[block].catalog_number, test.expected[block]) << block;
      EXPECT_EQ(pattern.threadlist[block].color, 0x112233u);
    }
  }
}

TEST(PesWriter, WritesVersionSixWithThreadRecordsObjectsAndAddendum) {
  const Pattern design = threaded_design();
  const auto file = write_pes(design);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 8), "#PES0060");
  const std::size_t pec = raw_u32le(file, 8);
  EXPECT_EQ(std::string(file.begin() + pec, file.begin() + pec + 3), "LA:");

  const PesHeader header = read_pes_header(file);
  EXPECT_EQ(header.version, 60);
  EXPECT_EQ(header.texts.at("name"), "Crème brûlée");
  EXPECT_EQ(header.texts.at("author"), "Ann");
  ASSERT_TRUE(header.threads_read);
  ASSERT_EQ(header.threads.size(), 3u);
  for (std::size_t block = 0; block < 3; ++block)
    expect_same_thread(header.threads[block], design.threadlist[block]);
  EXPECT_TRUE(header.objects_read);
  EXPECT_EQ(header.color_log, (std::vector<std::uint16_t>{0, 1, 2}));

  // Distinct threads with the same nearest palette entry get different entries.
  const auto raw = raw_pec_block(file);
  ASSERT_EQ(raw.colors.size(), 3u);
  EXPECT_NE(raw.colors[0], raw.colors[1]);
  const auto rgb = addendum_colors(file);
  ASSERT_TRUE(rgb);
  EXPECT_EQ(*rgb, (std::vector<std::uint32_t>{0x123456, 0x123457, 0xFFAF00}));
  EXPECT_EQ(file[file.size() - 2], 0);
  EXPECT_EQ(file[file.size() - 1], 0);

  // Machines read only the PEC part: it is the same block a .pec file holds.
  const auto pec_file = write_pec(design);
  EXPECT_TRUE(std::equal(pec_file.begin() + 8, pec_file.end(), file.begin() + pec));
}

TEST(PesWriter, RoundTripKeepsEveryThreadFieldAndTheName) {
  const Pattern design = threaded_design();
  const Pattern read_back = read_pes(write_pes(design));
  expect_same_sewn_positions(design, read_back);
  EXPECT_EQ(changes(read_back), changes(design));
  EXPECT_EQ(count_commands(read_back, TRIM), 1u);
  ASSERT_EQ(read_back.threadlist.size(), design.threadlist.size());
  for (std::size_t block = 0; block < design.threadlist.size(); ++block) {
    SCOPED_TRACE(block);
    expect_same_thread(read_back.threadlist[block], design.threadlist[block]);
  }
  EXPECT_EQ(read_back.metadata.at("name"), "Crème brûlée");
}

// The stitch object holds 16-bit positions from the design's bottom-left corner: a design that
// spans more is refused rather than written with positions that wrap, also when only the records
// show it (a change before the first stitch sets the top edge, and the first move runs from
// there, making the design taller than its stitches).
TEST(PesWriter, RefusesDesignsBeyondWhatTheStitchObjectHolds) {
  Pattern wide;
  wide.add(0, 0);
  wide.add(40000, 0);
  Pattern far_change;
  far_change.add(0, -20000, COLOR_CHANGE);
  far_change.add(0, 0);
  far_change.add(0, 20000);
  for (const Pattern* design : {&wide, &far_change}) {
    EXPECT_THROW(write_pes(*design), DesignWriteError);
  }
}

TEST(PesWriter, EmptyDesignGivesAnEmptyFile) {
  const auto file = write_pes(Pattern{});
  const Pattern read_back = read_pes(file);
  EXPECT_TRUE(sewn(read_back).empty());
  EXPECT_TRUE(read_back.threadlist.empty());
}

TEST(PesRoundTrip, EverySampleKeepsPositionsChangesAndThreads) {
  auto files = sample_paths("PES");
  const auto pec = sample_paths("PEC");
  files.insert(files.end(), pec.begin(), pec.end());
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    const Pattern original = read_any(path.string());
    const Pattern read_back = read_pes(write_pes(original));
    expect_same_sewn_positions(original, read_back);
    EXPECT_EQ(changes(read_back), changes(original));
    EXPECT_EQ(count_commands(read_back, TRIM), count_commands(original, TRIM));
    ASSERT_EQ(read_back.threadlist.size(), original.threadlist.size());
    for (std::size_t block = 0; block < original.threadlist.size(); ++block) {
      SCOPED_TRACE(block);
      expect_same_thread(read_back.threadlist[block], original.threadlist[block]);
    }
  }
}

}  // namespace
}  // namespace embroidery
