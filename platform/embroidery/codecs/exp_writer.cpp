#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/codecs/bulk_byte_writer.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/exp_stream.h"
#include "platform/embroidery/stitch_encoder.h"

namespace embroidery {
namespace {

// -128 (0x80) is the escape byte, so a record holds -127...+127.
constexpr int kExpMaxDisplacement = 127;
// Every real file writes these two bytes after `80 80`; they are not a displacement.
constexpr std::uint8_t kTrimArgument = 0x07;
constexpr std::size_t kStitchRecord = 2;
constexpr std::size_t kLongestRecord = 4;  // a command

EncoderLimits exp_limits() {
  EncoderLimits limits;
  limits.max_stitch = kExpMaxDisplacement;
  limits.max_jump = kExpMaxDisplacement;
  limits.trim = TrimStyle::Native;
  limits.stop = StopStyle::AsColorChange;  // one code serves both
  return limits;
}

std::uint8_t signed_byte(int value) {
  return static_cast<std::uint8_t>(static_cast<std::int8_t>(value));
}

void write_command(BulkByteWriter& out, std::uint8_t code, std::uint8_t first,
                   std::uint8_t second) {
  PackedBytes command;
  command.u8(kExpEscape);
  command.u8(code);
  command.u8(first);
  command.u8(second);
  out.put(command);
}

}  // namespace

// No header, no end record: an empty design is an empty file. The records stream straight into
// the file.
std::vector<std::uint8_t> write_exp(const Pattern& pattern) {
  ByteWriter out;
  out.reserve(reservation_for(pattern, kLongestRecord), reservation_for(pattern, kStitchRecord));
  BulkByteWriter records(out);
  encode_stitches(pattern, exp_limits(), [&records](const EncodedRecord& record) {
    records.room(kLongestRecord);
    const std::uint8_t dx = signed_byte(record.dx);
    const std::uint8_t dy = signed_byte(-record.dy);  // the file's y grows upward
    switch (record.command) {
      case STITCH:
        records.u16le(static_cast<std::uint16_t>(dx | dy << 8));
        break;
      case JUMP:
        write_command(records, kExpJump, dx, dy);
        break;
      case TRIM:
        write_command(records, kExpTrim, kTrimArgument, 0);
        break;
      case COLOR_CHANGE:
        write_command(records, kExpColorChange, 0, 0);
        break;
      default:  // END: the file simply ends
        break;
    }
  });
  records.finish();
  return out.take();
}

}  // namespace embroidery
