// Singer / Compucon XXX writer. Stitches and moves within ±124 per axis use the two-byte forms. A
// longer stitch is laid as short jumps and one final short stitch: other software reads the `7D`
// long-stitch form as a move, so a design written with it would lose those stitches there (the
// reader still accepts it). Longer jumps use the `7E` long form, which readers agree on. A stop
// has no code of its own: it is written as a change to a slot holding the same colour again.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/codecs/bulk_byte_writer.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/xxx_layout.h"
#include "platform/embroidery/stitch_encoder.h"

namespace embroidery {
namespace {

// Colour written for a block whose thread has no colour: the value real files use for a slot
// nothing fills. The table has no mark for "no colour", so such a block reads back as black.
constexpr std::uint32_t kUnknownColor = 0x000000;

// The encoder drops changes that come before anything is sewn, while the model still counts
// them as blocks (all but a change in the very first record). This is the model block that
// the first encoded block sews.
std::size_t first_sewn_block(const Pattern& pattern) {
  std::size_t block = 0;
  for (std::size_t index = 0; index < pattern.stitches.size(); ++index) {
    const int command = pattern.stitches[index].command;
    if (is_change_command(command)) {
      if (index > 0) ++block;
    } else if (command != JUMP && command != TRIM && command != END) {
      return block;
    } else if (command == END) {
      break;
    }
  }
  return 0;
}

std::vector<std::uint32_t> block_colors(const Pattern& pattern, std::size_t blocks) {
  const std::size_t first = first_sewn_block(pattern);
  std::vector<std::uint32_t> colors(blocks, kUnknownColor);
  for (std::size_t block = 0; block < blocks; ++block) {
    const std::size_t thread = first + block;
    if (thread < pattern.threadlist.size() && pattern.threadlist[thread].color) {
      colors[block] = *pattern.threadlist[thread].color & 0xFFFFFF;
    }
  }
  return colors;
}

// The colour table and, for every change, the second byte of its `7F` command.
struct SlotPlan {
  std::array<std::uint32_t, xxx::kSlotCount> table{};
  std::vector<std::uint8_t> change_codes;
};

// Up to 21 blocks: one slot per block in order, every change a plain "next slot".
SlotPlan plan_one_slot_per_block(const std::vector<std::uint32_t>& colors) {
  SlotPlan plan;
  std::copy(colors.begin(), colors.end(), plan.table.begin());
  plan.change_codes.assign(colors.size() - 1, xxx::kNextSlot);
  return plan;
}

// More blocks than slots: each distinct colour gets a slot in order of first use, and changes
// select slots by number. Only slots 1..15 can be selected directly; 16..21 are reached one
// step at a time, and a colour that fits nowhere takes the nearest colour that can be reached.
class SlotAllocator {
 public:
  SlotPlan plan(const std::vector<std::uint32_t>& colors) {
    int current = slot_for(colors.front());
    for (std::size_t block = 1; block < colors.size(); ++block) {
      int target = slot_for(colors[block]);
      if (target != current + 1 && target > xxx::kHighestSelectableSlot) {
        target = nearest_reachable(colors[block], current);
      }
      plan_.change_codes.push_back(
          target == current + 1 ? xxx::kNextSlot : static_cast<std::uint8_t>(xxx::kNextSlot + target));
      current = target;
    }
    return std::move(plan_);
  }

 private:
  int slot_for(std::uint32_t color) {
    for (std::size_t slot = 0; slot < used_; ++slot) {
      if (plan_.table[slot] == color) return static_cast<int>(slot) + 1;
    }
    if (used_ < xxx::kSlotCount) {
      plan_.table[used_++] = color;
      return static_cast<int>(used_);
    }
    return nearest(color, 1, static_cast<int>(used_));
  }

  int nearest_reachable(std::uint32_t color, int current) {
    const int best_direct = nearest(color, 1, xxx::kHighestSelectableSlot);
    const int next = current + 1;
    if (next > static_cast<int>(used_)) return best_direct;
    return distance(color, next) < distance(color, best_direct) ? next : best_direct;
  }

  int nearest(std::uint32_t color, int first, int last) const {
    int best = first;
    for (int slot = first; slot <= last; ++slot) {
      if (distance(color, slot) < distance(color, best)) best = slot;
    }
    return best;
  }

  long distance(std::uint32_t color, int slot) const {
    return color_distance(color, plan_.table[static_cast<std::size_t>(slot - 1)]);
  }

  SlotPlan plan_;
  std::size_t used_ = 0;
};

SlotPlan plan_slots(const std::vector<std::uint32_t>& colors) {
  if (colors.size() <= xxx::kSlotCount) return plan_one_slot_per_block(colors);
  return SlotAllocator().plan(colors);
}

std::int16_t clamp_s16(long value) {
  return static_cast<std::int16_t>(std::clamp<long>(value, std::numeric_limits<std::int16_t>::min(),
                                                    std::numeric_limits<std::int16_t>::max()));
}

std::uint16_t clamp_u16(long value) {
  return static_cast<std::uint16_t>(
      std::clamp<long>(value, 0, std::numeric_limits<std::uint16_t>::max()));
}

bool fits_short(const EncodedRecord& record) {
  return std::abs(record.dx) <= xxx::kShortMoveLimit && std::abs(record.dy) <= xxx::kShortMoveLimit;
}

// The records stream straight into the file. What depends on all of them is filled in once they
// are written: the header, and the slot each colour change selects (its 7F command is written as
// it comes, and its code once the colours of every block are known).
class XxxWriter {
 public:
  explicit XxxWriter(const Pattern& pattern) : pattern_(pattern) {}

  std::vector<std::uint8_t> write() {
    out_.reserve(xxx::kHeaderSize + reservation_for(pattern_, kLongestRecord) + kTableBytes,
                 xxx::kHeaderSize + reservation_for(pattern_, kStitchRecord) + kTableBytes);
    out_.fill(0, xxx::kHeaderSize);
    std::size_t written = 0;
    BulkByteWriter records(out_);
    encode_stitches(pattern_,
                    {.max_stitch = xxx::kShortMoveLimit,
                     .max_jump = xxx::kLongMoveLimit,
                     .trim = TrimStyle::Native,
                     .stop = StopStyle::AsColorChange},
                    [&](const EncodedRecord& record) {
                      tally_.add(record);
                      if (record.command == END) return;
                      records.room(kLongestRecord);
                      write_record(records, record);
                      ++written;
                    });
    records.finish();
    const SlotPlan plan = plan_slots(block_colors(pattern_, tally_.blocks()));
    for (std::size_t change = 0; change < change_codes_at_.size(); ++change) {
      out_.patch_u8(change_codes_at_[change], plan.change_codes.at(change));
    }
    const std::size_t marker = out_.size();
    out_.u8(xxx::kCommand);
    out_.u8(xxx::kEndMarker);
    out_.u8(xxx::kEndMarkerTail[0]);
    out_.u8(xxx::kEndMarkerTail[1]);
    write_color_table(plan);
    write_header(written, marker);
    return out_.take();
  }

 private:
  static constexpr std::size_t kStitchRecord = 2;
  // A 7F command, or a long jump of five bytes.
  static constexpr std::size_t kLongestRecord = 5;
  // After the marker: 00 00, the slots, 00 FF FF FF and 00 01.
  static constexpr std::size_t kTableBytes = 4 + xxx::kTablePrefix + 4 * xxx::kSlotCount + 4 + 2;

  // The box of every record, the last one, and the number of colour blocks.
  class Tally {
   public:
    void add(const EncodedRecord& record) {
      min_x_ = first_ ? record.x : std::min<long>(min_x_, record.x);
      min_y_ = first_ ? record.y : std::min<long>(min_y_, record.y);
      max_x_ = first_ ? record.x : std::max<long>(max_x_, record.x);
      max_y_ = first_ ? record.y : std::max<long>(max_y_, record.y);
      first_ = false;
      last_ = record;
    }
    long min_x() const { return min_x_; }
    long min_y() const { return min_y_; }
    long max_x() const { return max_x_; }
    long max_y() const { return max_y_; }
    const EncodedRecord& last() const { return last_; }
    std::size_t blocks() const { return last_.thread + std::size_t{1}; }

   private:
    long min_x_ = 0, min_y_ = 0, max_x_ = 0, max_y_ = 0;
    bool first_ = true;
    EncodedRecord last_;
  };

  // The file's y grows upward. `out` has room for the longest record.
  void write_record(BulkByteWriter& out, const EncodedRecord& record) {
    switch (record.command) {
      case STITCH:  // the encoder keeps every stitch within the short form
        write_short(out, record);
        break;
      case JUMP:
        write_jump(out, record);
        break;
      case TRIM:
        write_command(out, xxx::kTrim);
        break;
      default:  // COLOR_CHANGE; stops arrive as changes
        change_codes_at_.push_back(out.size() + 1);
        write_command(out, xxx::kNextSlot);
        break;
    }
  }

  static void write_short(BulkByteWriter& out, const EncodedRecord& record) {
    PackedBytes bytes;
    bytes.u8(static_cast<std::uint8_t>(record.dx));
    bytes.u8(static_cast<std::uint8_t>(-record.dy));
    out.put(bytes);
  }

  static void write_jump(BulkByteWriter& out, const EncodedRecord& record) {
    if (fits_short(record)) {
      PackedBytes bytes;
      bytes.u8(xxx::kCommand);
      bytes.u8(xxx::kJump);
      bytes.u8(static_cast<std::uint8_t>(record.dx));
      bytes.u8(static_cast<std::uint8_t>(-record.dy));
      out.put(bytes);
      return;
    }
    out.u8(xxx::kLongJump);
    PackedBytes bytes;
    bytes.u16le(static_cast<std::uint16_t>(record.dx));
    bytes.u16le(static_cast<std::uint16_t>(-record.dy));
    out.put(bytes);
  }

  static void write_command(BulkByteWriter& out, std::uint8_t code) {
    PackedBytes bytes;
    bytes.u8(xxx::kCommand);
    bytes.u8(code);
    bytes.u16le(0);
    out.put(bytes);
  }

  void write_color_table(const SlotPlan& plan) {
    out_.fill(0, xxx::kTablePrefix);
    for (const std::uint32_t color : plan.table) out_.u32be(color);
    out_.u32be(xxx::kTableTrailerColor);
    out_.u16be(xxx::kTableEnd);
  }

  // Readers ignore these fields; they are written as the most careful producers write them.
  void write_header(std::size_t written, std::size_t marker) {
    const EncodedRecord& last = tally_.last();
    out_.patch_u32le(xxx::kRecordCountOffset, static_cast<std::uint32_t>(written));
    out_.patch_u32le(xxx::kColorCountOffset, static_cast<std::uint32_t>(tally_.blocks()));
    out_.patch_u16le(xxx::kWidthOffset, clamp_u16(tally_.max_x() - tally_.min_x()));
    out_.patch_u16le(xxx::kHeightOffset, clamp_u16(tally_.max_y() - tally_.min_y()));
    out_.patch_u16le(xxx::kFinalXOffset, static_cast<std::uint16_t>(clamp_s16(last.x)));
    out_.patch_u16le(xxx::kFinalYOffset, static_cast<std::uint16_t>(clamp_s16(-long{last.y})));
    out_.patch_u16le(xxx::kLeftDistanceOffset, static_cast<std::uint16_t>(clamp_s16(-tally_.min_x())));
    // The bottom edge in the file's y-up sense is the model's largest y.
    out_.patch_u16le(xxx::kBottomDistanceOffset, static_cast<std::uint16_t>(clamp_s16(tally_.max_y())));
    out_.patch_u32le(xxx::kEndOffsetField, static_cast<std::uint32_t>(marker));
  }

  const Pattern& pattern_;
  Tally tally_;
  ByteWriter out_;
  std::vector<std::size_t> change_codes_at_;  // where each colour change's slot code goes
};

}  // namespace

std::vector<std::uint8_t> write_xxx(const Pattern& pattern) {
  return XxxWriter(pattern).write();
}

}  // namespace embroidery
