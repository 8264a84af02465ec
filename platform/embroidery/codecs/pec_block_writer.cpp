#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include "platform/embroidery/codecs/pec_block.h"
#include "platform/embroidery/codecs/pec_block_body.h"
#include "platform/embroidery/codecs/pec_colors.h"
#include "platform/embroidery/codecs/pec_thumbnail.h"
#include "platform/embroidery/format_table.h"

namespace embroidery {
namespace {

constexpr std::size_t kHeaderLength = 512;
// Longer labels, and characters other than letters and digits, have broken files on machines.
constexpr std::size_t kSafeLabelLength = 8;
constexpr std::string_view kDefaultLabel = "Untitled";
constexpr std::uint8_t kPecBlockPadding = 0x20;
constexpr std::uint8_t kLineEnd = 0x0D;
constexpr std::size_t kBlankFieldLength = 12;
// Row stride and row count of the thumbnails, as the header announces them.
constexpr std::uint8_t kThumbnailStrideByte = kPecThumbnailStride;
constexpr std::uint8_t kThumbnailRowsByte = kPecThumbnailHeight;
// The bytes the vendor's own software writes between the thumbnail size and the colour count.
constexpr std::uint8_t kVendorHeaderTail[] = {0x20, 0x20, 0x20, 0x20, 0x64, 0x20,
                                              0x00, 0x20, 0x00, 0x20, 0x20, 0x20};
constexpr std::uint8_t kSectionMarker[] = {0x31, 0xFF, 0xF0};
constexpr std::uint16_t kSectionConstantA = 0x01E0;
constexpr std::uint16_t kSectionConstantB = 0x01B0;
// An empty design: the vendor writes a 13-byte section with a 100 x 100 mm area and no stream.
constexpr std::uint8_t kEmptySection[] = {0x00, 0x00, 0x0D, 0x00, 0x00, 0x31, 0xFF,
                                          0xF0, 0xE8, 0x03, 0xE8, 0x03, 0xFF};
constexpr std::size_t kSectionLengthField = 2;  // after the section's first two bytes
// The section's length is a 24-bit field: a longer section would be read back cut short.
constexpr std::size_t kMaxSectionLength = 0xFFFFFF;
// The section's own fields before the stream.
constexpr std::size_t kSectionHeaderLength = 16;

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

// The span of the positions one axis reaches, as the encoder rounds them.
class AxisSpan {
 public:
  void add(double value) {
    if (!std::isfinite(value)) {
      lands_on_zero_ = true;  // the encoder places what is not finite at 0
      return;
    }
    min_ = std::min(min_, value);
    max_ = std::max(max_, value);
  }

  void add(const AxisSpan& other) {
    min_ = std::min(min_, other.min_);
    max_ = std::max(max_, other.max_);
    lands_on_zero_ = lands_on_zero_ || other.lands_on_zero_;
  }

  // The least finite position; the largest double when there is none.
  double min() const { return min_; }

  // Rounding is monotonic, so the rounded ends are the ends of the rounded positions.
  std::pair<int, int> rounded(double origin) const {
    int low = lands_on_zero_ ? 0 : std::numeric_limits<int>::max();
    int high = lands_on_zero_ ? 0 : std::numeric_limits<int>::min();
    if (min_ <= max_) {
      low = std::min(low, encoder_detail::round_coordinate(min_ - origin));
      high = std::max(high, encoder_detail::round_coordinate(max_ - origin));
    }
    return {low, high};
  }

 private:
  double min_ = std::numeric_limits<double>::max();
  double max_ = std::numeric_limits<double>::lowest();
  bool lands_on_zero_ = false;
};

// The block's stream starts at the design's top-left corner (over every record up to END),
// rounded as the encoder rounds, so the move itself adds no error.
double corner(double min) {
  return min == std::numeric_limits<double>::max() ? 0 : std::round(min);
}

// The origin of the stream and the facts the walk over the records will find, foreseen from the
// stitches by the encoder's rules: a change or stop before the first sewn stitch is dropped and
// any later one opens a block; every other record before END is reached at its rounded position,
// and a sewing command gives a sewn stitch. Split moves stay between their ends, which are reached
// positions, except a first move from 0, 0 to a design far from its origin: the walk's check
// catches that.
PecDesign foresee(const Pattern& pattern) {
  AxisSpan dropped_x;  // changes before the first stitch still count for the corner
  AxisSpan dropped_y;
  AxisSpan reached_x;
  AxisSpan reached_y;
  PecStreamFacts facts;
  auto stitch = pattern.stitches.begin();
  const auto end = pattern.stitches.end();
  for (; stitch != end && stitch->command != END && !facts.sews; ++stitch) {
    const bool dropped = is_change_command(stitch->command);
    (dropped ? dropped_x : reached_x).add(stitch->x);
    (dropped ? dropped_y : reached_y).add(stitch->y);
    facts.sews = !dropped && stitch->command != JUMP && stitch->command != TRIM;
  }
  // Past the first stitch every record is reached, so the loop over the bulk of the stitches is
  // the short one. It goes a chunk at a time into spans of the chunk's own, with no call while
  // they live: across a call the compiler keeps them in memory, and the loop then waits on a
  // store and a load a stitch. The few chunks that hold changes are gone over again, while still
  // in the cache, for the blocks the changes open.
  constexpr std::ptrdiff_t kChunkStitches = 4096;
  bool ended = false;
  while (stitch != end && !ended) {
    const auto chunk_begin = stitch;
    const auto chunk_end = stitch + std::min(kChunkStitches, end - stitch);
    AxisSpan chunk_x;
    AxisSpan chunk_y;
    bool changes = false;
    for (; stitch != chunk_end; ++stitch) {
      // Stitches, jumps and trims, nearly all of a design, pass one comparison.
      static_assert(STITCH == 0 && JUMP == 1 && TRIM == 2);  // every other command is above
      const int command = stitch->command;
      if (static_cast<unsigned>(command) > TRIM) [[unlikely]] {
        if (command == END) {
          ended = true;
          break;
        }
        changes = changes || is_change_command(command);
      }
      chunk_x.add(stitch->x);
      chunk_y.add(stitch->y);
    }
    reached_x.add(chunk_x);
    reached_y.add(chunk_y);
    if (!changes) continue;
    for (auto change = chunk_begin; change != stitch; ++change) {
      if (is_change_command(change->command)) {
        facts.opened_by_stop.push_back(change->command == STOP);
      }
    }
  }
  PecDesign design;
  design.limits = pec_limits();
  design.limits.origin_x = corner(std::min(dropped_x.min(), reached_x.min()));
  design.limits.origin_y = corner(std::min(dropped_y.min(), reached_y.min()));
  if (!facts.sews) return design;
  std::tie(facts.extent.min_x, facts.extent.max_x) = reached_x.rounded(design.limits.origin_x);
  std::tie(facts.extent.min_y, facts.extent.max_y) = reached_y.rounded(design.limits.origin_y);
  design.facts = std::move(facts);
  return design;
}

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

// The palette index and stored thread of every colour block of the design's facts.
void assign_block_threads(PecDesign& design, const Pattern& pattern) {
  design.color_indices.clear();
  design.block_threads.clear();
  if (!design.facts.sews) return;
  const std::vector<bool>& opened_by_stop = design.facts.opened_by_stop;
  if (opened_by_stop.size() > kMaxPecColors) {
    throw DesignWriteError("a PEC block holds at most 255 colour blocks, the design has " +
                           std::to_string(opened_by_stop.size()));
  }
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
}

void write_header(ByteWriter& out, const PecDesign& design) {
  const std::size_t start = out.size();
  out.text("LA:");
  out.text(design.label.substr(0, kPecLabelLength));
  out.fill(kPecBlockPadding, kPecLabelLength - std::min(design.label.size(), kPecLabelLength));
  out.u8(kLineEnd);
  out.fill(kPecBlockPadding, kBlankFieldLength);
  out.u8(0xFF);
  out.u8(0x00);
  out.u8(kThumbnailStrideByte);
  out.u8(kThumbnailRowsByte);
  out.append(kVendorHeaderTail);
  if (design.color_indices.empty()) {
    out.u8(kPecNoColors);
  } else {
    out.u8(static_cast<std::uint8_t>(design.color_indices.size() - 1));
    out.append(design.color_indices);
  }
  out.fill(kPecBlockPadding, start + kHeaderLength - out.size());
}

void write_stitch_section(ByteWriter& out, const PecDesign& design, PecBlockBody& body) {
  const std::size_t section_length = kSectionHeaderLength + body.stream().size();
  if (section_length > kMaxSectionLength) {
    throw DesignWriteError("a PEC stitch section holds at most " +
                           std::to_string(kMaxSectionLength) + " bytes, the design needs " +
                           std::to_string(section_length));
  }
  const std::size_t start = out.size();
  out.u16le(0);
  out.u24le(0);  // length, patched below
  out.append(kSectionMarker);
  out.u16le(static_cast<std::uint16_t>(std::clamp(design.facts.extent.width(), 0, 0xFFFF)));
  out.u16le(static_cast<std::uint16_t>(std::clamp(design.facts.extent.height(), 0, 0xFFFF)));
  out.u16le(kSectionConstantA);
  out.u16le(kSectionConstantB);
  out.append(body.stream());
  const std::size_t length = out.size() - start;
  out.patch_u16le(start + kSectionLengthField, static_cast<std::uint16_t>(length));
  out.patch_u8(start + kSectionLengthField + 2, static_cast<std::uint8_t>(length >> 16));
}

}  // namespace

PecDesign prepare_pec_design(const Pattern& pattern) {
  PecDesign design = foresee(pattern);
  design.label = safe_label(pattern);
  assign_block_threads(design, pattern);
  return design;
}

void correct_pec_design(PecDesign& design, const Pattern& pattern, PecStreamFacts found) {
  design.facts = std::move(found);
  assign_block_threads(design, pattern);
}

void write_pec_block(ByteWriter& out, const PecDesign& design, PecBlockBody& body) {
  write_header(out, design);
  write_stitch_section(out, design, body);
  for (const PecThumbnail& image : body.thumbnails()) out.append(image);
}

void write_empty_pec_block(ByteWriter& out, const PecDesign& design) {
  write_header(out, design);
  out.append(kEmptySection);
  out.append(framed_thumbnail());
}

}  // namespace embroidery
