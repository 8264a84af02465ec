#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "platform/embroidery/codecs/bulk_byte_writer.h"
#include "platform/embroidery/codecs/pec_block.h"
#include "platform/embroidery/codecs/pec_colors.h"
#include "platform/embroidery/codecs/pec_thumbnail.h"
#include "platform/embroidery/format_table.h"

namespace embroidery {
namespace {

constexpr std::size_t kHeaderLength = 512;
constexpr std::size_t kLabelLength = 16;
// Longer labels, and characters other than letters and digits, have broken files on machines.
constexpr std::size_t kSafeLabelLength = 8;
constexpr std::string_view kDefaultLabel = "Untitled";
constexpr std::uint8_t kPadding = 0x20;
constexpr std::uint8_t kLineEnd = 0x0D;
constexpr std::size_t kBlankFieldLength = 12;
// Row stride and row count of the thumbnails, as the header announces them.
constexpr std::uint8_t kThumbnailStrideByte = kPecThumbnailStride;
constexpr std::uint8_t kThumbnailRowsByte = kPecThumbnailHeight;
// The bytes the vendor's own software writes between the thumbnail size and the colour count.
constexpr std::uint8_t kVendorHeaderTail[] = {0x20, 0x20, 0x20, 0x20, 0x64, 0x20,
                                              0x00, 0x20, 0x00, 0x20, 0x20, 0x20};
constexpr std::uint8_t kNoColors = 0xFF;
constexpr std::uint8_t kSectionMarker[] = {0x31, 0xFF, 0xF0};
constexpr std::uint16_t kSectionConstantA = 0x01E0;
constexpr std::uint16_t kSectionConstantB = 0x01B0;
// An empty design: the vendor writes a 13-byte section with a 100 x 100 mm area and no stream.
constexpr std::uint8_t kEmptySection[] = {0x00, 0x00, 0x0D, 0x00, 0x00, 0x31, 0xFF,
                                          0xF0, 0xE8, 0x03, 0xE8, 0x03, 0xFF};
constexpr std::size_t kSectionLengthField = 2;  // after the section's first two bytes

constexpr std::uint8_t kEndByte = 0xFF;
constexpr std::uint8_t kChangeBytes[] = {0xFE, 0xB0};
constexpr std::uint8_t kFirstChangeMark = 2;
constexpr std::uint8_t kLaterChangeMark = 1;
constexpr std::uint8_t kLongForm = 0x80;
constexpr std::uint8_t kTrimFlag = 0x20;
constexpr std::uint8_t kJumpFlag = 0x10;
// Writers keep one value inside the short range the oldest readers decode.
constexpr int kShortMin = -63;
constexpr int kShortMax = 62;
// The most bytes one record becomes: a change after a pending trim (a trim-flagged move of
// nothing, then the change) takes seven.
constexpr std::size_t kLongestRecordBytes = 8;

EncoderLimits pec_limits() {
  EncoderLimits limits;
  limits.max_stitch = kPecMaxMove;
  limits.max_jump = kPecMaxMove;
  limits.trim = TrimStyle::Native;  // carried by a flag on the next move
  limits.stop = StopStyle::Native;  // written as a change to the same palette entry
  return limits;
}

std::string safe_label(const Pattern& pattern) {
  std::string label;
  const auto name = pattern.metadata.find("name");
  if (name != pattern.metadata.end()) {
    for (const char c : name->second) {
      if (label.size() == kSafeLabelLength) break;
      if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) {
        label.push_back(c);
      }
    }
  }
  return label.empty() ? std::string(kDefaultLabel) : label;
}

// The block's stream starts at the design's top-left corner, rounded as the encoder rounds, so
// the move itself adds no error.
EncoderLimits limits_from_corner(const Pattern& pattern) {
  double min_x = std::numeric_limits<double>::max();
  double min_y = std::numeric_limits<double>::max();
  for (const Stitch& stitch : pattern.stitches) {
    if (stitch.command == END) break;
    if (std::isfinite(stitch.x)) min_x = std::min(min_x, stitch.x);
    if (std::isfinite(stitch.y)) min_y = std::min(min_y, stitch.y);
  }
  EncoderLimits limits = pec_limits();
  limits.origin_x = min_x == std::numeric_limits<double>::max() ? 0 : std::round(min_x);
  limits.origin_y = min_y == std::numeric_limits<double>::max() ? 0 : std::round(min_y);
  return limits;
}

// Keeps the encoder's records and learns, in the same walk over the design, what the block
// needs to know of them: whether anything is sewn, the span of the records, and the colour
// blocks. The encoder counts blocks at colour changes only; a STOP opens a block of its own here.
class RecordCollector {
 public:
  explicit RecordCollector(std::vector<PecRecord>& records) : records_(records) {}

  void operator()(const EncodedRecord& record) {
    if (record.command == COLOR_CHANGE || record.command == STOP) {
      opened_by_stop_.push_back(record.command == STOP);
    }
    sews_ = sews_ || record.command == STITCH;
    extent_.min_x = std::min(extent_.min_x, record.x);
    extent_.min_y = std::min(extent_.min_y, record.y);
    extent_.max_x = std::max(extent_.max_x, record.x);
    extent_.max_y = std::max(extent_.max_y, record.y);
    // Past kMaxPecColors blocks the number wraps, but such a design is refused before use.
    records_.push_back({record.x, record.y, static_cast<std::uint8_t>(record.command),
                        static_cast<std::uint8_t>(opened_by_stop_.size() - 1)});
  }

  bool sews() const { return sews_; }
  // The span of every record; the encoder always gives at least the END record.
  const RecordExtent& extent() const { return extent_; }
  // Whether each block was opened by a STOP.
  const std::vector<bool>& opened_by_stop() const { return opened_by_stop_; }

 private:
  std::vector<PecRecord>& records_;
  std::vector<bool> opened_by_stop_{false};
  bool sews_ = false;
  RecordExtent extent_{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                       std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
};

// The model's blocks include any a change opens before the first stitch, which the encoder drops;
// this many of the model's threads precede the encoder's first block.
std::size_t skipped_threads(const Pattern& pattern) {
  std::size_t skipped = 0;
  for (std::size_t index = 0; index < pattern.stitches.size(); ++index) {
    const int command = pattern.stitches[index].command;
    if (command == END) break;
    if (command != JUMP && command != TRIM && !is_change_command(command)) break;
    if (is_change_command(command) && index > 0) ++skipped;
  }
  return skipped;
}

// A block's thread as the PES thread list stores it: the design's own, with the palette's colour
// (and name, when it has none) where the design gives no colour.
PatternThread stored_thread(const PatternThread* design_thread, std::uint8_t index) {
  const PatternThread palette = pec_palette_thread(index);
  if (design_thread != nullptr && design_thread->color) return *design_thread;
  if (design_thread == nullptr || design_thread->is_empty()) return palette;
  PatternThread thread = *design_thread;
  thread.color = palette.color;
  return thread;
}

void write_value_short_or_long(PackedBytes& out, int value) {
  if (value >= kShortMin && value <= kShortMax) {
    out.u8(static_cast<std::uint8_t>(value & 0x7F));
    return;
  }
  const int bits = value & 0x0FFF;
  out.u8(static_cast<std::uint8_t>(kLongForm | bits >> 8));
  out.u8(static_cast<std::uint8_t>(bits & 0xFF));
}

void write_value_long(PackedBytes& out, int value, std::uint8_t flag) {
  const int bits = value & 0x0FFF;
  out.u8(static_cast<std::uint8_t>(kLongForm | flag | bits >> 8));
  out.u8(static_cast<std::uint8_t>(bits & 0xFF));
}

// Serialises the normalised records. The stream must begin with a jump (machines reject streams
// without one) and a trim is the trim flag on the next move. No stitch is added where a jump lands
// or before a colour change: the vendor's software adds none at landing points, real files change
// colour straight after a move, and the design reads back with exactly its own stitches.
class StreamWriter {
 public:
  explicit StreamWriter(ByteWriter& out) : out_(out) {}

  void add(const PecRecord& record) {
    out_.room(kLongestRecordBytes);
    const int dx = record.x - x_;
    const int dy = record.y - y_;
    x_ = record.x;
    y_ = record.y;
    switch (record.command) {
      case STITCH:
        stitch(dx, dy);
        break;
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

  void finish() {
    out_.room(kLongestRecordBytes);
    flush_trim();
    out_.u8(kEndByte);
    out_.finish();
  }

 private:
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

void write_header(ByteWriter& out, const PecDesign& design) {
  const std::size_t start = out.size();
  out.text("LA:");
  out.text(design.label.substr(0, kLabelLength));
  out.fill(kPadding, kLabelLength - std::min(design.label.size(), kLabelLength));
  out.u8(kLineEnd);
  out.fill(kPadding, kBlankFieldLength);
  out.u8(0xFF);
  out.u8(0x00);
  out.u8(kThumbnailStrideByte);
  out.u8(kThumbnailRowsByte);
  out.append(kVendorHeaderTail);
  if (design.color_indices.empty()) {
    out.u8(kNoColors);
  } else {
    out.u8(static_cast<std::uint8_t>(design.color_indices.size() - 1));
    out.append(design.color_indices);
  }
  out.fill(kPadding, start + kHeaderLength - out.size());
}

// The thumbnails are drawn in the same walk over the records as the stream is written.
void write_stitch_section(ByteWriter& out, const PecDesign& design,
                          PecThumbnailDrawer& thumbnails) {
  const std::size_t start = out.size();
  out.u16le(0);
  out.u24le(0);  // length, patched below
  out.append(kSectionMarker);
  out.u16le(static_cast<std::uint16_t>(std::clamp(design.extent.width(), 0, 0xFFFF)));
  out.u16le(static_cast<std::uint16_t>(std::clamp(design.extent.height(), 0, 0xFFFF)));
  out.u16le(kSectionConstantA);
  out.u16le(kSectionConstantB);
  StreamWriter stream(out);
  for (const PecRecord& record : design.records) {
    stream.add(record);
    thumbnails.add(record);
  }
  stream.finish();
  const std::size_t length = out.size() - start;
  out.patch_u16le(start + kSectionLengthField, static_cast<std::uint16_t>(length));
  out.patch_u8(start + kSectionLengthField + 2, static_cast<std::uint8_t>(length >> 16));
}

}  // namespace

PecDesign prepare_pec_design(const Pattern& pattern) {
  PecDesign design;
  design.label = safe_label(pattern);
  // One record per stitch unless the encoder splits long moves.
  design.records.reserve(pattern.stitches.size() + 1);
  RecordCollector collector(design.records);
  encode_stitches(pattern, limits_from_corner(pattern), collector);
  if (!collector.sews()) {
    design.records.clear();
    return design;
  }
  const std::vector<bool>& opened_by_stop = collector.opened_by_stop();
  if (opened_by_stop.size() > kMaxPecColors) {
    throw DesignWriteError("a PEC block holds at most 255 colour blocks, the design has " +
                           std::to_string(opened_by_stop.size()));
  }
  design.extent = collector.extent();

  const std::size_t first_thread = skipped_threads(pattern);
  std::vector<PecColorBlock> blocks(opened_by_stop.size());
  for (std::size_t block = 0; block < blocks.size(); ++block) {
    const std::size_t thread = first_thread + block;
    blocks[block].thread =
        thread < pattern.threadlist.size() ? &pattern.threadlist[thread] : nullptr;
    blocks[block].opened_by_stop = opened_by_stop[block];
  }
  design.color_indices = assign_pec_color_indices(blocks);
  design.block_threads.reserve(blocks.size());
  for (std::size_t block = 0; block < blocks.size(); ++block) {
    design.block_threads.push_back(
        stored_thread(blocks[block].thread, design.color_indices[block]));
  }
  return design;
}

void write_pec_block(ByteWriter& out, const PecDesign& design) {
  write_header(out, design);
  if (design.records.empty()) {
    out.append(kEmptySection);
    out.append(framed_thumbnail());
    return;
  }
  PecThumbnailDrawer thumbnails(design.color_indices.size(), design.extent);
  write_stitch_section(out, design, thumbnails);
  for (const PecThumbnail& image : thumbnails.images()) out.append(image);
}

}  // namespace embroidery
