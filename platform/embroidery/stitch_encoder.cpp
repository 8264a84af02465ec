/*
 * Collects the streaming encoder's records in a vector, and counts colour blocks from the last
 * record's thread number.
 */
#include "platform/embroidery/stitch_encoder.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {

std::vector<EncodedRecord> encode_stitches(const Pattern& pattern, const EncoderLimits& limits) {
  std::vector<EncodedRecord> records;
  const std::size_t expected = pattern.stitches.size();
  // One eighth extra plus 8 records leaves room for split moves: 800 stitches reserve 908.
  reserve_large(records, expected + expected / 8 + 8);
  encode_stitches(pattern, limits, [&records](const EncodedRecord& record) { records.push_back(record); });
  return records;
}

std::size_t count_blocks(const std::vector<EncodedRecord>& records) {
  // Threads count up from 0, so the last number plus one is the block count.
  return records.empty() ? 1 : records.back().thread + 1;
}

}  // namespace embroidery
