// Singer / Compucon XXX reader. Every header field is unreliable in real files (counts, sizes and
// even the end-marker offset can be 0), so the reader trusts only the stitch records, walked
// from the start of the body to the end marker, and the colour table that follows the marker.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/relative_pen.h"
#include "platform/embroidery/codecs/xxx_layout.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace {

constexpr std::size_t kBytesPerShortRecord = 2;
constexpr std::size_t kCommandRecordSize = 4;  // 7F, the code and two bytes

// One writer leaves out the end-offset word at 0xFC and starts its records there. Its first
// record is a jump or trim, and read as an offset those bytes point nowhere near an end marker.
std::size_t records_start(std::span<const std::uint8_t> data) {
  ByteCursor cursor(data);
  cursor.seek(xxx::kEndOffsetField);
  const bool looks_like_record =
      cursor.peek(0) == xxx::kCommand && (cursor.peek(1) == xxx::kJump || cursor.peek(1) == xxx::kTrim);
  if (!looks_like_record) return xxx::kHeaderSize;
  ByteCursor target(data);
  target.seek(cursor.u32le());
  const bool points_at_marker =
      target.ok() && target.peek(0) == xxx::kCommand && target.peek(1) == xxx::kEndMarker;
  return points_at_marker ? xxx::kHeaderSize : xxx::kEndOffsetField;
}

class XxxReader {
 public:
  explicit XxxReader(std::span<const std::uint8_t> data) : data_(data), cursor_(data) {}

  Pattern read() {
    if (data_.size() < xxx::kEndOffsetField + kBytesPerShortRecord) {
      throw DesignReadError("not an XXX file: shorter than its header");
    }
    cursor_.seek(records_start(data_));
    reserve_large(pattern_.stitches, cursor_.remaining() / kBytesPerShortRecord + 1);
    while (read_record()) ++records_;
    if (records_ == 0 && !table_follows_) {
      throw DesignReadError("XXX file has no stitch records");
    }
    if (table_follows_) {
      read_color_table();
    } else if (!ended_) {
      pattern_.damage =
          unknown_at_ ? ReadDamage{ReadDamage::Kind::kUnknownRecord, data_.size() - *unknown_at_}
                      : ReadDamage{ReadDamage::Kind::kNoEndRecord};
    }
    pattern_.end();
    return std::move(pattern_);
  }

 private:
  // False at the end marker, an END command, an unknown command or a truncated record.
  bool read_record() {
    if (!cursor_.has(kBytesPerShortRecord)) return false;
    const std::uint8_t first = cursor_.u8();
    switch (first) {
      case xxx::kLongStitch:
      case xxx::kLongJump: {
        if (!cursor_.has(4)) return false;
        const int dx = cursor_.s16le();
        const int dy = cursor_.s16le();
        pen_.move(dx, dy, first == xxx::kLongStitch ? STITCH : JUMP);
        return true;
      }
      case xxx::kCommand:
        return read_command();
      default: {
        const int dx = static_cast<std::int8_t>(first);
        const int dy = cursor_.s8();
        pen_.move(dx, dy, STITCH);
        return true;
      }
    }
  }

  bool read_command() {
    const std::uint8_t code = cursor_.u8();
    if (code == xxx::kEndMarker) {
      ended_ = true;
      enter_color_table();
      return false;
    }
    if (!cursor_.has(2)) return false;
    const int dx = cursor_.s8();
    const int dy = cursor_.s8();
    if (code == xxx::kJump) {
      pen_.move(dx, dy, JUMP);
    } else if (code == xxx::kTrim) {
      pen_.mark_then_jump(TRIM, dx, dy);
    } else if (code >= xxx::kNextSlot && code <= xxx::kLastSlotSelect) {
      change_to_slot(code == xxx::kNextSlot ? current_slot_ + 1 : code - xxx::kNextSlot);
      if (dx != 0 || dy != 0) pen_.move(dx, dy, JUMP);
    } else if (code == xxx::kEnd) {
      ended_ = true;
      // The end marker and the colour table normally follow an END command directly.
      if (cursor_.peek(0) == xxx::kCommand && cursor_.peek(1) == xxx::kEndMarker) {
        cursor_.skip(2);
        enter_color_table();
      }
      return false;
    } else {
      unknown_at_ = cursor_.position() - kCommandRecordSize;  // stop rather than guess
      return false;
    }
    return true;
  }

  // The cursor stands after `7F 7F`; two more marker bytes precede the table.
  void enter_color_table() {
    if (!cursor_.has(2)) return;
    cursor_.skip(2);
    table_follows_ = true;
  }

  void change_to_slot(int slot) {
    current_slot_ = slot;
    // A change as the very first record opens no block: it only picks the first block's slot.
    if (pattern_.stitches.empty()) {
      block_slots_.front() = slot;
      return;
    }
    pen_.mark(COLOR_CHANGE);
    block_slots_.push_back(slot);
  }

  void read_color_table() {
    if (!cursor_.has(xxx::kTablePrefix + 4 * xxx::kSlotCount)) return;
    cursor_.skip(xxx::kTablePrefix);
    std::array<std::uint32_t, xxx::kSlotCount> slots{};
    for (std::uint32_t& color : slots) color = cursor_.u32be() & 0xFFFFFF;
    // A block past the last slot wraps around the table rather than inventing a colour.
    auto slot_color = [&slots](int slot) {
      return slots[static_cast<std::size_t>(slot - 1) % xxx::kSlotCount];
    };
    // A slot holding zero is black: the table has no mark for an unset colour.
    pattern_.threadlist.reserve(block_slots_.size());
    for (const int slot : block_slots_) {
      PatternThread thread;
      thread.color = slot_color(slot);
      pattern_.threadlist.push_back(thread);
    }
  }

  std::span<const std::uint8_t> data_;
  ByteCursor cursor_;
  Pattern pattern_;
  RelativePen pen_{pattern_, YAxis::up};  // the file's y grows upward
  std::size_t records_ = 0;
  std::optional<std::size_t> unknown_at_;  // where an unknown command stopped the reading
  bool ended_ = false;                     // an END command or the end marker came
  int current_slot_ = 1;
  std::vector<int> block_slots_{1};
  bool table_follows_ = false;
};

}  // namespace

Pattern read_xxx(std::span<const std::uint8_t> data) {
  return XxxReader(data).read();
}

}  // namespace embroidery
