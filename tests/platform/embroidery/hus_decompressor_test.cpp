#include "platform/embroidery/codecs/hus_decompressor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/embroidery/hus_stream_writer.h"
#include "tests/platform/embroidery/sample_files.h"

namespace embroidery {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::BitWriter;
using testing::hus_end;
using testing::hus_literal;
using testing::hus_match;
using testing::HusToken;

// Lengths of 9 bits for the given literal/length symbols, none for the rest.
std::vector<std::uint8_t> lengths_for(std::initializer_list<unsigned> symbols) {
  std::vector<std::uint8_t> lengths(511, 0);
  for (const unsigned symbol : symbols) lengths[symbol] = 9;
  return lengths;
}

Bytes block(const std::vector<HusToken>& tokens, const std::vector<std::uint8_t>& literal_lengths,
            const std::vector<std::uint8_t>& distance_lengths = {}) {
  BitWriter bits;
  testing::write_hus_block(bits, tokens, literal_lengths, distance_lengths);
  return bits.bytes();
}

// --- the format's own test vectors -------------------------------------------------------------

TEST(HusDecompressor, DecodesTablesOfEveryKindAndAnOverlappingMatch) {
  const Bytes stream = {0x00, 0x04, 0x28, 0x05, 0x3F, 0xF0, 0xB7, 0x2A, 0xA7, 0x44, 0x01, 0x1B};
  const HusStream result = decompress_hus_stream(stream, 100);
  EXPECT_EQ(result.bytes, (Bytes{0x41, 0x42, 0x41, 0x42, 0x41, 0x42}));
  EXPECT_EQ(result.end, HusStreamEnd::EndToken);
}

TEST(HusDecompressor, CopiesTheStoredFormBehindItsPreamble) {
  const Bytes stream = {0x00, 0x03, 0x02, 0xA0, 0x01, 0xFE, 0x80, 0x80, 0x90};
  EXPECT_EQ(decompress_hus_stream(stream, 3).bytes, (Bytes{0x80, 0x80, 0x90}));
}

// Writers of the stored form put the token count low byte first: 769 bytes counted as 0x0103
// would end the block after 259 tokens and read the rest as a new block header.
TEST(HusDecompressor, StoredFormIgnoresAByteSwappedTokenCount) {
  Bytes data(769);
  for (std::size_t index = 0; index < data.size(); ++index)
    data[index] = static_cast<std::uint8_t>(index * 7);
  const Bytes stream = testing::stored_hus_stream(data, 0x0103);
  const HusStream result = decompress_hus_stream(stream, data.size());
  EXPECT_EQ(result.bytes, data);
  EXPECT_EQ(result.end, HusStreamEnd::Limit);
}

// --- decoding ----------------------------------------------------------------------------------

TEST(HusDecompressor, DecodesBlocksWrittenByAnIndependentWriter) {
  struct Case {
    const char* name;
    Bytes stream;
    Bytes expected;
  };
  std::vector<std::uint8_t> long_codes(511, 0);  // a complete code 17 bits deep
  for (unsigned length = 1; length <= 16; ++length) long_codes[0x40 + length] = length;
  long_codes[0x61] = 17;
  long_codes[510] = 17;
  BitWriter two_blocks;
  testing::write_hus_block(two_blocks, std::vector{hus_literal(1), hus_literal(2)},
                           lengths_for({1, 2}), {});
  testing::write_hus_block(two_blocks, std::vector{hus_match(4, 1), hus_end()},
                           lengths_for({257, 510}), {0, 1});
  const Case cases[] = {
      {"literals",
       block({hus_literal(0x80), hus_literal(0x00), hus_literal(0xFF), hus_end()},
             lengths_for({0x80, 0x00, 0xFF, 510})),
       {0x80, 0x00, 0xFF}},
      {"longest match repeating the last byte",
       block({hus_literal(7), hus_match(256, 0), hus_end()}, lengths_for({7, 509, 510})),
       Bytes(257, 7)},
      {"shortest match from further back, with distance codes",
       block({hus_literal(1), hus_literal(2), hus_literal(3), hus_literal(4), hus_match(3, 3),
              hus_end()},
             lengths_for({1, 2, 3, 4, 256, 510}), {0, 0, 1, 1}),
       {1, 2, 3, 4, 1, 2, 3}},
      {"distance with extra bits",
       [] {
         std::vector<HusToken> tokens;
         for (unsigned byte = 0; byte < 10; ++byte) tokens.push_back(hus_literal(byte));
         tokens.push_back(hus_match(3, 9));  // symbol 4: 8 + 1 extra
         tokens.push_back(hus_end());
         auto lengths = lengths_for({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 256, 510});
         BitWriter bits;
         testing::write_hus_block(bits, tokens, lengths, {0, 0, 0, 0, 1});
         return bits.bytes();
       }(),
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2}},
      {"codes longer than 16 bits",
       block({hus_literal(0x41), hus_literal(0x50), hus_literal(0x61), hus_end()}, long_codes),
       {0x41, 0x50, 0x61}},
      {"blocks follow each other without alignment", two_blocks.bytes(), {1, 2, 1, 2, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HusStream result = decompress_hus_stream(c.stream, 1000);
    EXPECT_EQ(result.bytes, c.expected);
    EXPECT_EQ(result.end, HusStreamEnd::EndToken) << result.fault;
  }
}

TEST(HusDecompressor, RoundTripsWhatTheSimpleCompressorWrites) {
  Bytes data;
  for (int index = 0; index < 200'000; ++index)
    data.push_back(index % 1000 < 600 ? 0x80 : static_cast<std::uint8_t>(index * 37 >> 3));
  const Bytes stream = testing::compress_hus_stream(data);
  const HusStream result = decompress_hus_stream(stream, data.size());
  EXPECT_EQ(result.bytes, data);
}

TEST(HusDecompressor, StopsAtTheLimitEvenInsideAMatch) {
  const Bytes stream =
      block({hus_literal(7), hus_match(256, 0), hus_end()}, lengths_for({7, 509, 510}));
  const HusStream result = decompress_hus_stream(stream, 100);
  EXPECT_EQ(result.bytes, Bytes(100, 7));
  EXPECT_EQ(result.end, HusStreamEnd::Limit);
}

// --- damaged and hostile streams ---------------------------------------------------------------

TEST(HusDecompressor, ReportsCorruptStreamsAndKeepsWhatCameBefore) {
  struct Case {
    const char* name;
    Bytes stream;
    Bytes kept;
  };
  std::vector<std::uint8_t> over_full(511, 0);
  over_full[1] = 1;
  over_full[2] = 1;
  over_full[510] = 1;
  const Case cases[] = {
      {"a match before any output",
       block({hus_match(3, 0), hus_end()}, lengths_for({256, 510})),
       {}},
      {"a match reaching before the start",
       block({hus_literal(1), hus_match(3, 5), hus_end()}, lengths_for({1, 256, 510}),
             {0, 0, 0, 1}),
       {1}},
      {"lengths that claim more codes than exist", block({hus_literal(1)}, over_full), {}},
      {"bits that start no code",
       [] {
         // Two of 512 codes in use; literal 2 has none, so the writer writes nothing for it
         // and nine 1 bits stand in its place.
         BitWriter bits;
         testing::write_hus_block(bits, std::vector{hus_literal(1), hus_literal(2)},
                                  lengths_for({1, 510}), {});
         bits.put(0x1FF, 9);
         return bits.bytes();
       }(),
       {1}},
      {"a degenerate literal table naming symbol 511",
       [] {
         BitWriter bits;
         bits.put(5, 16);
         bits.put(0, 5);  // pre-table: one symbol, 0
         bits.put(0, 5);
         bits.put(0, 9);  // literal table: one symbol, 511
         bits.put(511, 9);
         bits.put(0, 5);  // distance table: one symbol, 0
         bits.put(0, 5);
         bits.put(0xFFFF, 16);
         return bits.bytes();
       }(),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HusStream result = decompress_hus_stream(c.stream, 1000);
    EXPECT_EQ(result.bytes, c.kept);
    EXPECT_EQ(result.end, HusStreamEnd::Corrupt);
    EXPECT_FALSE(result.fault.empty());
  }
}

// Tables whose single symbol takes no bits can expand a few bytes without bound; the limit is
// what stops them, and memory follows the output, not the limit.
TEST(HusDecompressor, ZeroBitTokensStopAtTheLimit) {
  BitWriter bits;
  testing::write_hus_block(bits, std::vector{hus_literal(0x80)}, lengths_for({0x80}), {});
  bits.put(0xFFFF, 16);
  bits.put(0, 5);  // pre-table: one symbol
  bits.put(0, 5);
  bits.put(0, 9);  // literal table: one symbol, a 256-byte match
  bits.put(509, 9);
  bits.put(0, 5);  // distance table: one symbol, distance 0
  bits.put(0, 5);
  bits.put(0, 8);  // bits left, so the input is not used up
  const Bytes stream = bits.bytes();
  const std::size_t limit = stream.size() * kHusMaxExpansion;
  const HusStream result = decompress_hus_stream(stream, limit);
  EXPECT_EQ(result.bytes.size(), limit);
  EXPECT_EQ(result.bytes, Bytes(limit, 0x80));
  EXPECT_EQ(decompress_hus_stream(stream, 0).bytes.size(), 0u);
}

// A cut stream gives exactly the bytes of the tokens it still holds whole: never a token made up
// from the zero bits past its end.
TEST(HusDecompressor, ACutStreamGivesAPrefixOfTheWholeOutput) {
  Bytes data;
  for (int index = 0; index < 3000; ++index)
    data.push_back(index % 50 < 30 ? 0x80 : static_cast<std::uint8_t>(index * 13));
  const Bytes stream = testing::compress_hus_stream(data);
  for (std::size_t size = 0; size < stream.size(); ++size) {
    SCOPED_TRACE(size);
    const HusStream cut = decompress_hus_stream(std::span(stream).first(size), data.size());
    ASSERT_NE(cut.end, HusStreamEnd::Corrupt) << cut.fault;
    ASSERT_LE(cut.bytes.size(), data.size());
    ASSERT_TRUE(std::equal(cut.bytes.begin(), cut.bytes.end(), data.begin()));
  }
}

// --- the real files ----------------------------------------------------------------------------

// Each stream holds exactly as many bytes as the header's record count, the end token included.
TEST(HusDecompressorSamples, EveryStreamHoldsTheHeadersRecordCount) {
  std::size_t streams = 0;
  for (const std::string format : {"HUS", "VIP"}) {
    for (const std::string& name : testing::sample_names(format)) {
      SCOPED_TRACE(name);
      const Bytes file = testing::sample_bytes(format, name);
      auto u32 = [&](std::size_t at) {
        return std::uint32_t{file[at]} | std::uint32_t{file[at + 1]} << 8 |
               std::uint32_t{file[at + 2]} << 16 | std::uint32_t{file[at + 3]} << 24;
      };
      const std::size_t records = u32(0x04);
      const std::size_t offsets[] = {u32(0x14), u32(0x18), u32(0x1C), file.size()};
      for (int stream = 0; stream < 3; ++stream) {
        const auto bytes =
            std::span(file).subspan(offsets[stream], offsets[stream + 1] - offsets[stream]);
        const HusStream result = decompress_hus_stream(bytes, records + 100);
        EXPECT_EQ(result.bytes.size(), records) << "stream " << stream;
        EXPECT_EQ(result.end, HusStreamEnd::EndToken) << result.fault;
        ++streams;
      }
    }
  }
  EXPECT_EQ(streams, 21u);
}

}  // namespace
}  // namespace embroidery
