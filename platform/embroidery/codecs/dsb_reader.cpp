#include <string>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/barudan_record.h"
#include "platform/embroidery/codecs/barudan_stream.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/dst_header.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace {

constexpr std::size_t kDsbHeaderSize = kDstHeaderSize;  // the DST header's layout and size
constexpr std::string_view kDsbSignature = "LA:";

}  // namespace

// A DST-style text header, then Barudan records. Nothing in the header is needed for the
// stitches; only the design's name is kept.
Pattern read_dsb(std::span<const std::uint8_t> data) {
  ByteCursor cursor(data);
  if (cursor.text(kDsbSignature.size()) != kDsbSignature)
    throw DesignReadError("not a DSB file: it does not start with 'LA:'");
  if (data.size() < kDsbHeaderSize + barudan::kRecordSize)
    throw DesignReadError("DSB file ends before its first record");
  const DstHeader header = parse_dst_header(cursor.slice(0, kDsbHeaderSize));

  Pattern pattern;
  reserve_large(pattern.stitches, (data.size() - kDsbHeaderSize) / barudan::kRecordSize + 1);
  // Barudan-record files name a needle at every colour change, also where the next thread goes
  // on the needle in use (their siblings in other formats change colour exactly there).
  const BarudanReadOptions options{.same_needle_changes_thread = true};
  if (read_barudan_records(cursor.slice(kDsbHeaderSize, data.size() - kDsbHeaderSize), options,
                           pattern) == BarudanStream::NotBarudan)
    throw DesignReadError("not a DSB file: the first record is not a Barudan record");
  pattern.end();
  if (!header.name.empty()) pattern.metadata["name"] = header.name;
  return pattern;
}

}  // namespace embroidery
