#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/codecs/block_threads.h"
#include "platform/embroidery/codecs/bulk_byte_writer.h"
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

// The box of the sewn stitches and their number, gathered while the records stream past: jumps
// are folded into moves that end on stitches, and the first block starts at the origin, so
// nothing else is a position the file holds.
class StitchTally {
 public:
  void add(const EncodedRecord& record) {
    if (record.command != STITCH) return;
    ++stitches_;
    box_.min_x = std::min<std::int64_t>(box_.min_x, record.x);
    box_.min_y = std::min<std::int64_t>(box_.min_y, record.y);
    box_.max_x = std::max<std::int64_t>(box_.max_x, record.x);
    box_.max_y = std::max<std::int64_t>(box_.max_y, record.y);
  }
  // All zero for a design without stitches.
  Box box() const { return stitches_ == 0 ? Box{} : box_; }
  std::size_t stitches() const { return stitches_; }

 private:
  // Starts empty, so that every stitch is taken the same way.
  Box box_{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
           std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min()};
  std::size_t stitches_ = 0;
};

// Writes the stitch bytes of the colour blocks. Jumps are gathered and written as one long move
// straight to the next stitch, which lands on its end as a zero-length stitch: readers take a
// long move that no stitch lands on as ending in a penetration, so a move must never end
// elsewhere. A long sewn stitch (split by the encoder into jumps and a final stitch) becomes
// such a move too, so it keeps its single penetration.
//
// Within a run the bytes go through a bulk writer, one room check per piece written; between
// `begin` and `end` nothing else may write to the file.
class StitchRunWriter {
 public:
  explicit StitchRunWriter(ByteWriter& file) : file_(file) {}

  int x() const { return x_; }
  int y() const { return y_; }

  void begin() { out_.emplace(file_); }
  void end() {
    out_->finish();
    out_.reset();
  }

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
    if (moved || !short_move_.holds(x - x_, y - y_)) {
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
    out_->room(PackedBytes::kCapacity);
    out_->put(static_cast<std::uint32_t>(dx & 0xFF) | static_cast<std::uint32_t>(dy & 0xFF) << 8,
              2);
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

  // The lead-in and x, then y and the close: two stores of four bytes.
  void write_long_move(std::int64_t dx, std::int64_t dy) {
    PackedBytes lead_in_and_x;
    lead_in_and_x.u8(kEscape);
    lead_in_and_x.u8(kLongMove);
    lead_in_and_x.u8(static_cast<std::uint8_t>(dx >> 8));
    lead_in_and_x.u8(static_cast<std::uint8_t>(dx));
    PackedBytes y_and_close;
    y_and_close.u8(static_cast<std::uint8_t>(dy >> 8));
    y_and_close.u8(static_cast<std::uint8_t>(dy));
    y_and_close.u8(kEscape);
    y_and_close.u8(kLongMoveClose);
    out_->room(2 * PackedBytes::kCapacity);
    out_->put(lead_in_and_x);
    out_->put(y_and_close);
    ends_with_trim_ = false;
  }

  void command(std::uint8_t code) {
    PackedBytes bytes;
    bytes.u8(kEscape);
    bytes.u8(code);
    out_->room(PackedBytes::kCapacity);
    out_->put(bytes);
    ends_with_trim_ = code == kTrim;
  }

  ByteWriter& file_;
  std::optional<BulkByteWriter> out_;
  encoder_detail::MoveBound short_move_{kMaxShortMove};
  int x_ = 0;
  int y_ = 0;
  bool move_pending_ = false;
  bool ends_with_trim_ = false;
};

// The records stream straight into the colour blocks. What depends on all of them (the box of
// the stitches and its centre, which every block's start is written against, the stitch count
// and the number of blocks) is written as zeros first and filled in once they are all written.
class Vp3Writer {
 public:
  Vp3Writer(const Pattern& pattern, const EncoderLimits& limits)
      : pattern_(pattern), limits_(limits), threads_(pattern) {}

  std::vector<std::uint8_t> write() {
    out_.reserve(kHeaderBytes + reservation_for(pattern_, kLongestRecord),
                 kHeaderBytes + reservation_for(pattern_, kStitchRecord));
    out_.append(kMagic);
    write_wide_string(out_, kProducer);
    const std::size_t summary = open_block(out_, kSummaryTag);
    const std::size_t summary_fields = write_summary();
    const std::size_t design = open_block(out_, kDesignTag);
    const DesignFields design_fields = write_design_header();
    open_color_block(0);
    encode_stitches(pattern_, limits_, [this](const EncodedRecord& record) {
      tally_.add(record);
      if (record.thread != block_) {
        close_color_block();
        open_color_block(record.thread);
      }
      run_.write(record);
    });
    close_color_block();
    close_block(out_, design);
    close_block(out_, summary);
    fill_summary(summary_fields);
    fill_design_header(design_fields);
    fill_block_starts();
    return out_.take();
  }

 private:
  static constexpr std::size_t kHeaderBytes = 256;
  static constexpr std::size_t kStitchRecord = 2;
  // A long move with its lead-in and close; a trim before it.
  static constexpr std::size_t kLongestRecord = 10;

  // Header positions are micrometres with y up.
  static std::int64_t micrometres(std::int64_t units) { return units * kMicrometresPerUnit; }

  void patch_s32(std::size_t at, std::int64_t value) {
    out_.patch_u32be(at, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
  }

  // Returns where the fields to fill in start.
  std::size_t write_summary() {
    write_wide_string(out_, "");  // settings notes
    const std::size_t fields = out_.size();
    out_.fill(0, 4 * 4 + 4 + 2);  // the box, the stitch count and the number of blocks
    out_.u8(kSummaryConstant);
    out_.u16be(kDesignCount);
    return fields;
  }

  void fill_summary(std::size_t at) {
    const Box& box = tally_.box();
    patch_s32(at, micrometres(box.max_x));
    patch_s32(at + 4, micrometres(-box.min_y));
    patch_s32(at + 8, micrometres(box.min_x));
    patch_s32(at + 12, micrometres(-box.max_y));
    out_.patch_u32be(at + 16, static_cast<std::uint32_t>(tally_.stitches()));
    out_.patch_u16be(at + 20, static_cast<std::uint16_t>(blocks()));
  }

  struct DesignFields {
    std::size_t box_at = 0;
    std::size_t blocks_at = 0;
  };

  DesignFields write_design_header() {
    DesignFields fields;
    fields.box_at = out_.size();
    out_.fill(0, 2 * 4 + 3 + 6 * 4);  // the centre, 3 bytes of zeros, the extents and the size
    write_wide_string(out_, "");      // settings notes
    out_.append(kDesignScale);
    for (const std::int32_t entry : {kMatrixOne, 0, 0, kMatrixOne}) write_s32(out_, entry);
    out_.append(kDesignTrailer);
    write_wide_string(out_, kProducer);
    fields.blocks_at = out_.size();
    out_.u16be(0);
    return fields;
  }

  // The design's centre is the middle of its box, so positions relative to it are centred (as
  // machines expect) while a reader adding the centre back gets the design where it was.
  void fill_design_header(const DesignFields& fields) {
    const Box& box = tally_.box();
    const std::size_t at = fields.box_at;
    patch_s32(at, micrometres(box.centre_x()));
    patch_s32(at + 4, micrometres(-box.centre_y()));
    const std::size_t extents = at + 2 * 4 + 3;
    patch_s32(extents, micrometres(box.min_x - box.centre_x()));
    patch_s32(extents + 4, micrometres(box.max_x - box.centre_x()));
    patch_s32(extents + 8, micrometres(box.centre_y() - box.max_y));
    patch_s32(extents + 12, micrometres(box.centre_y() - box.min_y));
    patch_s32(extents + 16, micrometres(box.max_x - box.min_x));
    patch_s32(extents + 20, micrometres(box.max_y - box.min_y));
    out_.patch_u16be(fields.blocks_at, static_cast<std::uint16_t>(blocks()));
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

  // Where a colour block starts, written against the centre once the box is known.
  struct BlockStart {
    std::size_t at = 0;
    int x = 0;
    int y = 0;
  };

  void open_color_block(std::size_t block) {
    if (block >= kMaxColorBlocks) throw DesignWriteError("VP3 holds at most 65535 colour blocks");
    block_ = block;
    block_length_at_ = open_block(out_, kColorBlockTag);
    starts_.push_back({out_.size(), run_.x(), run_.y()});
    out_.fill(0, 2 * 4);
    write_thread(block);
    shift_at_ = out_.size();
    out_.fill(0, 8);
    run_length_at_ = open_block(out_, kStitchRunTag);
    out_.append(kStitchRunLeadIn);
    run_.begin();
  }

  void close_color_block() {
    run_.end();
    close_block(out_, run_length_at_);
    const BlockStart& start = starts_.back();
    out_.patch_u32be(shift_at_, static_cast<std::uint32_t>(micrometres(run_.x() - start.x)));
    out_.patch_u32be(shift_at_ + 4, static_cast<std::uint32_t>(micrometres(start.y - run_.y())));
    out_.u8(0);
    close_block(out_, block_length_at_);
  }

  void fill_block_starts() {
    const Box& box = tally_.box();
    for (const BlockStart& start : starts_) {
      patch_s32(start.at, micrometres(start.x - box.centre_x()));
      patch_s32(start.at + 4, micrometres(box.centre_y() - start.y));
    }
  }

  std::size_t blocks() const { return block_ + 1; }

  const Pattern& pattern_;
  const EncoderLimits& limits_;
  const BlockThreads threads_;
  ByteWriter out_;
  StitchRunWriter run_{out_};
  StitchTally tally_;
  std::size_t block_ = 0;
  std::size_t block_length_at_ = 0;
  std::size_t shift_at_ = 0;
  std::size_t run_length_at_ = 0;
  std::vector<BlockStart> starts_;
};

}  // namespace
}  // namespace vp3

std::vector<std::uint8_t> write_vp3(const Pattern& pattern) {
  EncoderLimits limits;
  limits.max_stitch = vp3::kMaxShortMove;
  limits.max_jump = 0;  // moves are gathered into long moves, which hold far more
  limits.trim = TrimStyle::Native;
  limits.stop = StopStyle::AsColorChange;  // a new block with the next thread
  return vp3::Vp3Writer(pattern, limits).write();
}

}  // namespace embroidery
