/*
 * Builds MAX files by hand and checks the reader against them. Each file is a 'VCSM' tag, zero
 * padding up to offset 0xD5 and a 32-bit little-endian record count, followed by eight-byte
 * records: a 24-bit little-endian x and a flags byte, then the same for y. The tests cover unit
 * scaling, counts that disagree with the bytes present, the one-metre limit and headers cut short.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/max_reader.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/record_body.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using testing::body;
using testing::Point;

using Bytes = std::vector<std::uint8_t>;

struct Position {
  std::int32_t x;
  std::int32_t y;
  std::uint8_t flags = 0;
};

// Writes the low three bytes little-endian, so a negative value keeps its two's complement: -1
// becomes FF FF FF.
void put_24(Bytes& bytes, std::int32_t value) {
  for (int shift = 0; shift < 24; shift += 8)
    bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> shift));
}

// The count is passed apart from the positions so a test can claim more or fewer records than
// follow. The header before the records is 0xD5 + 4 = 217 bytes.
Bytes max_file(const std::vector<Position>& positions, std::uint32_t count) {
  Bytes file = {'V', 'C', 'S', 'M'};
  file.resize(0xD5, 0);
  for (int shift = 0; shift < 32; shift += 8)
    file.push_back(static_cast<std::uint8_t>(count >> shift));
  for (const Position& position : positions) {
    put_24(file, position.x);
    file.push_back(position.flags);
    put_24(file, position.y);
    file.push_back(position.flags);
  }
  return file;
}

Bytes max_file(const std::vector<Position>& positions) {
  return max_file(positions, static_cast<std::uint32_t>(positions.size()));
}

// Tenths of a millimetre, x to the right and y downward, as the model has them: no scale and no
// turn.
TEST(MaxReader, ReadsAbsolutePositionsAsStitchesInTenthsOfAMillimetre) {
  // The second record's 0xFF flags still read as a plain stitch.
  const Bytes file = max_file({{100, 20}, {-1, 9999, 0xFF}, {-9999, -300}});
  const Pattern pattern = read_max(file);
  EXPECT_EQ(body(pattern),
            (std::vector<Point>{{100, 20, STITCH}, {-1, 9999, STITCH}, {-9999, -300, STITCH}}));
  EXPECT_TRUE(pattern.threadlist.empty());
  // With unit 1.5 each coordinate is multiplied: 100 becomes 150 and 20 becomes 30.
  EXPECT_EQ(body(read_max(max_file({{100, 20}}), MaxReadOptions{.unit = 1.5})),
            (std::vector<Point>{{150, 30, STITCH}}));
}

TEST(MaxReader, ReadsNoMoreRecordsThanTheFileHolds) {
  // The count claims 0xFFFFFFFF records, but only two whole eight-byte records and one stray byte
  // follow.
  Bytes file = max_file({{1, 2}, {3, 4}}, 0xFFFFFFFF);
  file.push_back(5);  // a cut third record
  EXPECT_EQ(body(read_max(file)), (std::vector<Point>{{1, 2, STITCH}, {3, 4, STITCH}}));
  EXPECT_EQ(body(read_max(max_file({{1, 2}, {3, 4}}, 1))), (std::vector<Point>{{1, 2, STITCH}}));
  EXPECT_EQ(body(read_max(max_file({}))), (std::vector<Point>{}));
}

// No hoop is a metre wide; a record beyond that would ask writers for kilometres of moves.
TEST(MaxReader, APositionBeyondAMetreEndsTheDesign) {
  EXPECT_EQ(body(read_max(max_file({{1, 2}, {10000, 0}, {0, -10001}, {3, 4}}))),
            (std::vector<Point>{{1, 2, STITCH}, {10000, 0, STITCH}}));
  // -0x800000, the most negative 24-bit value, also ends the design after the first record.
  EXPECT_EQ(body(read_max(max_file({{1, 2}, {-0x800000, 0}, {3, 4}}))).size(), 1u);
}

TEST(MaxReader, RejectsAFileShorterThanItsHeader) {
  const Bytes file = max_file({});
  // One byte short of the 217-byte header is enough to throw, and so is an empty file.
  EXPECT_THROW(read_max(Bytes(file.begin(), file.end() - 1)), DesignReadError);
  EXPECT_THROW(read_max(Bytes{}), DesignReadError);
}

}  // namespace
}  // namespace embroidery
