#include <algorithm>

#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/dst_header.h"
#include "platform/embroidery/codecs/dst_record.h"
#include "platform/embroidery/stitch_encoder.h"

namespace embroidery {
namespace {

// Many files end with one 0x1A after the end record; readers ignore it.
constexpr std::uint8_t kTrailingEndOfFile = 0x1A;

// DST has no trim code. A trim is written as the mark most real files use, two jumps that
// cancel, (+13, -1) then (-13, +1) in the file's axes; with the jumps of the move that follows
// they also make the run of three that machines set to cut after three jumps need.
EncoderLimits dst_limits() {
  EncoderLimits limits;
  limits.max_stitch = kDstMaxDisplacement;
  limits.max_jump = kDstMaxDisplacement;
  limits.trim = TrimStyle::JumpSignal;
  limits.trim_signal = {{13, 1}, {-13, -1}};  // model axes: y down
  limits.stop = StopStyle::AsColorChange;     // one code serves both
  return limits;
}

DstRecordKind record_kind(int command) {
  switch (command) {
    case JUMP:
      return DstRecordKind::Jump;
    case COLOR_CHANGE:
      return DstRecordKind::ColorChange;
    case END:
      return DstRecordKind::End;
    default:
      return DstRecordKind::Stitch;
  }
}

DstHeaderValues header_values(const Pattern& pattern, const std::vector<EncodedRecord>& records) {
  DstHeaderValues values;
  const auto name = pattern.metadata.find("name");
  if (name != pattern.metadata.end()) values.name = name->second;
  values.record_count = records.size();
  // Extents run from the start point over every record, in the file's axes (y up).
  for (const EncodedRecord& record : records) {
    if (record.command == COLOR_CHANGE) ++values.color_changes;
    values.max_x = std::max(values.max_x, record.x);
    values.min_x = std::min(values.min_x, record.x);
    values.max_y = std::max(values.max_y, -record.y);
    values.min_y = std::min(values.min_y, -record.y);
  }
  values.end_x = records.back().x;
  values.end_y = -records.back().y;

  // The optional thread lines: one per colour block, only when the pattern has them all.
  const std::size_t blocks = count_blocks(records);
  if (pattern.threadlist.size() >= blocks) {
    values.threads.assign(pattern.threadlist.begin(),
                          pattern.threadlist.begin() + static_cast<std::ptrdiff_t>(blocks));
  }
  return values;
}

}  // namespace

std::vector<std::uint8_t> write_dst(const Pattern& pattern) {
  const std::vector<EncodedRecord> records = encode_stitches(pattern, dst_limits());
  ByteWriter out;
  out.reserve(kDstHeaderSize + records.size() * 3 + 1);
  out.append(build_dst_header(header_values(pattern, records)));
  for (const EncodedRecord& record : records) {
    const auto bytes = encode_dst_record(record.dx, -record.dy, record_kind(record.command));
    out.u8(bytes[0]);
    out.u8(bytes[1]);
    out.u8(bytes[2]);
  }
  out.u8(kTrailingEndOfFile);
  return out.take();
}

}  // namespace embroidery
