#pragma once
// The PEC block: the machine part of Brother designs. A .pec file is a signature and one block; a
// .pes file carries one block at an offset its header gives. Both codecs read and write the block
// here, so machines see the same stream, colour list and thumbnails from either.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/pattern.h"
#include "platform/embroidery/stitch_encoder.h"

namespace embroidery {

inline constexpr std::string_view kPecSignature = "#PEC0001";
// A block can list at most 255 colours: the count byte holds count - 1 and 0xFF means none.
inline constexpr std::size_t kMaxPecColors = 255;
inline constexpr std::size_t kPecMaxMove = 2047;
// The label field: the design name, space-padded.
inline constexpr std::size_t kPecLabelLength = 16;
// The colour count byte of a block without colours.
inline constexpr std::uint8_t kPecNoColors = 0xFF;

// What the reader of a block found besides the stitches.
struct PecBlockContent {
  std::string label;                        // printable label, trailing spaces removed
  std::vector<std::uint8_t> color_indices;  // PEC palette index of each colour block
  // Where each COLOR_CHANGE the stream gave stands in the pattern, so threads can be applied to
  // the blocks without another walk over every stitch.
  std::vector<std::size_t> changes;
};

// Reads the block that starts at `block`'s first byte, appending the stitches to `pattern` (with
// a COLOR_CHANGE for every change record, and END). Throws DesignReadError when the block does not
// start with "LA:" or ends before its stitch stream; a stream cut short keeps what was read and
// marks the pattern as damaged.
PecBlockContent read_pec_block(ByteCursor block, Pattern& pattern);

// Decodes a PEC stitch stream up to its end byte, an unknown code or the end of `stream`,
// appending the records to `pattern` (without END) and noting where each colour change landed.
// Without the end byte the pattern is marked as damaged.
// PHB and PHC files carry the same stream outside a PEC block.
void append_pec_stream(ByteCursor stream, Pattern& pattern, std::vector<std::size_t>& changes);

// The thread of a PEC palette index; an index outside the palette gives a thread without colour.
PatternThread pec_palette_thread(std::uint8_t index);

// Every field equal: the same thread, though stored twice.
bool same_thread(const PatternThread& first, const PatternThread& second);

// Gives the pattern one thread per colour block and turns every change between two equal threads
// into a STOP: a PEC block shows a stop as a change to the colour already in use. `changes` are
// the positions read_pec_block found; the pattern ends with the END it appended.
void apply_block_threads(Pattern& pattern, const std::vector<std::size_t>& changes,
                         std::vector<PatternThread> block_threads);

// The span of a stream's records; the writer places the design's top-left corner at 0, 0.
struct RecordExtent {
  int min_x = 0;
  int min_y = 0;
  int max_x = 0;
  int max_y = 0;
  int width() const { return max_x - min_x; }
  int height() const { return max_y - min_y; }
  bool operator==(const RecordExtent&) const = default;
};

// One record of the normalised stream, as compactly as the writers use it: the position after the
// record in stream coordinates (its move is the difference from the previous record's, which
// starts at 0, 0), its encoder command and its colour block.
struct PecRecord {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint8_t command = STITCH;
  std::uint8_t block = 0;  // enough: a design with more blocks than kMaxPecColors is refused
};

// What the walk over a design's records finds, and what the block's header, its thumbnails and
// the PES stitch object must know before the records are written.
struct PecStreamFacts {
  bool sews = false;  // some record is a sewn stitch; without one the design is written empty
  RecordExtent extent;
  std::vector<bool> opened_by_stop{false};  // per colour block: a STOP, not a change, opened it
  bool operator==(const PecStreamFacts&) const = default;
};

// A design made ready for a PEC block: where the stream's origin lies (the top-left corner of the
// design), the facts of its records, and the thread and palette index of every colour block.
struct PecDesign {
  EncoderLimits limits;
  PecStreamFacts facts;
  std::vector<PatternThread>
      block_threads;  // always coloured: the palette's where the design had none
  std::vector<std::uint8_t> color_indices;  // one per block; empty for a design with no stitches
  std::string label;
};

// The facts are foreseen from the stitches by the encoder's rules, in one walk over them that
// also finds the stream's origin; the writers check them in the walk that writes the records.
// Throws DesignWriteError when the design has more colour blocks than a block can list.
PecDesign prepare_pec_design(const Pattern& pattern);

// Takes the facts a walk over the records found where they differ from the foreseen ones.
void correct_pec_design(PecDesign& design, const Pattern& pattern, PecStreamFacts found);

namespace pec_detail {

// Hands the encoder's records on as PecRecords with their colour block (the encoder counts blocks
// at colour changes only; a STOP opens a block of its own here) and learns the facts on the way.
// The records are handed on in batches: the encoder's loop only stores each one, and the facts
// and each part of the consumer go over a batch in a loop of their own, whose state stays in
// registers.
template <typename Consumer>
class FactFinder {
 public:
  explicit FactFinder(Consumer& consumer) : consumer_(consumer) {}

  // Forced inline into the encoder's loop, whose state then stays in registers; the batch's
  // hand-on, once per batch, is kept out of it.
  [[gnu::always_inline]] void operator()(const EncodedRecord& record) {
    if (record.command == COLOR_CHANGE || record.command == STOP) [[unlikely]] {
      facts_.opened_by_stop.push_back(record.command == STOP);
      ++block_;
    }
    batch_[count_++] =
        PecRecord{record.x, record.y, static_cast<std::uint8_t>(record.command), block_};
    if (count_ == batch_.size()) [[unlikely]]
      hand_on();
  }

  // After the last record. The encoder always gives at least the END record, so the extent is
  // set.
  PecStreamFacts take() {
    hand_on();
    if (!facts_.sews) return PecStreamFacts{};
    return std::move(facts_);
  }

 private:
  [[gnu::noinline]] void hand_on() {
    RecordExtent extent = facts_.extent;
    bool sews = facts_.sews;
    for (std::size_t index = 0; index < count_; ++index) {
      const PecRecord& record = batch_[index];
      sews = sews || record.command == STITCH;
      extent.min_x = std::min(extent.min_x, record.x);
      extent.min_y = std::min(extent.min_y, record.y);
      extent.max_x = std::max(extent.max_x, record.x);
      extent.max_y = std::max(extent.max_y, record.y);
    }
    facts_.extent = extent;
    facts_.sews = sews;
    consumer_(std::span<const PecRecord>(batch_.data(), count_));
    count_ = 0;
  }

  static constexpr std::size_t kBatchRecords = 256;

  Consumer& consumer_;
  PecStreamFacts facts_{false,
                        {std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                         std::numeric_limits<int>::min(), std::numeric_limits<int>::min()},
                        {false}};
  // The block of the record: opened_by_stop's last index, kept apart because a vector<bool>
  // works out its size. Past kMaxPecColors blocks it wraps, but such a design is refused before
  // use.
  std::uint8_t block_ = 0;
  std::array<PecRecord, kBatchRecords> batch_;
  std::size_t count_ = 0;
};

}  // namespace pec_detail

// Walks the design's normalised records once, handing them to
// `consumer(std::span<const PecRecord>)` in order, a batch at a time, without keeping them, and
// returns the facts the walk found.
template <typename Consumer>
PecStreamFacts walk_pec_records(const Pattern& pattern, const PecDesign& design,
                                Consumer&& consumer) {
  pec_detail::FactFinder<std::remove_reference_t<Consumer>> finder(consumer);
  encode_stitches(pattern, design.limits, finder);
  return finder.take();
}

}  // namespace embroidery
