#pragma once
// The decompressor of the three stitch streams (commands, dx, dy) of HUS and VIP files: an LZ77
// coder whose literals, match lengths and distances are canonical Huffman codes with tables sent
// per block, read most significant bit first. There is no size prefix and no checksum, so the
// caller says how many bytes it wants at most.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace embroidery {

// Why decompression stopped.
enum class HusStreamEnd {
  Limit,           // the output limit was reached
  EndToken,        // the stream's own end token
  InputExhausted,  // every bit was used (a stream cut short stops here)
  Corrupt,         // a table or token that no encoder writes; `fault` says which
};

struct HusStream {
  std::vector<std::uint8_t> bytes;  // everything decoded before the stop, at most the limit
  HusStreamEnd end = HusStreamEnd::Limit;
  std::string fault;
};

// A file's streams do not expand beyond this many bytes per compressed byte: a token costs at
// least one bit and yields at most 256 bytes. Callers cap the record count a header claims with
// it, so a hostile count cannot make the decoder produce more than the stream could describe.
inline constexpr std::size_t kHusMaxExpansion = 2048;

// Decodes `stream` until `output_limit` bytes are out, the end token, the end of the input or
// corrupt data. A token whose bits run past the end of the input is dropped: the data it would
// give is not in the file. Memory grows with the output, never beyond the limit.
HusStream decompress_hus_stream(std::span<const std::uint8_t> stream, std::size_t output_limit);

}  // namespace embroidery
