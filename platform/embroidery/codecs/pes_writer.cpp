// Writes PES version 6: the first version whose thread records keep each colour's RGB, name,
// catalogue number and brand, followed by the PEC block that machines read.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/codecs/bulk_byte_writer.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/pec_block.h"
#include "platform/embroidery/codecs/pec_block_body.h"
#include "platform/embroidery/codecs/pec_thumbnail.h"
#include "platform/embroidery/codecs/pes_header.h"
#include "platform/embroidery/codecs/pes_text.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/thread_text.h"

namespace embroidery {
namespace {

constexpr std::string_view kPesVersion6Magic = "#PES0060";
constexpr std::string_view kHeaderDigits = "02";
constexpr std::size_t kLongestText = 255;
// Optimise hoop change, custom page, hoop 100 x 100 mm, existing area, page 200 x 200 mm,
// sections 100 x 100, unknown, background and foreground colours, grid, axes, snap, grid
// interval, curves, optimise entry and exit: what converters write.
constexpr std::array<std::uint16_t, 18> kPageSettings = {0,   0, 100, 100, 0, 200, 200, 100, 100,
                                                         100, 7, 19,  1,   1, 0,   100, 1,   0};
constexpr std::array<float, 6> kIdentity = {1, 0, 0, 1, 0, 0};
constexpr std::uint32_t kThreadType = 0x0A;
constexpr std::uint8_t kNewClass[] = {0xFF, 0xFF, 0x00, 0x00};
constexpr std::string_view kStitchObjectClass = "CEmbOne";
constexpr std::string_view kSegmentClass = "CSewSeg";
// The reference to the segment class: 0x8000 plus its number (classes and objects are numbered
// from 1 in order of appearance: CEmbOne 1, its object 2, CSewSeg 3).
constexpr std::uint16_t kSegmentClassReference = 0x8003;
constexpr std::uint16_t kStitchedRun = 0;
constexpr std::uint16_t kJumpSegment = 1;
// Real files keep runs to this many points; the count field would allow more.
constexpr std::size_t kMaxSegmentPoints = 1000;
// The most bytes one record adds to the segment list: a stitch after a jump closes the jump's
// segment (class reference, type, colour, count and two points) and opens a run that may restart
// at its last point (class reference, type, colour, count and two points).
constexpr std::size_t kLongestSegmentRecordBytes = 32;
// The segment count of the stitch object is a u16.
constexpr std::size_t kMaxSegments = 0xFFFF;
// The editing software's page puts the hoop centre here (0.1 mm).
constexpr double kPageCentre = 1000;

constexpr std::size_t kAddendumColorList = 128;
constexpr std::size_t kAddendumImageBytes = 144;
constexpr std::uint8_t kPesPadding = 0x20;
// Room for what does not grow with the stitches, and for what each colour adds: a thumbnail, an
// addendum image and RGB, a thread record and colour-log entries.
constexpr std::size_t kPesFixedPartsBytes = 8192;
constexpr std::size_t kThumbnailAndColorBytes = 2048;

void write_short_string(ByteWriter& out, const std::string& utf8) {
  const std::string text = utf8_to_latin1(utf8).substr(0, kLongestText);
  out.u8(static_cast<std::uint8_t>(text.size()));
  out.text(text);
}

void write_class(ByteWriter& out, std::string_view name) {
  out.append(kNewClass);
  out.u16le(static_cast<std::uint16_t>(name.size()));
  out.text(name);
}

std::int16_t clamp16(int value) {
  return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

// Forced inline: called for every sewn stitch inside the encoder's walk. Not clamped: the
// foreseen extent is checked to fit before the walk, and a file written by a walk that finds its
// records beyond that extent is written again with the extent found.
[[gnu::always_inline]] inline void write_point(BulkByteWriter& out, int x, int y) {
  out.put(static_cast<std::uint32_t>(x & 0xFFFF) | static_cast<std::uint32_t>(y & 0xFFFF) << 16, 4);
}

void write_header(ByteWriter& out, const Pattern& pattern, const PecDesign& design) {
  out.text(kPesVersion6Magic);
  out.u32le(0);  // PEC offset, patched once known
  out.u16le(1);
  out.text(kHeaderDigits);
  for (const char* name : kPesTextNames) {
    const auto text = pattern.metadata.find(name);
    write_short_string(out, text == pattern.metadata.end() ? std::string() : text->second);
  }
  for (const std::uint16_t value : kPageSettings) out.u16le(value);
  out.u8(0);  // no background image
  for (const float value : kIdentity) out.f32le(value);
  out.u16le(0);  // fill, motif and feather patterns
  out.u16le(0);
  out.u16le(0);
  out.u16le(static_cast<std::uint16_t>(design.block_threads.size()));
  for (const PatternThread& thread : design.block_threads) {
    write_short_string(out, printable_thread_text(thread.catalog_number));
    const auto [red, green, blue] = thread.color_components();
    out.u8(red);
    out.u8(green);
    out.u8(blue);
    out.u8(0);
    out.u32le(kThreadType);
    write_short_string(out, printable_thread_text(thread.description));
    write_short_string(out, printable_thread_text(thread.brand));
    write_short_string(out, printable_thread_text(thread.chart));
  }
}

// The CSewSeg list of the one stitch object: a run of sewn stitches per segment, a jump as a
// segment from where it starts to where it lands, each with its block's thread-list index. Points
// are relative to the design's bottom-left corner, as the object's transform expects.
class SegmentWriter {
 public:
  SegmentWriter(ByteWriter& out, int height) : out_(out), height_(height) {}

  // A batch of the walk's records, in order.
  void add(std::span<const PecRecord> records) {
    out_.room(kLongestSegmentRecordBytes * records.size());
    for (const PecRecord& record : records) add(record);
  }

  // After the last record.
  void finish() {
    out_.room(kLongestSegmentRecordBytes);
    end_run();
    end_jump();
    out_.finish();
  }

  std::size_t segment_count() const { return segments_; }
  // (segment, thread) where each block's thread takes effect.
  const std::vector<std::pair<std::uint16_t, std::uint16_t>>& color_log() const { return log_; }

 private:
  // Needs room for the record's longest form.
  [[gnu::always_inline]] void add(const PecRecord& record) {
    if (record.command == STITCH) {
      end_jump();
      if (in_run_ && run_points_ == kMaxSegmentPoints) {
        // A long run goes on in a new segment from its last point.
        end_run();
        open(kStitchedRun, record.block);
        add_point(x_, y_);
        in_run_ = true;
      } else if (!in_run_) {
        open(kStitchedRun, record.block);
        in_run_ = true;
      }
      add_point(record.x, record.y);
    } else if (record.command == JUMP) {
      end_run();
      if (!jumping_) {
        jump_start_x_ = x_;
        jump_start_y_ = y_;
        jump_block_ = record.block;
        jumping_ = true;
      }
    } else {
      end_run();
      end_jump();
    }
    x_ = record.x;
    y_ = record.y;
  }

  void open(std::uint16_t type, std::size_t block) {
    if (segments_ > 0) out_.u16le(kSegmentClassReference);
    const auto color = static_cast<std::uint16_t>(block);
    if (log_.empty() || log_.back().second != color) {
      log_.emplace_back(static_cast<std::uint16_t>(segments_), color);
    }
    out_.u16le(type);
    out_.u16le(color);
    count_at_ = out_.size();
    out_.u16le(0);
    run_points_ = 0;
    ++segments_;
  }

  void add_point(int x, int y) {
    write_point(out_, x, y - height_);
    ++run_points_;
  }

  void end_run() {
    if (!in_run_) return;
    out_.patch_u16le(count_at_, static_cast<std::uint16_t>(run_points_));
    in_run_ = false;
  }

  void end_jump() {
    if (!jumping_) return;
    jumping_ = false;
    open(kJumpSegment, jump_block_);
    add_point(jump_start_x_, jump_start_y_);
    add_point(x_, y_);  // where the jump landed
    out_.patch_u16le(count_at_, static_cast<std::uint16_t>(run_points_));
  }

  BulkByteWriter out_;
  int height_;
  std::size_t segments_ = 0;
  std::size_t count_at_ = 0;
  std::size_t run_points_ = 0;
  bool in_run_ = false;
  bool jumping_ = false;
  int jump_start_x_ = 0;
  int jump_start_y_ = 0;
  int x_ = 0;  // where the previous record left the needle
  int y_ = 0;
  std::size_t jump_block_ = 0;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> log_;
};

// One CEmbOne object centred on the page, followed by the end of the object list and the table
// of colour-log entries that version 6 adds (as real files lay it out).
void write_no_objects(ByteWriter& out) {
  out.u16le(0);
  out.u32le(0);
  out.u32le(0);
}

// Points of the stitch object are s16, relative to the design's bottom-left corner (y up to 0).
void check_positions_fit(const RecordExtent& extent) {
  constexpr int kLowest = std::numeric_limits<std::int16_t>::min();
  constexpr int kHighest = std::numeric_limits<std::int16_t>::max();
  const int height = extent.height();
  if (extent.min_x < kLowest || extent.max_x > kHighest || extent.min_y - height < kLowest ||
      extent.max_y - height > kHighest) {
    throw DesignWriteError(
        "a PES stitch object holds positions up to 32767 units (3276.7 mm) from the design's "
        "corner, the design spans " +
        std::to_string(extent.width()) + " x " + std::to_string(height) + " units");
  }
}

// The segments are laid out in the walk over the records that also makes the PEC block's body;
// returns the facts that walk found.
PecStreamFacts write_objects(ByteWriter& out, const Pattern& pattern, const PecDesign& design,
                             PecBlockBody& body) {
  check_positions_fit(design.facts.extent);
  const int width = design.facts.extent.width();
  const int height = design.facts.extent.height();
  const double left = kPageCentre - width / 2.0;
  const double bottom = kPageCentre + height / 2.0;
  const int page_left = static_cast<int>(left);
  const int page_top = static_cast<int>(bottom) - height;
  out.u16le(1);
  write_class(out, kStitchObjectClass);
  for (int copy = 0; copy < 2; ++copy) {
    for (const int edge : {page_left, page_top, page_left + width, page_top + height}) {
      out.u16le(static_cast<std::uint16_t>(clamp16(edge)));
    }
  }
  for (const float value :
       {1.0f, 0.0f, 0.0f, 1.0f, static_cast<float>(left), static_cast<float>(bottom)}) {
    out.f32le(value);
  }
  out.u16le(1);
  out.u16le(0);  // translation
  out.u16le(0);
  out.u16le(static_cast<std::uint16_t>(std::clamp(width, 0, 0xFFFF)));
  out.u16le(static_cast<std::uint16_t>(std::clamp(height, 0, 0xFFFF)));
  out.fill(0, 8);
  const std::size_t segment_count_at = out.size();
  out.u16le(0);
  write_class(out, kSegmentClass);

  SegmentWriter segments(out, height);
  const PecStreamFacts found =
      walk_pec_records(pattern, design, [&segments, &body](std::span<const PecRecord> records) {
        segments.add(records);
        body.add(records);
      });
  segments.finish();
  body.finish();
  if (segments.segment_count() > kMaxSegments) {
    throw DesignWriteError("a PES stitch object holds at most " + std::to_string(kMaxSegments) +
                           " segments, the design needs " +
                           std::to_string(segments.segment_count()));
  }
  out.patch_u16le(segment_count_at, static_cast<std::uint16_t>(segments.segment_count()));
  const auto& log = segments.color_log();
  out.u16le(static_cast<std::uint16_t>(log.size()));
  for (const auto& [segment, color] : log) {
    out.u16le(segment);
    out.u16le(color);
  }
  out.u32le(0);  // end of the object list
  out.u32le(0);
  for (std::size_t entry = 0; entry < log.size(); ++entry) {
    out.u32le(0);
    out.u32le(static_cast<std::uint32_t>(entry));
  }
  return found;
}

// After the PEC block: its colour list again, a blank image per colour and each colour's RGB.
void write_addendum(ByteWriter& out, const PecDesign& design) {
  const std::size_t start = out.size();
  const std::size_t colors = design.color_indices.size();
  if (colors == 0) {
    out.u8(kPecNoColors);
  } else {
    out.u8(static_cast<std::uint8_t>(colors - 1));
    out.append(std::span(design.color_indices).first(std::min(colors, kAddendumColorList - 1)));
  }
  out.fill(kPesPadding, start + kAddendumColorList - out.size());
  out.fill(0, kAddendumImageBytes * colors);
  for (const PatternThread& thread : design.block_threads) {
    const auto [red, green, blue] = thread.color_components();
    out.u8(red);
    out.u8(green);
    out.u8(blue);
  }
  out.u16le(0);
}

}  // namespace

std::vector<std::uint8_t> write_pes(const Pattern& pattern) {
  PecDesign design = prepare_pec_design(pattern);
  // The walk over the records checks the foreseen facts the file was laid out with; where they
  // missed, the file is written again with the facts it found.
  while (true) {
    ByteWriter out;
    // Four bytes per stitch cover its point in the stitch object and four more its longest form
    // in the PEC stream. Reserving generously costs only address space, while growing would copy
    // the file.
    out.reserve(pattern.stitches.size() * 8 +
                design.color_indices.size() * kThumbnailAndColorBytes + kPesFixedPartsBytes);
    write_header(out, pattern, design);
    if (!design.facts.sews) {
      write_no_objects(out);
      out.patch_u32le(kPesPecOffsetField, static_cast<std::uint32_t>(out.size()));
      write_empty_pec_block(out, design);
      write_addendum(out, design);
      return out.take();
    }
    PecBlockBody body(design, pattern.stitches.size());
    PecStreamFacts found = write_objects(out, pattern, design, body);
    if (found != design.facts) {
      correct_pec_design(design, pattern, std::move(found));
      continue;
    }
    out.patch_u32le(kPesPecOffsetField, static_cast<std::uint32_t>(out.size()));
    write_pec_block(out, design, body);
    write_addendum(out, design);
    return out.take();
  }
}

}  // namespace embroidery
