#include <algorithm>

#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/codecs/bulk_byte_writer.h"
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

// Header values gathered while the records stream past. Extents run from the start point over
// every record, in the file's axes (y up).
class DstHeaderTally {
 public:
  void add(const EncodedRecord& record) {
    ++values_.record_count;
    if (record.command == COLOR_CHANGE) ++values_.color_changes;
    values_.max_x = std::max(values_.max_x, record.x);
    values_.min_x = std::min(values_.min_x, record.x);
    values_.max_y = std::max(values_.max_y, -record.y);
    values_.min_y = std::min(values_.min_y, -record.y);
    values_.end_x = record.x;
    values_.end_y = -record.y;
    blocks_ = record.thread + std::size_t{1};
  }

  DstHeaderValues finish(const Pattern& pattern) {
    const auto name = pattern.metadata.find("name");
    if (name != pattern.metadata.end()) values_.name = name->second;
    // The optional thread lines: one per colour block, only when the pattern has them all.
    if (pattern.threadlist.size() >= blocks_) {
      values_.threads.assign(pattern.threadlist.begin(),
                             pattern.threadlist.begin() + static_cast<std::ptrdiff_t>(blocks_));
    }
    return std::move(values_);
  }

 private:
  DstHeaderValues values_;
  std::size_t blocks_ = 1;
};

}  // namespace

// The records stream straight into the file behind room for the header, which is filled in
// once they are all counted.
std::vector<std::uint8_t> write_dst(const Pattern& pattern) {
  ByteWriter out;
  out.reserve(kDstHeaderSize + reservation_for(pattern, kDstRecordSize) + 1,
              kDstHeaderSize + pattern.stitches.size() * kDstRecordSize + 1);
  out.fill(0, kDstHeaderSize);
  DstHeaderTally tally;
  BulkByteWriter records(out);
  encode_stitches(pattern, dst_limits(), [&](const EncodedRecord& record) {
    tally.add(record);
    records.room(PackedBytes::kCapacity);
    records.put(encode_dst_record_word(record.dx, -record.dy, record_kind(record.command)),
                kDstRecordSize);
  });
  records.room(1);
  records.u8(kTrailingEndOfFile);
  records.finish();
  const std::vector<std::uint8_t> header = build_dst_header(tally.finish(pattern));
  std::copy(header.begin(), header.end(), out.bytes().begin());
  return out.take();
}

}  // namespace embroidery
