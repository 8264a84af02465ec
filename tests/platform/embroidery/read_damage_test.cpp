// What readers tell of a damaged file: every real sample reads whole, and a sample cut short
// reads as damaged wherever its format can tell, with what is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/sample_files.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {

void PrintTo(const ReadDamage& damage, std::ostream* out) {
  *out << "{kind " << static_cast<int>(damage.kind) << ", missing " << damage.missing << "}";
}

namespace {

using testing::Point;
using testing::readable_sample_files;
using testing::records_before_end;
using testing::records_of;
using testing::sample_bytes;
using testing::SampleFile;

using Bytes = std::vector<std::uint8_t>;
using Kind = ReadDamage::Kind;

// Formats whose files cannot tell a cut: no end record, and no count or length to fall short of.
// Only a record they do not know marks them as damaged.
const std::set<std::string> kFormatsWithoutAnEnd = {
    "EXP",  // records to the end of the file, nothing else
    "STX",  // EXP records to the end of the file behind a header of offsets
    "PCS", "PCD", "PCQ",
    "PCM",  // no end record, zero padding, and a record count some producers get far wrong
};

std::optional<Pattern> read_or_nothing(const std::string& format,
                                       std::span<const std::uint8_t> data) {
  try {
    return read_bytes_as(format, data);
  } catch (const DesignReadError&) {
    return std::nullopt;
  }
}

TEST(ReadDamage, EveryRealSampleReadsWhole) {
  for (const SampleFile& sample : readable_sample_files()) {
    SCOPED_TRACE(sample.path.string());
    const Pattern pattern = read_as(sample.format, sample.path.string());
    EXPECT_EQ(pattern.damage, std::nullopt);
  }
}

// A file cut short anywhere, in the stitch data or just before its end: wherever the records read
// differ from the whole file's, the reader says that the design is damaged, unless the format has
// nothing that could tell.
TEST(ReadDamage, EverySampleCutShortReadsAsDamaged) {
  constexpr std::size_t kCutsAtTheEnd = 64;
  constexpr std::size_t kCutsOverTheFile = 40;
  for (const SampleFile& sample : readable_sample_files()) {
    if (kFormatsWithoutAnEnd.contains(sample.format)) continue;
    SCOPED_TRACE(sample.path.string());
    const Bytes file = read_file_bytes(sample.path.string());
    const std::vector<Point> whole = records_before_end(read_bytes_as(sample.format, file));
    std::set<std::size_t> cuts;
    for (std::size_t back = 1; back <= std::min(kCutsAtTheEnd, file.size()); ++back)
      cuts.insert(file.size() - back);
    for (std::size_t step = 1; step < kCutsOverTheFile; ++step)
      cuts.insert(file.size() * step / kCutsOverTheFile);
    for (const std::size_t size : cuts) {
      const std::optional<Pattern> cut =
          read_or_nothing(sample.format, std::span(file.data(), size));
      if (!cut || records_before_end(*cut) == whole) continue;
      EXPECT_TRUE(cut->damage.has_value()) << "cut to " << size << " of " << file.size();
    }
  }
}

// What the damage says, for a cut of each kind of evidence.
TEST(ReadDamage, SaysWhatIsMissing) {
  struct Case {
    const char* format;
    const char* name;
    std::size_t removed;  // bytes cut off the end
    ReadDamage expected;
  };
  // Cake 3.dst holds 15,143 records before its end record (its ST field counts 15,144 with it);
  // cutting 3,001 bytes takes its one-byte trailer, the end record and 999 records.
  const Case cases[] = {
      {"DST", "Cake 3.dst", 3001, {Kind::kRecordsMissing, 999}},
      {"EXY", "Cake 3.exy", 100, {Kind::kNoEndRecord}},
      {"JEF", "Hopea.jef", 100, {Kind::kNoEndRecord}},
      {"VP3", "Hopea.vp3", 100, {Kind::kBytesMissing, 100}},
      {"MAX", "rectangle.max", 17, {Kind::kRecordsMissing, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = sample_bytes(c.format, c.name);
    const Pattern cut = read_bytes_as(c.format, std::span(file.data(), file.size() - c.removed));
    EXPECT_EQ(cut.damage, c.expected);
  }
}

// The PEC stitch section's length reaches past a cut; Brother files read as PEC or PES alike.
TEST(ReadDamage, APecSectionCutShortTellsTheBytesMissing) {
  const Bytes file = sample_bytes("PEC", "Hopea.pec");
  const std::size_t section = 8 + 512;  // the signature, then the block's header
  const std::size_t length =
      file[section + 2] | file[section + 3] << 8 | std::size_t{file[section + 4]} << 16;
  const std::size_t cut = section + length - 50;
  const Pattern pattern = read_bytes_as("PEC", std::span(file.data(), cut));
  EXPECT_EQ(pattern.damage, (ReadDamage{Kind::kBytesMissing, 50}));
}

TEST(ReadDamage, AnUnknownRecordEndsTheReadingAndSaysHowMuchFollowed) {
  // EXP: two stitches, an escape with a code no producer writes, then six more bytes.
  const Bytes exp = {0x05, 0x05, 0x05, 0x05, 0x80, 0x55, 0x00, 0x00, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(read_bytes_as("EXP", exp).damage, (ReadDamage{Kind::kUnknownRecord, 10}));
  // XXX: a stitch, then `7F 42`.
  Bytes xxx(0x100, 0);
  xxx.insert(xxx.end(), {0x05, 0x05, 0x7F, 0x42, 0x00, 0x00, 0x05, 0x05});
  EXPECT_EQ(read_bytes_as("XXX", xxx).damage, (ReadDamage{Kind::kUnknownRecord, 6}));
}

}  // namespace
}  // namespace embroidery
