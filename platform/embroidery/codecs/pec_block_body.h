#pragma once
// The part of a PEC block that grows with the design, made in the one walk over its records: the
// stitch stream and the thumbnails. The PEC writer makes it alone; the PES writer makes it in the
// same walk that lays out its stitch object, so both are inline here.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/codecs/bulk_byte_writer.h"
#include "platform/embroidery/codecs/pec_block.h"
#include "platform/embroidery/codecs/pec_thumbnail.h"

namespace embroidery {
namespace pec_stream {

inline constexpr std::uint8_t kEndByte = 0xFF;
inline constexpr std::uint8_t kChangeBytes[] = {0xFE, 0xB0};
inline constexpr std::uint8_t kFirstChangeMark = 2;
inline constexpr std::uint8_t kLaterChangeMark = 1;
inline constexpr std::uint8_t kLongForm = 0x80;
inline constexpr std::uint8_t kTrimFlag = 0x20;
inline constexpr std::uint8_t kJumpFlag = 0x10;
// Writers keep one value inside the short range the oldest readers decode.
inline constexpr int kShortMin = -63;
inline constexpr int kShortMax = 62;
// The most bytes one record becomes: a change after a pending trim (a trim-flagged move of
// nothing, then the change) takes seven.
inline constexpr std::size_t kLongestRecordBytes = 8;

inline bool is_short(int value) {
  return static_cast<unsigned>(value - kShortMin) <= static_cast<unsigned>(kShortMax - kShortMin);
}

inline std::uint8_t short_form(int value) {
  return static_cast<std::uint8_t>(value & 0x7F);
}

inline void write_value_short_or_long(PackedBytes& out, int value) {
  if (is_short(value)) {
    out.u8(short_form(value));
    return;
  }
  const int bits = value & 0x0FFF;
  out.u8(static_cast<std::uint8_t>(kLongForm | bits >> 8));
  out.u8(static_cast<std::uint8_t>(bits & 0xFF));
}

inline void write_value_long(PackedBytes& out, int value, std::uint8_t flag) {
  const int bits = value & 0x0FFF;
  out.u8(static_cast<std::uint8_t>(kLongForm | flag | bits >> 8));
  out.u8(static_cast<std::uint8_t>(bits & 0xFF));
}

// Serialises the normalised records. The stream must begin with a jump (machines reject streams
// without one) and a trim is the trim flag on the next move. No stitch is added where a jump lands
// or before a colour change: the vendor's software adds none at landing points, real files change
// colour straight after a move, and the design reads back with exactly its own stitches.
class PecStreamWriter {
 public:
  explicit PecStreamWriter(ByteWriter& out) : out_(out) {}

  void add(std::span<const PecRecord> records) {
    out_.room(kLongestRecordBytes * records.size());
    for (const PecRecord& record : records) add(record);
  }

  void finish() {
    out_.room(kLongestRecordBytes);
    flush_trim();
    out_.u8(kEndByte);
    out_.finish();
  }

 private:
  // Needs room for the record's longest form.
  [[gnu::always_inline]] void add(const PecRecord& record) {
    const int dx = record.x - x_;
    const int dy = record.y - y_;
    x_ = record.x;
    y_ = record.y;
    if (record.command == STITCH) [[likely]] {
      stitch(dx, dy);
      return;
    }
    switch (record.command) {
      case JUMP:
        move(dx, dy, next_move_flag());
        break;
      case TRIM:
        trim_pending_ = true;
        break;
      case COLOR_CHANGE:
      case STOP:
        change();
        break;
      default:
        break;
    }
  }

  std::uint8_t next_move_flag() {
    const std::uint8_t flag = trim_pending_ ? kTrimFlag : kJumpFlag;
    trim_pending_ = false;
    return flag;
  }

  void stitch(int dx, int dy) {
    if (!started_ || trim_pending_) {
      // The first stitch is reached by the leading jump, a trimmed one by a trim-flagged move;
      // either way the needle goes down at the landing point.
      move(dx, dy, next_move_flag());
      write_stitch(0, 0);
    } else {
      write_stitch(dx, dy);
    }
  }

  void move(int dx, int dy, std::uint8_t flag) {
    write_move(dx, dy, flag);
    started_ = true;
  }

  void change() {
    flush_trim();
    for (const std::uint8_t byte : kChangeBytes) out_.u8(byte);
    out_.u8(changes_ % 2 == 0 ? kFirstChangeMark : kLaterChangeMark);
    ++changes_;
  }

  // A trim with no move after it still reaches the machine as a trim-flagged move of nothing,
  // as real files write it before a colour change.
  void flush_trim() {
    if (!trim_pending_) return;
    write_move(0, 0, kTrimFlag);
    trim_pending_ = false;
  }

  void write_move(int dx, int dy, std::uint8_t flag) {
    PackedBytes bytes;
    write_value_long(bytes, dx, flag);
    write_value_long(bytes, dy, flag);
    out_.put(bytes);
  }

  void write_stitch(int dx, int dy) {
    if (is_short(dx) && is_short(dy)) [[likely]] {
      // As nearly every stitch: a byte each, stored in one go.
      out_.put(std::uint32_t{short_form(dx)} | std::uint32_t{short_form(dy)} << 8, 2);
      return;
    }
    PackedBytes bytes;
    write_value_short_or_long(bytes, dx);
    write_value_short_or_long(bytes, dy);
    out_.put(bytes);
  }

  BulkByteWriter out_;
  int x_ = 0;  // where the previous record left the needle
  int y_ = 0;
  bool started_ = false;
  bool trim_pending_ = false;
  std::size_t changes_ = 0;
};

}  // namespace pec_stream

class PecBlockBody {
 public:
  // `expected_records` sizes the stream once: one record per stitch unless moves are split.
  PecBlockBody(const PecDesign& design, std::size_t expected_records)
      : stream_(reserved(stream_bytes_, expected_records)),
        thumbnails_(design.color_indices.size(), design.facts.extent) {}
  PecBlockBody(const PecBlockBody&) = delete;
  PecBlockBody& operator=(const PecBlockBody&) = delete;

  // A batch of the walk's records, in order.
  void add(std::span<const PecRecord> records) {
    stream_.add(records);
    thumbnails_.add(records);
  }
  // After the last record: ends the stream.
  void finish() { stream_.finish(); }

  const std::vector<std::uint8_t>& stream() { return stream_bytes_.bytes(); }
  const std::vector<PecThumbnail>& thumbnails() const { return thumbnails_.images(); }

 private:
  // Four bytes cover a record's longest stitch.
  static ByteWriter& reserved(ByteWriter& bytes, std::size_t records) {
    bytes.reserve(records * 4 + pec_stream::kLongestRecordBytes);
    return bytes;
  }

  ByteWriter stream_bytes_;
  pec_stream::PecStreamWriter stream_;
  PecThumbnailDrawer thumbnails_;
};

// Writes the block (header, stitch section, thumbnails) at the writer's current end; `body` holds
// the walk's stream and thumbnails for a design that sews.
void write_pec_block(ByteWriter& out, const PecDesign& design, PecBlockBody& body);
// The block of a design without stitches.
void write_empty_pec_block(ByteWriter& out, const PecDesign& design);

}  // namespace embroidery
