#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/codecs/bulk_byte_writer.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/u01_record.h"
#include "platform/embroidery/stitch_encoder.h"

namespace embroidery {
namespace {

// The format could hold 255 per axis, but 127 is what common writers use and machines take.
constexpr int kU01MaxDisplacement = 127;
// Colour blocks take needles 1...7 in turn, as the commercial program's files do; a change
// never selects the needle already in use, so every change stays visible to a reader.
constexpr int kNeedleCount = 7;
constexpr std::size_t kUnknownFieldSize = 4;

EncoderLimits u01_limits() {
  EncoderLimits limits;
  limits.max_stitch = kU01MaxDisplacement;
  limits.max_jump = kU01MaxDisplacement;
  limits.trim = TrimStyle::Native;
  limits.stop = StopStyle::Native;  // C00: a pause that keeps the needle
  return limits;
}

std::uint16_t s16_field(int value) {
  const int clamped = std::clamp(value, int{std::numeric_limits<std::int16_t>::min()},
                                 int{std::numeric_limits<std::int16_t>::max()});
  return static_cast<std::uint16_t>(static_cast<std::int16_t>(clamped));
}

std::uint8_t needle_code(std::size_t thread) {
  return static_cast<std::uint8_t>(u01::kStop + 1 + thread % kNeedleCount);
}

std::uint8_t command_code(const EncodedRecord& record) {
  switch (record.command) {
    case JUMP:
      return u01::kJump;
    case TRIM:
      return u01::kBobbinTrim;
    case STOP:
      return u01::kStop;
    case COLOR_CHANGE:
      return needle_code(record.thread);
    case END:
      return u01::kEnd;
    default:
      return u01::kStitch;
  }
}

// dy is in the file's y-up sense. Every known file sets a sign bit for a zero magnitude too.
void write_record(BulkByteWriter& out, std::uint8_t code, int dx, int dy) {
  std::uint8_t control = u01::kRecordBit | code;
  if (dx <= 0) control |= u01::kNegativeX;
  if (dy <= 0) control |= u01::kNegativeY;
  PackedBytes record;
  record.u8(control);
  record.u8(static_cast<std::uint8_t>(std::abs(dy)));
  record.u8(static_cast<std::uint8_t>(std::abs(dx)));
  out.room(PackedBytes::kCapacity);
  out.put(record);
}

// What the header says of the records, gathered while they stream into the file: extents from
// the start point over every record, the end point and the record count; y up.
class U01HeaderTally {
 public:
  void add(const EncodedRecord& record) {
    left_ = std::min(left_, record.x);
    right_ = std::max(right_, record.x);
    bottom_ = std::min(bottom_, -record.y);
    top_ = std::max(top_, -record.y);
    last_ = record;
    ++records_;
  }

  void write(ByteWriter& out) const {
    out.fill(u01::kFiller, u01::kFillerSize);
    out.u16le(s16_field(left_));
    out.u16le(s16_field(bottom_));
    out.u16le(s16_field(right_));
    out.u16le(s16_field(top_));
    out.fill(0, kUnknownFieldSize);
    out.u32le(static_cast<std::uint32_t>(records_));
    out.u16le(s16_field(last_.x));
    out.u16le(s16_field(-last_.y));
    out.fill(0, u01::kHeaderSize - out.size());
  }

 private:
  int left_ = 0, bottom_ = 0, right_ = 0, top_ = 0;
  EncodedRecord last_;
  std::size_t records_ = 1;  // the needle selection that comes first
};

}  // namespace

// The records stream straight into the file behind room for the header, which is filled in once
// they are all counted.
std::vector<std::uint8_t> write_u01(const Pattern& pattern) {
  ByteWriter out;
  out.reserve(u01::kHeaderSize + reservation_for(pattern, u01::kRecordSize),
              u01::kHeaderSize + pattern.stitches.size() * u01::kRecordSize);
  out.fill(0, u01::kHeaderSize);
  // U01 names needles, not "the next colour", so the first block selects its needle too.
  BulkByteWriter records(out);
  write_record(records, needle_code(0), 0, 0);
  U01HeaderTally tally;
  encode_stitches(pattern, u01_limits(), [&](const EncodedRecord& record) {
    tally.add(record);
    write_record(records, command_code(record), record.dx, -record.dy);
  });
  records.finish();
  ByteWriter header;
  tally.write(header);
  std::copy(header.bytes().begin(), header.bytes().end(), out.bytes().begin());
  return out.take();
}

}  // namespace embroidery
