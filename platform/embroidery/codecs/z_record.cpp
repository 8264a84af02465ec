#include "platform/embroidery/codecs/z_record.h"

#include <string>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/dst_header.h"
#include "platform/embroidery/codecs/record_bytes.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace {

constexpr std::size_t kZRecordSize = 3;
constexpr int kMinimumHeaderLabels = 2;  // as for DST: enough to tell the header from other data

constexpr std::uint8_t kZRecordBit = 0x80;  // set in every record
constexpr std::uint8_t kZNegativeX = 0x40;
constexpr std::uint8_t kZNegativeY = 0x20;  // in the file's y-up sense
constexpr std::uint8_t kZCodeMask = 0x1F;

constexpr std::uint8_t kZStitch = 0x00;
constexpr std::uint8_t kZJump = 0x01;
constexpr std::uint8_t kZStop = 0x02;
constexpr std::uint8_t kZFirstNeedle = 0x03;  // needle (code - 3) / 2 for odd codes up to 0x19
constexpr std::uint8_t kZLastNeedle = 0x19;
constexpr std::uint8_t kZEnd = 0x10;
constexpr std::uint8_t kEndOrNeedle7 = 0x11;
constexpr std::uint8_t kZTrim = 0x1B;

// What producers put after the end code: more 0x91 records, an EOF byte, zero padding.
constexpr std::uint8_t kEndOfFile = 0x1A;

enum class ZRecordKind {
  Stitch,
  Jump,
  Stop,
  Needle,
  Trim,
  End,
  // 0x91: the end code of several producers, and needle 7 of the odd series; which one it is
  // depends on what follows it.
  EndOrNeedle7,
  Unknown,
};

struct ZRecord {
  int dx = 0;  // in file units, model axes (y down)
  int dy = 0;
  ZRecordKind kind = ZRecordKind::Unknown;
};

ZRecordKind kind_of(std::uint8_t control) {
  if ((control & kZRecordBit) == 0) return ZRecordKind::Unknown;
  const std::uint8_t code = control & kZCodeMask;
  switch (code) {
    case kZStitch:
      return ZRecordKind::Stitch;
    case kZJump:
      return ZRecordKind::Jump;
    case kZStop:
      return ZRecordKind::Stop;
    case kZEnd:
      return ZRecordKind::End;
    case kEndOrNeedle7:
      return ZRecordKind::EndOrNeedle7;
    case kZTrim:
      return ZRecordKind::Trim;
    default:
      break;
  }
  if (code >= kZFirstNeedle && code <= kZLastNeedle && (code & 1) != 0) return ZRecordKind::Needle;
  return ZRecordKind::Unknown;
}

ZRecord decode_z_record(std::uint8_t first, std::uint8_t second, std::uint8_t control,
                        bool x_first) {
  const int x_magnitude = x_first ? first : second;
  const int y_magnitude = x_first ? second : first;
  ZRecord record;
  record.dx = (control & kZNegativeX) != 0 ? -x_magnitude : x_magnitude;
  // The file's y grows upward: its negative is the model's positive.
  record.dy = (control & kZNegativeY) != 0 ? y_magnitude : -y_magnitude;
  record.kind = kind_of(control);
  return record;
}

// Decodes the records into the pattern. A needle code names a thread: it changes colour only when
// something was sewn since the start or the last change, so a needle chosen before the first
// stitch, or twice in a row, opens no empty block (one producer writes some changes as two
// needle codes in a row where its DST and ZXY files of the design have one change).
class ZStreamReader {
 public:
  ZStreamReader(ByteCursor records, const ZFileLayout& layout, Pattern& pattern)
      : cursor_(records), layout_(layout), pattern_(pattern) {}

  void read() {
    while (cursor_.has(kZRecordSize)) {
      const std::size_t start = cursor_.position();
      const std::uint8_t first = cursor_.u8();
      const std::uint8_t second = cursor_.u8();
      const std::uint8_t control = cursor_.u8();
      const ZRecord record = decode_z_record(first, second, control, layout_.x_first);
      if (record.kind == ZRecordKind::Unknown) {
        if (start == 0) {
          throw DesignReadError("not a " + std::string(layout_.format) +
                                " file: the first record has the unknown control byte " +
                                hex_byte(control));
        }
        pattern_.damage = ReadDamage{ReadDamage::Kind::kUnknownRecord, cursor_.size() - start};
        return;
      }
      if (!apply(record)) return;
    }
    pattern_.damage = ReadDamage{ReadDamage::Kind::kNoEndRecord};
  }

 private:
  // False at the end code. An unknown code never comes here: guessing at it would misplace
  // every later stitch.
  bool apply(const ZRecord& record) {
    switch (record.kind) {
      case ZRecordKind::Stitch:
        move(record, STITCH);
        sewn_since_change_ = true;
        return true;
      case ZRecordKind::Jump:
        move(record, JUMP);
        return true;
      case ZRecordKind::Stop:
        add_here(STOP);
        move_if_displaced(record);
        return true;
      case ZRecordKind::Trim:
        add_here(TRIM);
        move_if_displaced(record);
        return true;
      case ZRecordKind::Needle:
        needle(record);
        return true;
      case ZRecordKind::EndOrNeedle7:
        if (only_trailer_follows()) return false;
        needle(record);
        return true;
      case ZRecordKind::End:
      case ZRecordKind::Unknown:
        return false;
    }
    return false;
  }

  void needle(const ZRecord& record) {
    if (sewn_since_change_) {
      add_here(NEEDLE_SET);
      sewn_since_change_ = false;
    }
    move_if_displaced(record);
  }

  // Command records carry no move in any file seen; one that does is applied as a jump.
  void move_if_displaced(const ZRecord& record) {
    if (record.dx != 0 || record.dy != 0) move(record, JUMP);
  }

  void move(const ZRecord& record, int command) {
    x_ += record.dx;
    y_ += record.dy;
    add_here(command);
  }

  void add_here(int command) { pattern_.add(x_ * layout_.unit, y_ * layout_.unit, command); }

  // 0x91 ends the design when only more 0x91 records, EOF bytes or zero padding follow it. A run
  // of 0x91 records that something else follows is a run of needle changes; its verdict is kept
  // so that the run is scanned once, not once per record.
  bool only_trailer_follows() {
    if (cursor_.position() < scanned_run_end_) return false;
    ByteCursor rest = cursor_;
    while (rest.has(kZRecordSize) &&
           (rest.peek(2) & (kZRecordBit | kZCodeMask)) == (kZRecordBit | kEndOrNeedle7)) {
      rest.skip(kZRecordSize);
    }
    scanned_run_end_ = rest.position();
    while (!rest.at_end()) {
      const std::uint8_t byte = rest.u8();
      if (byte != 0x00 && byte != kEndOfFile) return false;
    }
    return true;
  }

  ByteCursor cursor_;
  const ZFileLayout& layout_;
  Pattern& pattern_;
  // Sums of a few hundred million moves, as a file of the largest accepted size holds, would
  // overflow an int.
  std::int64_t x_ = 0;
  std::int64_t y_ = 0;
  bool sewn_since_change_ = false;
  std::size_t scanned_run_end_ = 0;
};

}  // namespace

Pattern read_z_file(std::span<const std::uint8_t> data, const ZFileLayout& layout) {
  const std::string format(layout.format);
  ByteCursor cursor(data);
  if (!cursor.has(layout.data_offset)) {
    throw DesignReadError(format + " file is shorter than its " +
                          std::to_string(layout.data_offset) + "-byte header");
  }
  Pattern pattern;
  if (layout.dst_header) {
    const DstHeader header = parse_dst_header(cursor.slice(0, layout.data_offset));
    if (header.known_labels < kMinimumHeaderLabels)
      throw DesignReadError("not a " + format + " file: no DST-style header fields");
    if (!header.name.empty()) pattern.metadata["name"] = header.name;
  }
  const ByteCursor records = cursor.slice(layout.data_offset, cursor.size());
  if (!records.has(kZRecordSize))
    throw DesignReadError(format + " file ends after its header, before any record");
  reserve_large(pattern.stitches, records.remaining() / kZRecordSize + 1);
  ZStreamReader(records, layout, pattern).read();
  pattern.end();
  return pattern;
}

}  // namespace embroidery
