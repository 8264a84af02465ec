#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/codecs/block_threads.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/vp3_codec.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/stitch_encoder.h"
#include "platform/embroidery/thread_text.h"

namespace embroidery {
namespace vp3 {
namespace {

// The text the vendor's own software puts in its files; readers accept any.
constexpr std::string_view kProducer = "Produced by     Software Ltd";
constexpr std::uint8_t kSummaryConstant = 0x0C;
constexpr std::uint16_t kDesignCount = 1;
constexpr std::array<std::uint8_t, 2> kDesignScale{0x64, 0x64};
constexpr std::int32_t kMatrixOne = 4096;  // 1.0 in the design's 2 x 2 fixed-point matrix
constexpr std::array<std::uint8_t, 6> kDesignTrailer{'x', 'x', 'P', 'P', 0x01, 0x00};
constexpr std::uint8_t kThreadColors = 1;
constexpr std::uint8_t kThreadType = 5;
constexpr std::uint8_t kThreadWeight = 0x28;  // 40, as in rayon 40
constexpr std::size_t kMaxStringBytes = std::numeric_limits<std::uint16_t>::max();
constexpr std::size_t kMaxColorBlocks = std::numeric_limits<std::uint16_t>::max();
// Header positions, extents and shifts are s32 micrometres. The encoder keeps every position
// within kMaxCoordinate of the origin, so even the widest span between two of them fits.
static_assert(2 * encoder_detail::kMaxCoordinate * kMicrometresPerUnit <=
                  std::numeric_limits<std::int32_t>::max(),
              "VP3 positions must fit their s32 fields");

void write_tag(ByteWriter& out, std::span<const std::uint8_t> tag) {
  out.append(tag);
}

void write_s32(ByteWriter& out, std::int64_t value) {
  out.u32be(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
}

// Producer and settings texts are UTF-16BE after their byte length; ours are ASCII.
void write_wide_string(ByteWriter& out, std::string_view text) {
  out.u16be(static_cast<std::uint16_t>(2 * text.size()));
  for (const char character : text) out.u16be(static_cast<std::uint8_t>(character));
}

void write_narrow_string(ByteWriter& out, std::string_view text) {
  const std::string_view kept = text.substr(0, kMaxStringBytes);
  out.u16be(static_cast<std::uint16_t>(kept.size()));
  out.text(kept);
}

// Opens a block: its tag and a length to patch once the block is complete.
std::size_t open_block(ByteWriter& out, std::span<const std::uint8_t> tag) {
  write_tag(out, tag);
  const std::size_t length_at = out.size();
  out.u32be(0);
  return length_at;
}

void close_block(ByteWriter& out, std::size_t length_at) {
  out.patch_u32be(length_at, static_cast<std::uint32_t>(out.size() - length_at - 4));
}

struct Box {
  std::int64_t min_x = 0;
  std::int64_t min_y = 0;
  std::int64_t max_x = 0;
  std::int64_t max_y = 0;
  std::int64_t centre_x() const { return (min_x + max_x) / 2; }
  std::int64_t centre_y() const { return (min_y + max_y) / 2; }
};

// The box of the sewn stitches: jumps are folded into moves that end on stitches, and the
// first block starts at the origin, so nothing else is a position the file holds.
Box stitch_box(const std::vector<EncodedRecord>& records) {
  Box box;
  bool first = true;
  for (const EncodedRecord& record : records) {
    if (record.command != STITCH) continue;
    if (first) {
      box = {record.x, record.y, record.x, record.y};
      first = false;
    }
    box.min_x = std::min<std::int64_t>(box.min_x, record.x);
    box.min_y = std::min<std::int64_t>(box.min_y, record.y);
    box.max_x = std::max<std::int64_t>(box.max_x, record.x);
    box.max_y = std::max<std::int64_t>(box.max_y, record.y);
  }
  return box;
}

std::size_t count_stitches(const std::vector<EncodedRecord>& records) {
  return static_cast<std::size_t>(
      std::count_if(records.begin(), records.end(),
                    [](const EncodedRecord& record) { return record.command == STITCH; }));
}

// Writes the stitch bytes of the colour blocks. Jumps are gathered and written as one long move
// straight to the next stitch, which lands on its end as a zero-length stitch: readers take a
// long move that no stitch lands on as ending in a penetration, so a move must never end
// elsewhere. A long sewn stitch (split by the encoder into jumps and a final stitch) becomes
// such a move too, so it keeps its single penetration.
class StitchRunWriter {
 public:
  explicit StitchRunWriter(ByteWriter& out) : out_(out) {}

  int x() const { return x_; }
  int y() const { return y_; }

  void write(const EncodedRecord& record) {
    switch (record.command) {
      case STITCH:
        stitch(record.x, record.y);
        break;
      case JUMP:
        move_pending_ = true;
        break;
      case TRIM:
        command(kTrim);
        break;
      case END:
        // Files end their last block with a trim; one already there is enough.
        if (!ends_with_trim_) command(kTrim);
        break;
      default:  // a change starts a new block, which the caller opens
        break;
    }
  }

 private:
  void stitch(int x, int y) {
    const bool moved = move_pending_ && (x != x_ || y != y_);
    if (moved || std::abs(x - x_) > kMaxShortMove || std::abs(y - y_) > kMaxShortMove) {
      long_move(x, y);
      short_stitch(0, 0);
    } else {
      short_stitch(x - x_, y - y_);
    }
    move_pending_ = false;
    x_ = x;
    y_ = y;
  }

  void short_stitch(int dx, int dy) {
    out_.u8(static_cast<std::uint8_t>(dx));
    out_.u8(static_cast<std::uint8_t>(dy));
    ends_with_trim_ = false;
  }

  // Split only beyond what one move holds; no real design travels that far. Every piece but the
  // last goes the full kMaxLongMove along the move's longer axis: a reader takes a long move at
  // that limit, directly followed by another, for one piece of a longer move and lets no needle
  // down where it ends.
  void long_move(int x, int y) {
    const std::int64_t dx = std::int64_t{x} - x_;
    const std::int64_t dy = std::int64_t{y} - y_;
    const std::int64_t longest = std::max(std::llabs(dx), std::llabs(dy));
    std::int64_t done_x = 0;
    std::int64_t done_y = 0;
    for (std::int64_t along = kMaxLongMove; along < longest; along += kMaxLongMove) {
      const std::int64_t to_x = rounded_share(dx, along, longest);
      const std::int64_t to_y = rounded_share(dy, along, longest);
      write_long_move(to_x - done_x, to_y - done_y);
      done_x = to_x;
      done_y = to_y;
    }
    write_long_move(dx - done_x, dy - done_y);
    ends_with_trim_ = false;
  }

  // value * part / whole, rounded half away from zero; exact where value is +-whole.
  static std::int64_t rounded_share(std::int64_t value, std::int64_t part, std::int64_t whole) {
    const std::int64_t scaled = value * part;
    const std::int64_t half = whole / 2;
    return scaled >= 0 ? (scaled + half) / whole : -((-scaled + half) / whole);
  }

  void write_long_move(std::int64_t dx, std::int64_t dy) {
    command(kLongMove);
    out_.u16be(static_cast<std::uint16_t>(dx));
    out_.u16be(static_cast<std::uint16_t>(dy));
    out_.u8(kEscape);
    out_.u8(kLongMoveClose);
  }

  void command(std::uint8_t code) {
    out_.u8(kEscape);
    out_.u8(code);
    ends_with_trim_ = code == kTrim;
  }

  ByteWriter& out_;
  int x_ = 0;
  int y_ = 0;
  bool move_pending_ = false;
  bool ends_with_trim_ = false;
};

class Vp3Writer {
 public:
  Vp3Writer(const Pattern& pattern, const std::vector<EncodedRecord>& records)
      : records_(records),
        threads_(pattern),
        box_(stitch_box(records)),
        blocks_(count_blocks(records)) {
    if (blocks_ > kMaxColorBlocks) throw DesignWriteError("VP3 holds at most 65535 colour blocks");
  }

  std::vector<std::uint8_t> write() {
    out_.reserve(256 + 2 * records_.size() + 128 * blocks_);
    out_.append(kMagic);
    write_wide_string(out_, kProducer);
    const std::size_t summary = open_block(out_, kSummaryTag);
    write_summary();
    const std::size_t design = open_block(out_, kDesignTag);
    write_design_header();
    std::size_t next_record = 0;
    for (std::size_t block = 0; block < blocks_; ++block) {
      write_color_block(block, next_record);
    }
    close_block(out_, design);
    close_block(out_, summary);
    return out_.take();
  }

 private:
  // Header positions are micrometres with y up.
  static std::int64_t micrometres(std::int64_t units) { return units * kMicrometresPerUnit; }

  void write_summary() {
    write_wide_string(out_, "");  // settings notes
    write_s32(out_, micrometres(box_.max_x));
    write_s32(out_, micrometres(-box_.min_y));
    write_s32(out_, micrometres(box_.min_x));
    write_s32(out_, micrometres(-box_.max_y));
    out_.u32be(static_cast<std::uint32_t>(count_stitches(records_)));
    out_.u16be(static_cast<std::uint16_t>(blocks_));
    out_.u8(kSummaryConstant);
    out_.u16be(kDesignCount);
  }

  // The design's centre is the middle of its box, so positions relative to it are centred (as
  // machines expect) while a reader adding the centre back gets the design where it was.
  void write_design_header() {
    write_s32(out_, micrometres(box_.centre_x()));
    write_s32(out_, micrometres(-box_.centre_y()));
    out_.fill(0, 3);
    write_s32(out_, micrometres(box_.min_x - box_.centre_x()));
    write_s32(out_, micrometres(box_.max_x - box_.centre_x()));
    write_s32(out_, micrometres(box_.centre_y() - box_.max_y));
    write_s32(out_, micrometres(box_.centre_y() - box_.min_y));
    write_s32(out_, micrometres(box_.max_x - box_.min_x));
    write_s32(out_, micrometres(box_.max_y - box_.min_y));
    write_wide_string(out_, "");  // settings notes
    out_.append(kDesignScale);
    for (const std::int32_t entry : {kMatrixOne, 0, 0, kMatrixOne}) write_s32(out_, entry);
    out_.append(kDesignTrailer);
    write_wide_string(out_, kProducer);
    out_.u16be(static_cast<std::uint16_t>(blocks_));
  }

  void write_thread(std::size_t block) {
    const std::uint32_t color = threads_.color(block);
    out_.u8(kThreadColors);
    out_.u8(0);  // no colour transition
    out_.u8(static_cast<std::uint8_t>(color >> 16));
    out_.u8(static_cast<std::uint8_t>(color >> 8));
    out_.u8(static_cast<std::uint8_t>(color));
    out_.u8(0);  // parts
    out_.u16be(0);
    out_.u8(kThreadType);
    out_.u8(kThreadWeight);
    const PatternThread* thread = threads_.thread(block);
    write_narrow_string(out_, thread ? printable_thread_text(thread->catalog_number) : "");
    write_narrow_string(out_, thread ? printable_thread_text(thread->description) : "");
    write_narrow_string(out_, thread ? printable_thread_text(thread->brand) : "");
  }

  void write_color_block(std::size_t block, std::size_t& next_record) {
    const std::size_t length_at = open_block(out_, kColorBlockTag);
    const int start_x = run_.x();
    const int start_y = run_.y();
    write_s32(out_, micrometres(start_x - box_.centre_x()));
    write_s32(out_, micrometres(box_.centre_y() - start_y));
    write_thread(block);
    const std::size_t shift_at = out_.size();
    out_.fill(0, 8);
    const std::size_t run_length_at = open_block(out_, kStitchRunTag);
    out_.append(kStitchRunLeadIn);
    while (next_record < records_.size() && records_[next_record].thread == block) {
      run_.write(records_[next_record++]);
    }
    close_block(out_, run_length_at);
    out_.patch_u32be(shift_at, static_cast<std::uint32_t>(micrometres(run_.x() - start_x)));
    out_.patch_u32be(shift_at + 4, static_cast<std::uint32_t>(micrometres(start_y - run_.y())));
    out_.u8(0);
    close_block(out_, length_at);
  }

  const std::vector<EncodedRecord>& records_;
  const BlockThreads threads_;
  const Box box_;
  const std::size_t blocks_;
  ByteWriter out_;
  StitchRunWriter run_{out_};
};

}  // namespace
}  // namespace vp3

std::vector<std::uint8_t> write_vp3(const Pattern& pattern) {
  EncoderLimits limits;
  limits.max_stitch = vp3::kMaxShortMove;
  limits.max_jump = 0;  // moves are gathered into long moves, which hold far more
  limits.trim = TrimStyle::Native;
  limits.stop = StopStyle::AsColorChange;  // a new block with the next thread
  return vp3::Vp3Writer(pattern, encode_stitches(pattern, limits)).write();
}

}  // namespace embroidery
