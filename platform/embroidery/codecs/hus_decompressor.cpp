#include "platform/embroidery/codecs/hus_decompressor.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace embroidery {
namespace {

constexpr unsigned kLiteralLimit = 256;  // tokens below are literal bytes
constexpr unsigned kEndToken = 510;
constexpr unsigned kMatchLengthBias = 253;  // token 256 copies 3 bytes, token 509 copies 256
constexpr int kTokenCountBits = 16;
constexpr int kPreTableCountBits = 5;
constexpr int kLiteralTableCountBits = 9;
constexpr int kDistanceTableCountBits = 5;
constexpr int kSmallLengthBits = 3;
constexpr unsigned kSmallLengthEscape = 7;
constexpr int kMaxLengthExtension = 13;
constexpr std::size_t kPreTableSkipPosition = 3;
constexpr int kPreTableSkipBits = 2;
// Pre-table symbols 0..2 code runs of unused literal symbols; 3 and up a code length plus 2.
constexpr unsigned kOneUnused = 0;
constexpr unsigned kShortUnusedRun = 1;
constexpr unsigned kLongUnusedRun = 2;
constexpr unsigned kLengthSymbolBias = 2;
constexpr unsigned kShortRunBase = 3;
constexpr int kShortRunBits = 4;
constexpr unsigned kLongRunBase = 20;
constexpr int kLongRunBits = 9;

// Longest code a table can hold: a degenerate pre-table may name symbol 31, i.e. length 29.
constexpr int kMaxCodeLength = 29;
constexpr std::size_t kLengthSlots = 32;
static_assert(kMaxCodeLength < static_cast<int>(kLengthSlots));
// Codes up to this length decode by one look-up in a table of 2^length entries; longer ones (no
// known encoder writes them) by walking the canonical code per length.
constexpr int kMaxTableLookupLength = 16;

// Some open-source writers store a stream uncompressed behind a fixed preamble: two bytes of token
// count, then a degenerate pre-table naming length 8 for all 256 literals and a one-entry distance
// table. They write the token count low byte first, so it cannot be trusted; the bytes after the
// preamble are the data.
constexpr std::array<std::uint8_t, 4> kStoredPreamble = {0x02, 0xA0, 0x01, 0xFE};
constexpr std::size_t kStoredPreambleOffset = 2;
constexpr std::size_t kStoredDataOffset = 6;

// Writes `length` bytes, each the byte `back` places before it, as a byte-by-byte copy would: a
// match may overlap the bytes it produces. A run of the last byte is a fill, a match no longer
// than its distance one block copy, and any other repeats its period block by block.
inline void copy_from_behind(std::uint8_t* target, std::size_t back, std::size_t length) {
  if (back == 1) {
    std::memset(target, target[-1], length);
    return;
  }
  for (std::size_t copied = 0; copied < length;) {
    const std::size_t block = std::min(back, length - copied);
    std::memcpy(target + copied, target + copied - back, block);
    copied += block;
  }
}

// Most significant bit first; bits past the end of the data read as zeros, but the reader knows
// how many it handed out so that the caller can tell real bits from padding.
class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> data)
      : data_(data), total_bits_(static_cast<std::uint64_t>(data.size()) * 8) {}

  // count <= 32. The double shift gives 0 for a count of 0 without a branch.
  std::uint32_t peek(int count) {
    if (available_ < count) refill();
    return static_cast<std::uint32_t>((buffer_ >> 1) >> (63 - count));
  }
  void consume(int count) {
    buffer_ <<= count;
    available_ -= count;
  }
  std::uint32_t read(int count) {
    const std::uint32_t value = peek(count);
    consume(count);
    return value;
  }

  bool exhausted() const { return consumed() >= total_bits_; }
  // True once a read took bits that are not in the data.
  bool overran() const { return consumed() > total_bits_; }
  // At least `count` real bits remain.
  bool has(std::uint64_t count) const { return consumed() + count <= total_bits_; }

 private:
  std::uint64_t consumed() const {
    return static_cast<std::uint64_t>(next_) * 8 - static_cast<std::uint64_t>(available_);
  }

  // Tops the buffer up to at least 56 bits. The fast path loads eight bytes at once; the bits it
  // leaves below the counted ones are the right next bits, so loading them again is harmless.
  void refill() {
    if (next_ + 8 <= data_.size()) {
      std::uint64_t word;
      std::memcpy(&word, data_.data() + next_, sizeof word);
      buffer_ |= __builtin_bswap64(word) >> available_;
      const int taken = (63 - available_) >> 3;
      next_ += static_cast<std::size_t>(taken);
      available_ += taken * 8;
      return;
    }
    while (available_ <= 56) {
      const std::uint64_t byte = next_ < data_.size() ? data_[next_] : 0;
      ++next_;
      buffer_ |= byte << (56 - available_);
      available_ += 8;
    }
  }

  std::span<const std::uint8_t> data_;
  std::uint64_t total_bits_;
  std::uint64_t buffer_ = 0;  // the next bits, first one in bit 63
  int available_ = 0;
  std::size_t next_ = 0;  // bytes loaded into the buffer, including padding past the end
};

// A canonical Huffman code over symbols 0..n-1 given by their code lengths (0 = unused): the used
// symbols ordered by (length, symbol) get consecutive codes. A degenerate table holds one symbol
// that decodes from no bits at all.
class HuffmanTable {
 public:
  static constexpr unsigned kInvalid = 0xFFFF;

  void set_single(unsigned symbol) {
    width_ = 0;
    entries_.assign(1, entry(symbol, 0));
  }

  // False when the lengths claim more codes than there is room for.
  bool build(std::span<const std::uint8_t> lengths) {
    counts_.fill(0);
    width_ = 0;
    for (const std::uint8_t length : lengths) {
      ++counts_[length];
      width_ = std::max<int>(width_, length);
    }
    counts_[0] = 0;
    std::uint64_t used = 0;  // in units of 2^-width_
    for (int length = 1; length <= width_; ++length)
      used += static_cast<std::uint64_t>(counts_[length]) << (width_ - length);
    if (used > (std::uint64_t{1} << width_)) return false;
    if (width_ <= kMaxTableLookupLength) {
      build_lookup(lengths);
    } else {
      build_canonical(lengths);
    }
    return true;
  }

  // Codes short enough for the look-up table: every table the known encoders write.
  bool has_lookup() const { return width_ <= kMaxTableLookupLength; }

  // The next symbol, or kInvalid where the code has no symbol (lengths that do not complete it).
  unsigned decode(BitReader& bits) const {
    return has_lookup() ? decode_by_lookup(bits) : decode_long(bits);
  }

  unsigned decode_by_lookup(BitReader& bits) const {
    const std::uint16_t found = entries_[bits.peek(width_)];
    if (found == kInvalid) return kInvalid;
    bits.consume(found >> kLengthShift);
    return found & kSymbolMask;
  }

 private:
  static constexpr int kLengthShift = 9;
  static constexpr unsigned kSymbolMask = (1u << kLengthShift) - 1;

  static std::uint16_t entry(unsigned symbol, int length) {
    return static_cast<std::uint16_t>(symbol | static_cast<unsigned>(length) << kLengthShift);
  }

  // Symbols in code order fill consecutive runs of 2^(width - length) entries each, so that the
  // next `width_` bits index the symbol whose code they start with.
  void build_lookup(std::span<const std::uint8_t> lengths) {
    const std::size_t size = std::size_t{1} << width_;
    entries_.resize(size);
    std::array<std::size_t, kLengthSlots> next{};
    std::size_t position = 0;
    for (int length = 1; length <= width_; ++length) {
      next[static_cast<std::size_t>(length)] = position;
      position += static_cast<std::size_t>(counts_[length]) << (width_ - length);
    }
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
      const int length = lengths[symbol];
      if (length == 0) continue;
      const std::size_t run = std::size_t{1} << (width_ - length);
      std::size_t& start = next[static_cast<std::size_t>(length)];
      std::fill_n(entries_.begin() + static_cast<std::ptrdiff_t>(start), run,
                  entry(static_cast<unsigned>(symbol), length));
      start += run;
    }
    // Past the last code: bits no code starts with.
    std::fill(entries_.begin() + static_cast<std::ptrdiff_t>(position), entries_.end(),
              static_cast<std::uint16_t>(kInvalid));
  }

  void build_canonical(std::span<const std::uint8_t> lengths) {
    sorted_.clear();
    std::uint32_t code = 0;
    std::uint32_t index = 0;
    for (int length = 1; length <= width_; ++length) {
      first_code_[length] = code;
      first_index_[length] = index;
      code = (code + counts_[length]) << 1;
      index += counts_[length];
    }
    for (int length = 1; length <= width_; ++length) {
      for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        if (lengths[symbol] == length) sorted_.push_back(static_cast<std::uint16_t>(symbol));
      }
    }
  }

  [[gnu::noinline]] unsigned decode_long(BitReader& bits) const {
    const std::uint32_t window = bits.peek(width_);
    for (int length = 1; length <= width_; ++length) {
      const std::uint32_t code = window >> (width_ - length);
      const std::uint32_t offset = code - first_code_[length];
      if (code >= first_code_[length] && offset < counts_[length]) {
        bits.consume(length);
        return sorted_[first_index_[length] + offset];
      }
    }
    return kInvalid;
  }

  int width_ = 0;
  std::vector<std::uint16_t> entries_;  // symbol | length << 9, for widths up to 16
  std::array<std::uint32_t, kLengthSlots> counts_{};
  std::array<std::uint32_t, kLengthSlots> first_code_{};
  std::array<std::uint32_t, kLengthSlots> first_index_{};
  std::vector<std::uint16_t> sorted_;  // symbols in code order, for longer widths
};

class StreamDecoder {
 public:
  StreamDecoder(std::span<const std::uint8_t> stream, std::size_t limit)
      : bits_(stream), limit_(limit) {
    // Room for a good expansion; more is added as the output grows. Memory follows the output:
    // a hostile header may claim a limit far beyond what the stream holds.
    out_.reserve(std::min(limit_, stream.size() * kReservedExpansion + kLongestMatch));
    out_.resize(std::min(limit_, stream.size() * kFirstExpansionGuess + kLongestMatch));
  }

  HusStream decode() {
    while (produced_ < limit_) {
      if (bits_.exhausted()) return finish(HusStreamEnd::InputExhausted);
      if (tokens_left_ == 0) {
        if (!read_block_header()) return finish(end_);
        continue;
      }
      if (!decode_tokens_in_bulk() || !decode_token()) return finish(end_);
    }
    return finish(HusStreamEnd::Limit);
  }

 private:
  static constexpr std::size_t kFirstExpansionGuess = 8;
  // Reserved, not yet written: enough for all but the most repetitive streams.
  static constexpr std::size_t kReservedExpansion = 64;
  // Longest match, and more bits than any token can take (a 29-bit code, a 20-bit distance code
  // and 30 extra bits).
  static constexpr std::size_t kLongestMatch = 256;
  static constexpr std::uint64_t kMostBitsPerToken = 128;

  // Tokens far from the end of the input and of the output limit, where neither can be crossed
  // by one token, so the loop needs no check for either. The state lives in locals here so that
  // the compiler can keep it in registers. False when the stream stops.
  bool decode_tokens_in_bulk() {
    if (!literals_.has_lookup() || !distances_.has_lookup()) return true;
    BitReader bits = bits_;
    std::uint32_t tokens = tokens_left_;
    std::size_t produced = produced_;
    std::uint8_t* out = out_.data();
    std::size_t room = out_.size();
    bool going = true;
    while (tokens > 0 && bits.has(kMostBitsPerToken)) {
      if (room - produced < kLongestMatch) {
        if (limit_ - produced < kLongestMatch) break;
        produced_ = produced;
        grow(kLongestMatch);
        out = out_.data();
        room = out_.size();
      }
      --tokens;
      const unsigned token = literals_.decode_by_lookup(bits);
      if (token < kLiteralLimit) {
        out[produced++] = static_cast<std::uint8_t>(token);
        continue;
      }
      if (token >= kEndToken) {
        going = token == kEndToken ? stop(HusStreamEnd::EndToken)
                                   : fail("a literal/length code without symbol");
        break;
      }
      const unsigned symbol = distances_.decode_by_lookup(bits);
      if (symbol == HuffmanTable::kInvalid) {
        going = fail("a distance code without symbol");
        break;
      }
      std::size_t distance = 0;
      if (symbol > 0) {
        const int extra = static_cast<int>(symbol) - 1;
        distance = (std::size_t{1} << extra) + bits.read(extra);
      }
      if (distance >= produced) {
        going = fail("a match reaching before the start of the output");
        break;
      }
      const unsigned length = token - kMatchLengthBias;
      copy_from_behind(out + produced, distance + 1, length);
      produced += length;
    }
    bits_ = bits;
    tokens_left_ = tokens;
    produced_ = produced;
    return going;
  }

  // One token with every check; false when the stream stops.
  bool decode_token() {
    if (tokens_left_ == 0 || produced_ >= limit_) return true;
    if (bits_.exhausted()) return stop(HusStreamEnd::InputExhausted);
    --tokens_left_;
    const unsigned token = literals_.decode(bits_);
    if (bits_.overran()) return stop(HusStreamEnd::InputExhausted);
    if (token < kLiteralLimit) {
      if (produced_ == out_.size()) grow(1);
      out_[produced_++] = static_cast<std::uint8_t>(token);
      return true;
    }
    return token_other_than_literal(token);
  }

  bool token_other_than_literal(unsigned token) {
    if (token == kEndToken) return stop(HusStreamEnd::EndToken);
    if (token > kEndToken) return fail("a literal/length code without symbol");
    return copy_match(token - kMatchLengthBias);
  }

  bool copy_match(unsigned length) {
    const unsigned symbol = distances_.decode(bits_);
    if (symbol == HuffmanTable::kInvalid) return fail("a distance code without symbol");
    std::size_t distance = 0;
    if (symbol > 0) {
      const int extra = static_cast<int>(symbol) - 1;
      distance = (std::size_t{1} << extra) + bits_.read(extra);
    }
    if (bits_.overran()) return stop(HusStreamEnd::InputExhausted);
    if (distance >= produced_) return fail("a match reaching before the start of the output");
    const std::size_t count = std::min<std::size_t>(length, limit_ - produced_);
    if (out_.size() - produced_ < count) grow(count);
    copy_from_behind(out_.data() + produced_, distance + 1, count);
    produced_ += count;
    return true;
  }

  bool stop(HusStreamEnd end) {
    end_ = end;
    return false;
  }

  bool read_block_header() {
    tokens_left_ = bits_.read(kTokenCountBits);
    if (!read_pre_table() || !read_literal_table() || !read_distance_table()) return false;
    if (bits_.overran()) return stop(HusStreamEnd::InputExhausted);
    return true;
  }

  // The lengths 0..6 take three bits; 7 and more are 7 followed by one 1 bit per extra step
  // and a closing 0, at most 13 steps.
  unsigned small_length() {
    unsigned value = bits_.read(kSmallLengthBits);
    if (value < kSmallLengthEscape) return value;
    for (int step = 0; step < kMaxLengthExtension && bits_.read(1) == 1; ++step) ++value;
    return value;
  }

  bool read_pre_table() {
    const std::size_t count = bits_.read(kPreTableCountBits);
    if (count == 0) {
      pre_table_.set_single(bits_.read(kPreTableCountBits));
      return true;
    }
    lengths_.assign(count, 0);
    for (std::size_t index = 0; index < count;) {
      // Symbols 3.. may be preceded by up to three unused ones, signalled once.
      if (index == kPreTableSkipPosition) {
        index += bits_.read(kPreTableSkipBits);
        if (index >= count) break;
      }
      lengths_[index++] = static_cast<std::uint8_t>(small_length());
    }
    return build(pre_table_, "pre-table");
  }

  bool read_literal_table() {
    const std::size_t count = bits_.read(kLiteralTableCountBits);
    if (count == 0) {
      literals_.set_single(bits_.read(kLiteralTableCountBits));
      return true;
    }
    lengths_.assign(count, 0);
    for (std::size_t index = 0; index < count;) {
      const unsigned symbol = pre_table_.decode(bits_);
      if (symbol == HuffmanTable::kInvalid) return fail("a pre-table code without symbol");
      if (symbol == kOneUnused) {
        index += 1;
      } else if (symbol == kShortUnusedRun) {
        index += kShortRunBase + bits_.read(kShortRunBits);
      } else if (symbol == kLongUnusedRun) {
        index += kLongRunBase + bits_.read(kLongRunBits);
      } else {
        lengths_[index++] = static_cast<std::uint8_t>(symbol - kLengthSymbolBias);
      }
      // Lengths made from the zero bits past the end of the data are not the file's.
      if (bits_.overran()) return stop(HusStreamEnd::InputExhausted);
    }
    return build(literals_, "literal/length table");
  }

  bool read_distance_table() {
    const std::size_t count = bits_.read(kDistanceTableCountBits);
    if (count == 0) {
      distances_.set_single(bits_.read(kDistanceTableCountBits));
      return true;
    }
    lengths_.assign(count, 0);
    for (std::size_t index = 0; index < count; ++index)
      lengths_[index] = static_cast<std::uint8_t>(small_length());
    return build(distances_, "distance table");
  }

  bool build(HuffmanTable& table, const char* name) {
    if (table.build(lengths_)) return true;
    return fail(std::string("an over-full ") + name);
  }

  bool fail(std::string fault) {
    end_ = HusStreamEnd::Corrupt;
    fault_ = std::move(fault);
    return false;
  }

  void grow(std::size_t needed) {
    const std::size_t wanted = std::max(produced_ + needed, out_.size() * 2);
    out_.resize(std::min(wanted, limit_));
  }

  HusStream finish(HusStreamEnd end) {
    out_.resize(produced_);
    return {std::move(out_), end, std::move(fault_)};
  }

  BitReader bits_;
  std::size_t limit_;
  std::vector<std::uint8_t> out_;
  std::size_t produced_ = 0;
  std::uint32_t tokens_left_ = 0;
  HusStreamEnd end_ = HusStreamEnd::Limit;
  std::string fault_;
  std::vector<std::uint8_t> lengths_;
  HuffmanTable pre_table_;
  HuffmanTable literals_;
  HuffmanTable distances_;
};

bool has_stored_preamble(std::span<const std::uint8_t> stream) {
  return stream.size() >= kStoredDataOffset &&
         std::equal(kStoredPreamble.begin(), kStoredPreamble.end(),
                    stream.begin() + kStoredPreambleOffset);
}

}  // namespace

HusStream decompress_hus_stream(std::span<const std::uint8_t> stream, std::size_t output_limit) {
  if (has_stored_preamble(stream)) {
    const auto data = stream.subspan(kStoredDataOffset);
    const std::size_t count = std::min(data.size(), output_limit);
    return {
        std::vector<std::uint8_t>(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count)),
        count == output_limit ? HusStreamEnd::Limit : HusStreamEnd::InputExhausted,
        {}};
  }
  return StreamDecoder(stream, output_limit).decode();
}

}  // namespace embroidery
