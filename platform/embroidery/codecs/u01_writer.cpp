#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/u01_record.h"
#include "platform/embroidery/stitch_encoder.h"

namespace embroidery {
namespace {

using namespace u01;

// The format could hold 255 per axis, but 127 is what common writers use and machines take.
constexpr int kMaxDisplacement = 127;
// Colour blocks take needles 1...7 in turn, as the commercial program's files do; a change
// never selects the needle already in use, so every change stays visible to a reader.
constexpr int kNeedleCount = 7;
constexpr std::size_t kUnknownFieldSize = 4;

EncoderLimits u01_limits() {
  EncoderLimits limits;
  limits.max_stitch = kMaxDisplacement;
  limits.max_jump = kMaxDisplacement;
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
  return static_cast<std::uint8_t>(kStop + 1 + thread % kNeedleCount);
}

std::uint8_t command_code(const EncodedRecord& record) {
  switch (record.command) {
    case JUMP:
      return kJump;
    case TRIM:
      return kBobbinTrim;
    case STOP:
      return kStop;
    case COLOR_CHANGE:
      return needle_code(record.thread);
    case END:
      return kEnd;
    default:
      return kStitch;
  }
}

// dy is in the file's y-up sense. Every known file sets a sign bit for a zero magnitude too.
void write_record(ByteWriter& out, std::uint8_t code, int dx, int dy) {
  std::uint8_t control = kRecordBit | code;
  if (dx <= 0) control |= kNegativeX;
  if (dy <= 0) control |= kNegativeY;
  out.u8(control);
  out.u8(static_cast<std::uint8_t>(std::abs(dy)));
  out.u8(static_cast<std::uint8_t>(std::abs(dx)));
}

// Extents from the start point over every record, end point and record count; y up.
void write_header(ByteWriter& out, const std::vector<EncodedRecord>& records,
                  std::size_t body_records) {
  int left = 0, bottom = 0, right = 0, top = 0;
  for (const EncodedRecord& record : records) {
    left = std::min(left, record.x);
    right = std::max(right, record.x);
    bottom = std::min(bottom, -record.y);
    top = std::max(top, -record.y);
  }
  out.fill(kFiller, kFillerSize);
  out.u16le(s16_field(left));
  out.u16le(s16_field(bottom));
  out.u16le(s16_field(right));
  out.u16le(s16_field(top));
  out.fill(0, kUnknownFieldSize);
  out.u32le(static_cast<std::uint32_t>(body_records));
  out.u16le(s16_field(records.back().x));
  out.u16le(s16_field(-records.back().y));
  out.fill(0, kHeaderSize - out.size());
}

}  // namespace

std::vector<std::uint8_t> write_u01(const Pattern& pattern) {
  const std::vector<EncodedRecord> records = encode_stitches(pattern, u01_limits());
  const std::size_t body_records = records.size() + 1;  // the needle selection comes first
  ByteWriter out;
  out.reserve(kHeaderSize + body_records * kRecordSize);
  write_header(out, records, body_records);
  // U01 names needles, not "the next colour", so the first block selects its needle too.
  write_record(out, needle_code(0), 0, 0);
  for (const EncodedRecord& record : records)
    write_record(out, command_code(record), record.dx, -record.dy);
  return out.take();
}

}  // namespace embroidery
