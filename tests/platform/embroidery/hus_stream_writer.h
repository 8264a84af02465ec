#pragma once
// Writing the compressed streams of HUS and VIP files, for test fixtures and bench files: blocks
// with code lengths the caller chooses, coded as plainly as the format allows, and a simple
// compressor that turns runs of a repeated byte into matches. Written from the format's
// description, independently of the decompressor it checks.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace embroidery::testing {

// Most significant bit first; the last byte is padded with zeros.
class BitWriter {
 public:
  void put(std::uint32_t value, int bits) {
    for (int bit = bits - 1; bit >= 0; --bit) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> bit) & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (used_ % 8));
      ++used_;
    }
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t used_ = 0;
};

inline constexpr unsigned kHusEndToken = 510;

// A literal byte (0..255), a match (256..509, with its distance value) or the end token.
struct HusToken {
  unsigned symbol = 0;
  std::uint32_t distance = 0;
};

inline HusToken hus_literal(std::uint8_t byte) {
  return {byte, 0};
}
inline HusToken hus_match(unsigned length, std::uint32_t distance) {
  return {length + 253, distance};
}
inline HusToken hus_end() {
  return {kHusEndToken, 0};
}

// Canonical codes: used symbols ordered by (length, symbol) get consecutive values.
inline std::vector<std::uint32_t> canonical_codes(const std::vector<std::uint8_t>& lengths) {
  std::vector<std::uint32_t> codes(lengths.size(), 0);
  std::uint32_t code = 0;
  int previous_length = 0;
  for (int length = 1; length <= 32; ++length) {
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
      if (lengths[symbol] != length) continue;
      code <<= (length - previous_length);
      previous_length = length;
      codes[symbol] = code++;
    }
  }
  return codes;
}

// The "small length" form of code lengths: 0..6 in three bits, more as 7 and one 1 bit per step.
inline void put_small_length(BitWriter& bits, unsigned value) {
  if (value < 7) {
    bits.put(value, 3);
    return;
  }
  bits.put(7, 3);
  for (unsigned step = 7; step < value; ++step) bits.put(1, 1);
  if (value < 20) bits.put(0, 1);
}

inline unsigned distance_symbol(std::uint32_t distance) {
  return distance == 0 ? 0 : static_cast<unsigned>(std::bit_width(distance));
}

// One block: its token count, a pre-table in which symbols 0..19 all have 5-bit codes, the 511
// literal/length code lengths each written as one pre-table symbol (0 for unused, length + 2
// otherwise), the distance lengths (none: a degenerate table of distance symbol 0), the tokens.
inline void write_hus_block(BitWriter& bits, std::span<const HusToken> tokens,
                            const std::vector<std::uint8_t>& literal_lengths,
                            const std::vector<std::uint8_t>& distance_lengths) {
  constexpr unsigned kPreSymbols = 20;
  constexpr int kPreCodeLength = 5;
  bits.put(static_cast<std::uint32_t>(tokens.size()), 16);
  bits.put(kPreSymbols, 5);
  for (unsigned symbol = 0; symbol < kPreSymbols; ++symbol) {
    if (symbol == 3) bits.put(0, 2);  // no skipped pre-table entries
    put_small_length(bits, kPreCodeLength);
  }
  // With equal lengths the canonical code of each pre-table symbol is the symbol itself.
  bits.put(static_cast<std::uint32_t>(literal_lengths.size()), 9);
  for (const std::uint8_t length : literal_lengths)
    bits.put(length == 0 ? 0 : length + 2u, kPreCodeLength);
  if (distance_lengths.empty()) {
    bits.put(0, 5);
    bits.put(0, 5);
  } else {
    bits.put(static_cast<std::uint32_t>(distance_lengths.size()), 5);
    for (const std::uint8_t length : distance_lengths) put_small_length(bits, length);
  }
  const std::vector<std::uint32_t> literal_codes = canonical_codes(literal_lengths);
  const std::vector<std::uint32_t> distance_codes = canonical_codes(distance_lengths);
  for (const HusToken& token : tokens) {
    bits.put(literal_codes[token.symbol], literal_lengths[token.symbol]);
    if (token.symbol < 256 || token.symbol == kHusEndToken) continue;
    const unsigned symbol = distance_symbol(token.distance);
    if (!distance_lengths.empty()) bits.put(distance_codes[symbol], distance_lengths[symbol]);
    if (symbol > 1) bits.put(token.distance - (1u << (symbol - 1)), static_cast<int>(symbol) - 1);
  }
}

// Every literal/length symbol with a 9-bit code (511 of 512 codes used), distances only 0.
inline std::vector<std::uint8_t> flat_literal_lengths() {
  return std::vector<std::uint8_t>(511, 9);
}

// A real compressed stream of `data`: literals, and matches at distance 0 for runs of the
// previous byte, in blocks of at most 65535 tokens, closed by the end token.
inline std::vector<std::uint8_t> compress_hus_stream(std::span<const std::uint8_t> data) {
  std::vector<HusToken> tokens;
  for (std::size_t index = 0; index < data.size();) {
    std::size_t run = 0;
    while (index > 0 && index + run < data.size() && run < 256 &&
           data[index + run] == data[index - 1]) {
      ++run;
    }
    if (run >= 3) {
      tokens.push_back(hus_match(static_cast<unsigned>(run), 0));
      index += run;
    } else {
      tokens.push_back(hus_literal(data[index++]));
    }
  }
  tokens.push_back(hus_end());
  BitWriter bits;
  const std::vector<std::uint8_t> lengths = flat_literal_lengths();
  constexpr std::size_t kMaxTokensPerBlock = 65535;
  for (std::size_t first = 0; first < tokens.size(); first += kMaxTokensPerBlock) {
    const std::size_t count = std::min(kMaxTokensPerBlock, tokens.size() - first);
    write_hus_block(bits, std::span(tokens).subspan(first, count), lengths, {});
  }
  return bits.bytes();
}

// The uncompressed form some writers use: a token count, the fixed preamble, the bytes.
inline std::vector<std::uint8_t> stored_hus_stream(std::span<const std::uint8_t> data,
                                                   std::uint16_t token_count) {
  std::vector<std::uint8_t> stream = {static_cast<std::uint8_t>(token_count >> 8),
                                      static_cast<std::uint8_t>(token_count),
                                      0x02,
                                      0xA0,
                                      0x01,
                                      0xFE};
  stream.insert(stream.end(), data.begin(), data.end());
  return stream;
}

}  // namespace embroidery::testing
