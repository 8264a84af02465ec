/*
 * Checks the DST codec against hand-built files, its own writer and sample files. dst_file lays
 * out a header text, the 0x1A end mark, space padding to kDstHeaderSize and then 3-byte records,
 * so each test controls every byte. stitch and jump go through encode_dst_record, whose output the
 * record tests pin down first. Reader tests compare the records of a read with expected points in
 * the model's y-down axes, where the file's y is negated. Header checks parse the first
 * kDstHeaderSize bytes with dst_header_of, read numbers with header_number, and compare them with
 * counts and extents of a read made with trim-mark recognition off.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/dst_header.h"
#include "platform/embroidery/codecs/dst_reader.h"
#include "platform/embroidery/codecs/dst_record.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/record_body.h"
#include "tests/platform/embroidery/sample_files.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using testing::extents_from_start;
using testing::Point;
using testing::records_of;
using testing::sample_bytes;
using testing::sample_names;
using testing::with_command;

using Bytes = std::vector<std::uint8_t>;
using RecordBytes = std::array<std::uint8_t, 3>;

// A minimal header written by hand, independent of our header builder.
Bytes dst_file(const std::vector<RecordBytes>& records,
               const std::string& header_text = "LA:fixture\rST:      1\rCO:  0\r") {
  // The header is the text, then the 0x1A end mark, then space padding, so records always start at
  // offset kDstHeaderSize whatever the text's length.
  Bytes file(header_text.begin(), header_text.end());
  file.push_back(0x1A);
  file.resize(kDstHeaderSize, ' ');
  for (const RecordBytes& record : records) file.insert(file.end(), record.begin(), record.end());
  return file;
}

// Slices exactly the header block, so the parser never sees record bytes; the tests use the parsed
// fields to cross-check what the reader decoded.
DstHeader dst_header_of(const Bytes& file) {
  return parse_dst_header(ByteCursor(file).slice(0, kDstHeaderSize));
}

// Producers pad between the sign and the digits ("AX:-   37"); the spaces are dropped first.
long header_number(const DstHeader& header, const std::string& label) {
  // An absent label gives -1 instead of an exception, so a loop over samples goes on to its next
  // check.
  const auto field = header.fields.find(label);
  if (field == header.fields.end()) return -1;
  std::string digits = field->second;
  // For example a value "-   37" becomes "-37" and then -37; std::stol also takes a leading '+',
  // and throws if no digits remain.
  std::erase(digits, ' ');
  return std::stol(digits);
}

// Third bytes 0xF3 and 0xC3 carry the end and colour-change kinds in their high bits, plus the
// synchronisation bits 0x03 that every encoded record has; both move nowhere.
constexpr RecordBytes kDstEnd = {0x00, 0x00, 0xF3};
constexpr RecordBytes kDstChange = {0x00, 0x00, 0xC3};
// Built with the codec's own encoder, so fixtures using these helpers rely on the worked examples
// below holding.
RecordBytes stitch(int dx, int dy) {
  return encode_dst_record(dx, dy, DstRecordKind::Stitch);
}
RecordBytes jump(int dx, int dy) {
  return encode_dst_record(dx, dy, DstRecordKind::Jump);
}

// --- the 3-byte record -------------------------------------------------------------------------

TEST(DstRecord, DecodesAndEncodesTheWorkedExamples) {
  // Each case goes both ways: the bytes must decode to dx, dy and kind, and encoding those must
  // give back the very same bytes.
  struct Case {
    RecordBytes bytes;
    int dx, dy;
    DstRecordKind kind;
  };
  // The two rows with 0xA8 0x12 differ only in bit 0x80 of the third byte, which turns a stitch
  // into a jump with the same move; dy is the file's, growing upward, and 121 is the largest move
  // one record holds on an axis.
  const Case cases[] = {
      {{0x01, 0x00, 0x03}, 1, 0, DstRecordKind::Stitch},
      {{0x80, 0x00, 0x03}, 0, 1, DstRecordKind::Stitch},
      {{0xA8, 0x12, 0x23}, -12, 64, DstRecordKind::Stitch},
      {{0xA8, 0x12, 0xA3}, -12, 64, DstRecordKind::Jump},
      {{0xA5, 0xA5, 0x27}, 121, 121, DstRecordKind::Stitch},
      {{0x5A, 0x5A, 0x1B}, -121, -121, DstRecordKind::Stitch},
      {{0x00, 0x00, 0x83}, 0, 0, DstRecordKind::Jump},
      {{0x00, 0x00, 0xC3}, 0, 0, DstRecordKind::ColorChange},
      {{0x00, 0x00, 0xF3}, 0, 0, DstRecordKind::End},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
    const DstRecord record = decode_dst_record(c.bytes[0], c.bytes[1], c.bytes[2]);
    EXPECT_EQ(record.dx, c.dx);
    EXPECT_EQ(record.dy, c.dy);
    EXPECT_EQ(record.kind, c.kind);
    EXPECT_EQ(encode_dst_record(c.dx, c.dy, c.kind), c.bytes);
  }
}

TEST(DstRecord, EveryDisplacementWithinTheLimitSurvivesEncoding) {
  // Sweeps every pair in the full range for both moving kinds; ASSERT stops at the first mismatch,
  // so one broken bit does not report thousands of failures.
  for (int dx = -kDstMaxDisplacement; dx <= kDstMaxDisplacement; ++dx) {
    for (int dy = -kDstMaxDisplacement; dy <= kDstMaxDisplacement; ++dy) {
      for (DstRecordKind kind : {DstRecordKind::Stitch, DstRecordKind::Jump}) {
        const RecordBytes bytes = encode_dst_record(dx, dy, kind);
        // The low two bits of the third byte must be set on every encoded record.
        ASSERT_EQ(bytes[2] & 0x03, 0x03) << "synchronisation bits";
        const DstRecord record = decode_dst_record(bytes[0], bytes[1], bytes[2]);
        ASSERT_EQ(record.kind, kind);
        ASSERT_EQ(record.dx, dx);
        ASSERT_EQ(record.dy, dy);
      }
    }
  }
}

// The kind comes from the high bits alone: third bytes without the 0x03 bits still classify, 0x43
// is a sequin-mode record, and a record whose third byte is zero but that moves is a stitch.
TEST(DstRecord, ClassifiesWithoutTheSynchronisationBits) {
  EXPECT_EQ(decode_dst_record(0, 0, 0x80).kind, DstRecordKind::Jump);
  EXPECT_EQ(decode_dst_record(0, 0, 0xC0).kind, DstRecordKind::ColorChange);
  EXPECT_EQ(decode_dst_record(0, 0, 0xF0).kind, DstRecordKind::End);
  EXPECT_EQ(decode_dst_record(0, 0, 0x43).kind, DstRecordKind::SequinMode);
  EXPECT_EQ(decode_dst_record(0x01, 0, 0x00).kind, DstRecordKind::Stitch);
}

// --- reading -----------------------------------------------------------------------------------

TEST(DstReader, ReadsRecordsIntoTheModelsYDownAxes) {
  // Traced with y negated: the stitch with file dy 1 lands at (1, -1), the jump of (-12, 64) takes
  // it to (-11, -65), and (121, 121) to (110, -186); the END is kept as a record and the stitch
  // after it is never read.
  const Bytes file = dst_file({{0x00, 0x00, 0x83},
                               {0x01, 0x00, 0x03},
                               {0x80, 0x00, 0x03},
                               {0xA8, 0x12, 0xA3},
                               kDstChange,
                               {0xA5, 0xA5, 0x27},
                               kDstEnd,
                               {0x01, 0x00, 0x03}});  // after the end: ignored
  const std::vector<Point> expected = {
      {0, 0, JUMP},     {1, 0, STITCH},           {1, -1, STITCH},
      {-11, -65, JUMP}, {-11, -65, COLOR_CHANGE}, {110, -186, STITCH},
      {110, -186, END}};
  EXPECT_EQ(records_of(read_dst(file)), expected);
}

// A colour change that carries a move is split: the change is recorded where the needle stands,
// here (5, 0), and its dx of 1 follows as a jump to (6, 0); a change without a move adds no jump.
TEST(DstReader, AppliesTheDisplacementOfAColourChangeAsAJumpAfterIt) {
  const Bytes file = dst_file({stitch(5, 0),
                               encode_dst_record(0, 0, DstRecordKind::ColorChange),
                               {0x01, 0x00, 0xC3},
                               kDstEnd});
  const std::vector<Point> expected = {
      {5, 0, STITCH}, {5, 0, COLOR_CHANGE}, {5, 0, COLOR_CHANGE}, {6, 0, JUMP}, {6, 0, END}};
  EXPECT_EQ(records_of(read_dst(file)), expected);
}

// The cases show when the cancelling pair becomes one TRIM at the last stitch, with both jumps
// dropped: straight after a stitch, whether a move or a colour change follows. After other jumps,
// after a colour change or before any stitch, it stays two jumps.
TEST(DstReader, TurnsTheTrimMarksIntoTrims) {
  struct Case {
    const char* name;
    std::vector<RecordBytes> records;
    // A default DstReadOptions, written {}, recognises cancelling pairs and infers no trim from
    // jump runs, as the default-option cases show.
    DstReadOptions options;
    std::vector<Point> expected;
  };
  // Read after a stitch at (10, 0) these give (23, 1) and back to (10, 0): the file's dy of -1 is
  // +1 in the model, and the pair nets to no move.
  const RecordBytes mark_out = jump(13, -1);
  const RecordBytes mark_back = jump(-13, 1);
  // With trim_after_jump_run = 3 a run of three jumps after sewing gets a TRIM at the stitch
  // before it and keeps all its jumps, while a run of two gets none.
  const Case cases[] = {
      {"cancelling pair after sewing, then the move",
       {stitch(10, 0), mark_out, mark_back, jump(50, 0), stitch(1, 0), kDstEnd},
       {},
       {{10, 0, STITCH}, {10, 0, TRIM}, {60, 0, JUMP}, {61, 0, STITCH}, {61, 0, END}}},
      {"cancelling pair right before a colour change",
       {stitch(10, 0), mark_out, mark_back, kDstChange, stitch(1, 0), kDstEnd},
       {},
       {{10, 0, STITCH}, {10, 0, TRIM}, {10, 0, COLOR_CHANGE}, {11, 0, STITCH}, {11, 0, END}}},
      {"cancelling pair after the move's jumps stays jumps",
       {stitch(10, 0), jump(50, 0), mark_out, mark_back, stitch(1, 0), kDstEnd},
       {},
       {{10, 0, STITCH},
        {60, 0, JUMP},
        {73, 1, JUMP},
        {60, 0, JUMP},
        {61, 0, STITCH},
        {61, 0, END}}},
      {"cancelling pair as the third and fourth jumps of a run stays jumps",
       {stitch(10, 0), jump(50, 0), jump(0, 0), mark_out, mark_back, kDstEnd},
       {},
       {{10, 0, STITCH}, {60, 0, JUMP}, {60, 0, JUMP}, {73, 1, JUMP}, {60, 0, JUMP}, {60, 0, END}}},
      {"cancelling pair after a colour change stays jumps",
       {stitch(10, 0), kDstChange, mark_out, mark_back, stitch(1, 0), kDstEnd},
       {},
       {{10, 0, STITCH},
        {10, 0, COLOR_CHANGE},
        {23, 1, JUMP},
        {10, 0, JUMP},
        {11, 0, STITCH},
        {11, 0, END}}},
      {"cancelling pair before anything is sewn stays jumps",
       {mark_out, mark_back, stitch(1, 0), kDstEnd},
       {},
       {{13, 1, JUMP}, {0, 0, JUMP}, {1, 0, STITCH}, {1, 0, END}}},
      {"zero jumps are no mark",
       {stitch(1, 0), jump(0, 0), jump(0, 0), kDstEnd},
       {},
       {{1, 0, STITCH}, {1, 0, JUMP}, {1, 0, JUMP}, {1, 0, END}}},
      {"mark recognition switched off",
       {stitch(10, 0), mark_out, mark_back, kDstEnd},
       {.trim_at_cancelling_jumps = false},
       {{10, 0, STITCH}, {23, 1, JUMP}, {10, 0, JUMP}, {10, 0, END}}},
      {"plain jump runs are no trim by default",
       {stitch(1, 0), jump(100, 0), jump(100, 0), jump(100, 0), stitch(1, 0), kDstEnd},
       {},
       {{1, 0, STITCH},
        {101, 0, JUMP},
        {201, 0, JUMP},
        {301, 0, JUMP},
        {302, 0, STITCH},
        {302, 0, END}}},
      {"a run of three with inference at three",
       {stitch(1, 0), jump(100, 0), jump(100, 0), jump(100, 0), stitch(1, 0), kDstEnd},
       {.trim_after_jump_run = 3},
       {{1, 0, STITCH},
        {1, 0, TRIM},
        {101, 0, JUMP},
        {201, 0, JUMP},
        {301, 0, JUMP},
        {302, 0, STITCH},
        {302, 0, END}}},
      {"a run of two with inference at three",
       {stitch(1, 0), jump(100, 0), jump(100, 0), stitch(1, 0), kDstEnd},
       {.trim_after_jump_run = 3},
       {{1, 0, STITCH}, {101, 0, JUMP}, {201, 0, JUMP}, {202, 0, STITCH}, {202, 0, END}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(records_of(read_dst(dst_file(c.records), c.options)), c.expected);
  }
}

// A file of the longest stitches, well under the input size limit, carries x past 2^31.
TEST(DstReader, SumsPositionsBeyondThe32BitRange) {
  // moves_past_32_bits gives how many of the longest stitches carry x past 2^31; each is one
  // record, so the read holds that many stitches plus the END, and the last x is compared as a
  // double.
  const std::size_t count = testing::moves_past_32_bits(kDstMaxDisplacement);
  const RecordBytes longest = stitch(kDstMaxDisplacement, 0);
  // testing::repeated appends the record count times after a header-only file; the END follows on
  // the next line.
  Bytes file = testing::repeated(dst_file({}), longest, count);
  file.insert(file.end(), kDstEnd.begin(), kDstEnd.end());
  const Pattern pattern = read_dst(file);
  ASSERT_EQ(pattern.stitches.size(), count + 1);
  EXPECT_EQ(pattern.stitches.back().x, static_cast<double>(count) * kDstMaxDisplacement);
  EXPECT_EQ(pattern.stitches.back().y, 0);
}

// Fields are found by their two-letter label, whatever pads or ends them: spaces, NULs, CR LF, or
// no 0x1A at all.
TEST(DstReader, ReadsTheHeaderByLabelWhateverItsLayout) {
  struct Case {
    const char* name;
    std::string header;
    std::string expected_name;
  };
  // The two cases with NULs build the string with an explicit length, 36 and 28 bytes, since a
  // std::string made from a plain literal stops at the first NUL.
  const Case cases[] = {
      {"space padded", "LA:Rose            \rST:      2\rCO:  0\r", "Rose"},
      {"name ended by a NUL", std::string("LA:Tulip\0\0       \rST:0000002\rCO:000\r", 36),
       "Tulip"},
      {"CR LF line ends", "LA:Daisy\r\nST:      2\r\nCO:  0\r\n", "Daisy"},
      {"no 0x1A, values ended by NUL", std::string("LA:Iris\rAX:   +0\0\rAY:   +0\0\r", 28),
       "Iris"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file(c.header.begin(), c.header.end());
    // Records go at kDstHeaderSize however short the text, so a correct read shows the reader
    // takes them from that fixed offset and not from the end of the last field.
    file.resize(kDstHeaderSize, ' ');
    for (const RecordBytes& record : {stitch(1, 1), kDstEnd})
      file.insert(file.end(), record.begin(), record.end());
    const Pattern pattern = read_dst(file);
    EXPECT_EQ(pattern.metadata.at("name"), c.expected_name);
    // stitch(1, 1) reads back as (1, -1) through the y flip.
    EXPECT_EQ(with_command(pattern, STITCH), (std::vector<Point>{{1, -1, STITCH}}));
  }
}

// Each TC line, colour then description then catalog number, becomes one thread in order; a file
// without TC lines gets an empty threadlist, not threads made up for its two colour blocks.
TEST(DstReader, TakesThreadsFromTcLinesAndInventsNone) {
  const Bytes coloured =
      dst_file({stitch(1, 0), kDstChange, stitch(1, 0), kDstEnd},
               "LA:x\rST:      4\rCO:  1\rTC:#ff0000,Red,1001\rTC:#00a0ff,Sky Blue,2002\r");
  const Pattern pattern = read_dst(coloured);
  ASSERT_EQ(pattern.threadlist.size(), 2u);
  EXPECT_EQ(pattern.threadlist[0].color, 0xFF0000u);
  EXPECT_EQ(pattern.threadlist[0].description, "Red");
  EXPECT_EQ(pattern.threadlist[0].catalog_number, "1001");
  EXPECT_EQ(pattern.threadlist[1].color, 0x00A0FFu);
  EXPECT_EQ(pattern.threadlist[1].description, "Sky Blue");

  EXPECT_TRUE(
      read_dst(dst_file({stitch(1, 0), kDstChange, stitch(1, 0), kDstEnd})).threadlist.empty());
}

// ST, CO and the extents claim far more than the two records; the read follows the records only
// and counts no colour change.
TEST(DstReader, TrustsNoCountOrExtentOfTheHeader) {
  const Bytes file = dst_file({stitch(3, 4), kDstEnd},
                              "LA:x\rST:9999999\rCO:999\r+X:99999\r-X:99999\r+Y:    0\r-Y:    0\r");
  const Pattern pattern = read_dst(file);
  EXPECT_EQ(records_of(pattern), (std::vector<Point>{{3, -4, STITCH}, {3, -4, END}}));
  EXPECT_EQ(count_color_changes(pattern), 0u);
}

// A header with no record, a cut inside the header and an empty buffer all throw, as does a buffer
// long enough for a header and records that opens with another format's signature.
TEST(DstReader, RejectsWhatIsNoDstAndTruncationBeforeAnyStitch) {
  const Bytes header_only = dst_file({});
  EXPECT_THROW(read_dst(header_only), DesignReadError);
  EXPECT_THROW(read_dst(Bytes(header_only.begin(), header_only.begin() + 300)), DesignReadError);
  EXPECT_THROW(read_dst(Bytes{}), DesignReadError);
  Bytes other(kDstHeaderSize + 30, 0x20);
  const std::string pes_start = "#PES0001";
  std::copy(pes_start.begin(), pes_start.end(), other.begin());
  EXPECT_THROW(read_dst(other), DesignReadError);
}

// Every length from 0 upward: below a header plus one record the read throws; at or above it the
// read ends with an END, and what precedes it is a prefix of the whole file's records.
TEST(DstReader, ATruncatedFileGivesTheRecordsBeforeTheCut) {
  const Bytes file = sample_bytes("DST", "spiralbox-wilcom.DST");
  const std::vector<Point> whole = records_of(read_dst(file));
  for (std::size_t size = 0; size < file.size(); ++size) {
    SCOPED_TRACE(size);
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    // kDstHeaderSize + 3 is the shortest input that holds one whole record.
    if (size < kDstHeaderSize + 3) {
      EXPECT_THROW(read_dst(cut), DesignReadError);
      continue;
    }
    std::vector<Point> read = records_of(read_dst(cut));
    ASSERT_EQ(read.back().command, END);
    read.pop_back();
    ASSERT_LE(read.size(), whole.size());
    ASSERT_TRUE(std::equal(read.begin(), read.end(), whole.begin()));
  }
}

// --- the real files ----------------------------------------------------------------------------

// Header values are advisory, but they show whether the records were decoded right: the notes
// list the ways real producers get them wrong, and every sample is either exact or one of those.
TEST(DstSamples, HeadersAgreeWithTheDecodedRecords) {
  for (const std::string& name : sample_names("DST")) {
    SCOPED_TRACE(name);
    const Bytes file = sample_bytes("DST", name);
    const DstHeader header = dst_header_of(file);
    // Read with trim marks off, so each record in the file is one record of the model and counts
    // can be set against ST.
    const Pattern pattern = read_dst(file, {.trim_at_cancelling_jumps = false});
    const Bounds bounds = extents_from_start(pattern);
    const long changes = static_cast<long>(count_commands(pattern, COLOR_CHANGE));
    const long records =
        static_cast<long>(pattern.stitches.size());  // every sample has an end record

    // The name in the metadata is the header's LA value.
    EXPECT_EQ(pattern.metadata.at("name"), header.name);
    const std::array<long, 4> extents = {header_number(header, "+X"), header_number(header, "-X"),
                                         header_number(header, "+Y"), header_number(header, "-Y")};
    if (extents != std::array<long, 4>{0, 0, 0, 0}) {  // one producer writes zeros
      EXPECT_NEAR(extents[0], bounds.max_x, 1);
      EXPECT_NEAR(extents[1], -bounds.min_x, 1);
      EXPECT_NEAR(extents[2], -bounds.min_y, 1);  // +Y is north: the model's smallest y
      EXPECT_NEAR(extents[3], bounds.max_y, 1);
    }
    // CO may equal the number of changes or one more, the number of colour blocks.
    const long colour_field = header_number(header, "CO");
    EXPECT_TRUE(colour_field == changes || colour_field == changes + 1) << "CO " << colour_field;
    // ST may fall short of the records by up to five, or by one more than the changes; a header
    // counting more records than exist fails.
    const long missing = records - header_number(header, "ST");
    EXPECT_TRUE((missing >= 0 && missing <= 5) || missing == changes + 1)
        << "ST short by " << missing;
  }
}

// Each TRIM stands for exactly the two jumps of a cancelling pair, so the marked read has two
// fewer jumps per trim and the same stitches as the plain read.
TEST(DstSamples, TrimMarksMoveNothing) {
  for (const std::string& name : sample_names("DST")) {
    SCOPED_TRACE(name);
    const Bytes file = sample_bytes("DST", name);
    const Pattern marked = read_dst(file);
    const Pattern plain = read_dst(file, {.trim_at_cancelling_jumps = false});
    const std::size_t trims = count_commands(marked, TRIM);
    EXPECT_EQ(with_command(marked, STITCH), with_command(plain, STITCH));
    EXPECT_EQ(count_commands(marked, JUMP) + 2 * trims, count_commands(plain, JUMP));
  }
  // The designs in the common style mark every trimmed move.
  EXPECT_EQ(count_commands(read_dst(sample_bytes("DST", "heart-with-leaves.dst")), TRIM), 10u);
  EXPECT_EQ(count_commands(read_dst(sample_bytes("DST", "Cake 3.dst")), TRIM), 43u);
}

// One program splits every trimmed move into at least four jumps; its U01 and EXP files have
// trim codes exactly there, which a run-length rule of four finds.
TEST(DstSamples, RunLengthInferenceFindsTheTrimsTheSiblingsCode) {
  // This file has no cancelling pairs, so the default read finds no trim; with a run length of
  // four, the two inferred trims must sit at the same points as the trim codes of the U01 file of
  // the same design.
  const Bytes file = sample_bytes("DST", "scene-wilcom.DST");
  EXPECT_EQ(count_commands(read_dst(file), TRIM), 0u);
  const std::vector<Point> inferred =
      with_command(read_dst(file, {.trim_after_jump_run = 4}), TRIM);
  const Pattern u01 = read_u01(read_file_bytes(std::string(SAMPLES_DIR) + "/U01/scene-wilcom.U01"));
  ASSERT_EQ(inferred.size(), 2u);
  EXPECT_EQ(inferred, with_command(u01, TRIM));
}

// --- writing -----------------------------------------------------------------------------------

TEST(DstWriter, WritesEveryHeaderFieldAtItsOffset) {
  // Five records plus the END make ST 6, and one change makes CO 1. Extents come from the model
  // points: +X is the largest x 50, -X is 30 from x -30, +Y is 20 from the smallest y -20 and -Y
  // is 40 from the largest y 40. AX and AY hold the last point (50, 5), with y negated to -5.
  Pattern pattern;
  pattern.metadata["name"] = "Rose";
  pattern.add(10, -20);
  pattern.add(-30, 40);
  pattern.add(-30, 40, COLOR_CHANGE);
  pattern.add(50, 5, JUMP);
  pattern.add(50, 5);
  pattern.end();
  const Bytes file = write_dst(pattern);

  // The name is padded to 16 characters, and the text ends with 0x1A before the space padding.
  const std::string expected =
      "LA:Rose            \rST:      6\rCO:  1\r+X:   50\r-X:   30\r+Y:   20\r-Y:   40\r"
      "AX:+   50\rAY:-    5\rMX:+    0\rMY:+    0\rPD:******\r\x1A";
  // The header, six 3-byte records and one trailing 0x1A byte.
  ASSERT_EQ(file.size(), kDstHeaderSize + 6 * 3 + 1);
  EXPECT_EQ(std::string(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(expected.size())),
            expected);
  EXPECT_TRUE(std::all_of(file.begin() + static_cast<std::ptrdiff_t>(expected.size()),
                          file.begin() + kDstHeaderSize,
                          [](std::uint8_t byte) { return byte == ' '; }));
  // The END is the sixth record, at offsets 15 to 17 after the header.
  const RecordBytes end = {file[kDstHeaderSize + 15], file[kDstHeaderSize + 16],
                           file[kDstHeaderSize + 17]};
  EXPECT_EQ(end, kDstEnd);
  EXPECT_EQ(file.back(), 0x1A);
}

// The é, which takes two bytes, the slash and the comma each become '_' while the space stays, and
// the name is cut to 16 characters at offsets 3 to 18.
TEST(DstWriter, CleansTheNameAndClampsFieldsThatWouldOverflow) {
  Pattern pattern;
  pattern.metadata["name"] = "Rosé/ribbon, far too long a name";
  pattern.add(0, 0);
  pattern.add(120000, 0);
  const Bytes file = write_dst(pattern);
  const DstHeader header = dst_header_of(file);
  EXPECT_EQ(std::string(file.begin() + 3, file.begin() + 19), "Ros___ribbon_ fa");
  // A move of 120000 needs six digits, so +X and AX are clamped to 99999; the fixed offsets 74 to
  // 84 show the AX field keeps its width.
  EXPECT_EQ(header_number(header, "+X"), 99999);
  EXPECT_EQ(std::string(file.begin() + 74, file.begin() + 84), "AX:+99999\r");
  // The long stitch itself is kept whole.
  EXPECT_EQ(with_command(read_dst(file), STITCH).back(), (Point{120000, 0, STITCH}));
}

// Each move is written as several records when one cannot hold it, the last a stitch and the rest
// jumps: 121 on both axes fits one, 122 needs two, 243 and 363 need three.
TEST(DstWriter, SplitsMovesBeyondTheLimitAndKeepsTheStitchWhole) {
  struct Case {
    int dx, dy;
    std::size_t records;  // before the end record
  };
  const Case cases[] = {{121, -121, 1}, {-121, 121, 1}, {122, 0, 2}, {0, -243, 3}, {-363, 5, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
    Pattern pattern;
    pattern.add(c.dx, c.dy);
    const Bytes file = write_dst(pattern);
    // The header, the records, the END and the trailing 0x1A.
    EXPECT_EQ(file.size(), kDstHeaderSize + 3 * (c.records + 1) + 1);
    const Pattern read = read_dst(file);
    EXPECT_EQ(with_command(read, STITCH),
              (std::vector<Point>{{double(c.dx), double(c.dy), STITCH}}));
    // Reading back gives one stitch at the destination, every other record being a jump.
    EXPECT_EQ(count_commands(read, JUMP), c.records - 1);
  }
}

// The records are stitch (0, 0), stitch (10, 0), then the trim as the mark pair at offsets 6 to
// 11, the move to (200, 0), and the STOP written as a colour change, which is how it reads back.
TEST(DstWriter, WritesTrimsAsTheCancellingMarkAndStopsAsChanges) {
  Pattern pattern;
  pattern.add(0, 0);
  pattern.add(10, 0);
  pattern.add(10, 0, TRIM);
  pattern.add(200, 0, JUMP);
  pattern.add(200, 0);
  pattern.add(200, 0, STOP);
  pattern.add(210, 0);
  const Bytes file = write_dst(pattern);
  const RecordBytes first_mark = {file[kDstHeaderSize + 6], file[kDstHeaderSize + 7],
                                  file[kDstHeaderSize + 8]};
  const RecordBytes second_mark = {file[kDstHeaderSize + 9], file[kDstHeaderSize + 10],
                                   file[kDstHeaderSize + 11]};
  EXPECT_EQ(first_mark, jump(13, -1));
  EXPECT_EQ(second_mark, jump(-13, 1));

  const Pattern read = read_dst(file);
  EXPECT_EQ(with_command(read, TRIM), (std::vector<Point>{{10, 0, TRIM}}));
  EXPECT_EQ(with_command(read, COLOR_CHANGE), (std::vector<Point>{{200, 0, COLOR_CHANGE}}));
  EXPECT_EQ(with_command(read, STITCH), with_command(pattern, STITCH));
}

// Descriptions lose their commas, which separate TC fields, so "Navy, dark" comes back as "Navy
// dark". With a thread lacking a colour, or fewer threads than the two colour blocks, no TC line
// is written at all.
TEST(DstWriter, CarriesThreadColoursInTcLinesOnlyWhenEveryBlockHasOne) {
  Pattern pattern;
  pattern.add(0, 0);
  pattern.add(5, 5, COLOR_CHANGE);
  pattern.add(5, 5);
  pattern.threadlist = {PatternThread{0x112233, "Navy, dark", "1234"},
                        PatternThread{0xFFEE00, "Sun", "77"}};
  const Pattern read = read_dst(write_dst(pattern));
  ASSERT_EQ(read.threadlist.size(), 2u);
  EXPECT_EQ(read.threadlist[0].color, 0x112233u);
  EXPECT_EQ(read.threadlist[0].description, "Navy  dark");
  EXPECT_EQ(read.threadlist[0].catalog_number, "1234");
  EXPECT_EQ(read.threadlist[1].color, 0xFFEE00u);

  pattern.threadlist[1].color.reset();
  EXPECT_TRUE(read_dst(write_dst(pattern)).threadlist.empty());
  pattern.threadlist.pop_back();
  EXPECT_TRUE(read_dst(write_dst(pattern)).threadlist.empty());
}

// An empty pattern still gets the header, the END record and the trailing 0x1A.
TEST(DstWriter, AnEmptyPatternIsAHeaderAndTheEndRecord) {
  const Bytes file = write_dst(Pattern{});
  ASSERT_EQ(file.size(), kDstHeaderSize + 3 + 1);
  const Pattern read = read_dst(file);
  ASSERT_EQ(read.stitches.size(), 1u);
  EXPECT_EQ(read.stitches[0].command, END);
}

// A round trip keeps stitches, trims and colour changes, and the header it writes is exact: each
// field is checked against a read of the written file with trim marks off.
TEST(DstRoundTrip, SamplesKeepStitchesChangesAndTrimsAndGetAnExactHeader) {
  for (const std::string& name : sample_names("DST")) {
    SCOPED_TRACE(name);
    const Pattern original = read_dst(sample_bytes("DST", name));
    const Bytes file = write_dst(original);
    const Pattern again = read_dst(file);
    EXPECT_EQ(with_command(again, STITCH), with_command(original, STITCH));
    EXPECT_EQ(with_command(again, TRIM), with_command(original, TRIM));
    EXPECT_EQ(with_command(again, COLOR_CHANGE), with_command(original, COLOR_CHANGE));

    const DstHeader header = dst_header_of(file);
    const Pattern plain = read_dst(file, {.trim_at_cancelling_jumps = false});
    const Bounds bounds = extents_from_start(plain);
    EXPECT_EQ(header_number(header, "ST"), static_cast<long>(plain.stitches.size()));
    EXPECT_EQ(header_number(header, "CO"), static_cast<long>(count_commands(plain, COLOR_CHANGE)));
    EXPECT_EQ(header_number(header, "+X"), bounds.max_x);
    EXPECT_EQ(header_number(header, "-X"), -bounds.min_x);
    EXPECT_EQ(header_number(header, "+Y"), -bounds.min_y);
    EXPECT_EQ(header_number(header, "-Y"), bounds.max_y);
    // AX is the last x, and AY the last y negated, like every y in the header.
    EXPECT_EQ(header_number(header, "AX"), plain.stitches.back().x);
    EXPECT_EQ(header_number(header, "AY"), -plain.stitches.back().y);
  }
}

}  // namespace
}  // namespace embroidery
