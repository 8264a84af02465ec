#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>

#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/codecs/block_threads.h"
#include "platform/embroidery/codecs/bulk_byte_writer.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/jef_codec.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/palettes.h"
#include "platform/embroidery/stitch_encoder.h"

namespace embroidery {
namespace jef {
namespace {

constexpr std::uint32_t kFlags = 0x14;  // what the vendor's own software writes
constexpr std::size_t kTimestampLength = 14;
constexpr int kTenthsPerHalfMillimetre = 5;  // half a hoop side in mm, times ten, halved
constexpr std::int32_t kDoesNotFit = -1;
constexpr std::size_t kStitchRecord = 2;
constexpr std::size_t kLongestRecord = 4;  // a move or a change

struct Hoop {
  std::uint32_t code;
  int width_mm;
  int height_mm;
};

// The converter mapping of hoop codes, the one every examined file agrees with.
constexpr Hoop kHoop110x110{0, 110, 110};
constexpr Hoop kHoop50x50{1, 50, 50};
constexpr Hoop kHoop140x200{2, 140, 200};
constexpr Hoop kHoop126x110{3, 126, 110};
constexpr Hoop kHoop200x200{4, 200, 200};
constexpr std::array<Hoop, 5> kHoopsSmallestFirst{kHoop50x50, kHoop110x110, kHoop126x110,
                                                  kHoop140x200, kHoop200x200};
// The header's four edge-distance groups; the fourth repeats the third, as real files do.
constexpr std::array<Hoop, 4> kEdgeDistanceHoops{kHoop110x110, kHoop50x50, kHoop140x200,
                                                 kHoop140x200};

// Distances from the origin to the edges of the records, in the file's y-up sense.
struct Extents {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The box of the positions up to the first END that `keep` accepts; no value when none does.
// Plain values rather than an optional box in the loop: it runs over every stitch.
template <typename Positions, typename Keep>
std::optional<Bounds> box_of(const Positions& positions, Keep keep) {
  Bounds box{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  bool found = false;
  for (const auto& position : positions) {
    if (position.command == END) break;
    const double x = position.x;
    const double y = position.y;
    if (!keep(position.command) || !std::isfinite(x) || !std::isfinite(y)) continue;
    box.min_x = std::min(box.min_x, x);
    box.min_y = std::min(box.min_y, y);
    box.max_x = std::max(box.max_x, x);
    box.max_y = std::max(box.max_y, y);
    found = true;
  }
  if (!found) return std::nullopt;
  return box;
}

// The box of the sewn stitches: what lies in the hoop. Jumps may pass outside it (the frame
// moves, nothing is sewn there); a design that sews nothing is measured by all its records.
struct DesignBox {
  Bounds box;
  bool sewn = false;  // the box is of sewn stitches
};

template <typename Positions>
DesignBox design_box(const Positions& positions) {
  if (auto sewn = box_of(positions, [](int command) { return command == STITCH; })) {
    return {*sewn, true};
  }
  return {box_of(positions, [](int) { return true; }).value_or(Bounds{}), false};
}

// What the header says of the records, gathered while they stream into the file: the box as
// design_box takes it, the point count and the number of colour blocks. The boxes are kept in
// whole units, as the records come: the tally runs once per record.
class RecordTally {
 public:
  // A design with a sewn stitch gives a sewn record, so the box of all records is kept only for
  // one without.
  explicit RecordTally(bool design_sews) : keep_all_(!design_sews) {}

  void add(const EncodedRecord& record) {
    points_ += (record.command == STITCH || record.command == END) ? 1 : 2;
    blocks_ = record.thread + std::size_t{1};
    if (record.command == END) return;
    if (keep_all_) all_.include(record.x, record.y);
    if (record.command == STITCH) sewn_.include(record.x, record.y);
  }

  Extents extents() const {
    const Box& box = !sewn_.empty() ? sewn_ : all_;
    if (box.empty()) return {};
    // The model's y grows downward, so its smallest y is the file's top edge.
    return {-box.min_x, -box.min_y, box.max_x, box.max_y};
  }
  std::uint32_t points() const { return points_; }
  std::size_t blocks() const { return blocks_; }

 private:
  struct Box {
    int min_x = std::numeric_limits<int>::max();
    int min_y = std::numeric_limits<int>::max();
    int max_x = std::numeric_limits<int>::min();
    int max_y = std::numeric_limits<int>::min();
    bool empty() const { return min_x > max_x; }
    void include(int x, int y) {
      min_x = std::min(min_x, x);
      min_y = std::min(min_y, y);
      max_x = std::max(max_x, x);
      max_y = std::max(max_y, y);
    }
  };

  bool keep_all_;
  Box all_;
  Box sewn_;
  std::uint32_t points_ = 0;
  std::size_t blocks_ = 1;
};

// The design's centre becomes the origin, which machines put at the hoop centre. Answers whether
// the design has a sewn stitch.
bool centre_on_origin(const Pattern& pattern, EncoderLimits& limits) {
  const DesignBox design = design_box(pattern.stitches);
  limits.origin_x = std::round((design.box.min_x + design.box.max_x) / 2);
  limits.origin_y = std::round((design.box.min_y + design.box.max_y) / 2);
  return design.sewn;
}

// Margins between design and hoop edge when the hoop is centred on the origin.
std::array<std::int32_t, 4> edge_distances(const Extents& extents, const Hoop& hoop) {
  const int half_width = kTenthsPerHalfMillimetre * hoop.width_mm;
  const int half_height = kTenthsPerHalfMillimetre * hoop.height_mm;
  const std::array<std::int32_t, 4> margins{half_width - extents.left, half_height - extents.top,
                                            half_width - extents.right,
                                            half_height - extents.bottom};
  if (std::any_of(margins.begin(), margins.end(), [](std::int32_t margin) { return margin < 0; })) {
    return {kDoesNotFit, kDoesNotFit, kDoesNotFit, kDoesNotFit};
  }
  return margins;
}

// The smallest hoop that holds the design around the origin; the largest when none does.
std::uint32_t hoop_code(const Extents& extents) {
  for (const Hoop& hoop : kHoopsSmallestFirst) {
    if (edge_distances(extents, hoop)[0] != kDoesNotFit) return hoop.code;
  }
  return kHoopsSmallestFirst.back().code;
}

std::string header_timestamp(const WriteOptions& options) {
  std::string text = options.timestamp;
  if (text.empty()) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[kTimestampLength + 1];
    std::strftime(buffer, sizeof buffer, "%Y%m%d%H%M%S", &utc);
    text = buffer;
  }
  text.resize(kTimestampLength, '0');
  return text;
}

std::uint32_t palette_index(std::uint32_t color) {
  const PatternThread thread{color};
  return static_cast<std::uint32_t>(thread.nearest_color_index(jef_thread_catalog()).value_or(1));
}

void write_header(ByteWriter& out, const RecordTally& tally,
                  const std::vector<std::uint32_t>& colors, const WriteOptions& options) {
  const Extents extents = tally.extents();
  out.u32le(static_cast<std::uint32_t>(stitch_offset_for(colors.size())));
  out.u32le(kFlags);
  out.text(header_timestamp(options));
  out.fill(0, 2);  // no machine version letter
  out.u32le(static_cast<std::uint32_t>(colors.size()));
  out.u32le(tally.points());
  out.u32le(hoop_code(extents));
  for (const int extent : {extents.left, extents.top, extents.right, extents.bottom}) {
    out.u32le(static_cast<std::uint32_t>(extent));
  }
  for (const Hoop& hoop : kEdgeDistanceHoops) {
    for (const std::int32_t margin : edge_distances(extents, hoop)) {
      out.u32le(static_cast<std::uint32_t>(margin));
    }
  }
  for (const std::uint32_t color : colors) out.u32le(color);
  for (std::size_t block = 0; block < colors.size(); ++block) out.u32le(kThreadType);
}

void write_move(BulkByteWriter& out, std::uint8_t code, const EncodedRecord& record) {
  PackedBytes move;
  move.u8(kEscape);
  move.u8(code);
  move.u8(static_cast<std::uint8_t>(record.dx));
  move.u8(static_cast<std::uint8_t>(-record.dy));
  out.put(move);
}

void write_record(BulkByteWriter& out, const EncodedRecord& record) {
  out.room(kLongestRecord);
  switch (record.command) {
    case STITCH:
      out.u16le(static_cast<std::uint16_t>(static_cast<std::uint8_t>(record.dx) |
                                           static_cast<std::uint8_t>(-record.dy) << 8));
      break;
    case JUMP:
      write_move(out, kMove, record);
      break;
    case COLOR_CHANGE:
      write_move(out, kColorChange, record);
      break;
    case END:
      out.u8(kEscape);
      out.u8(kEnd);
      break;
    default:  // trims and stops are already turned into jumps and changes
      break;
  }
}

}  // namespace

std::vector<std::uint8_t> write(const Pattern& pattern, const WriteOptions& options) {
  EncoderLimits limits;
  limits.max_stitch = kMaxMove;
  limits.max_jump = kMaxMove;
  limits.trim = options.write_trims ? TrimStyle::JumpSignal : TrimStyle::Drop;
  limits.trim_signal = {{0, 0}};
  limits.stop = StopStyle::AsColorChange;  // JEF has no stop of its own
  const bool sews = centre_on_origin(pattern, limits);

  // The records stream into the file behind room for the largest header, which is put in front
  // of them once they are counted.
  ByteWriter records;
  records.reserve(stitch_offset_for(kMaxColors) + reservation_for(pattern, kLongestRecord),
                  stitch_offset_for(kMaxColors) + reservation_for(pattern, kStitchRecord));
  RecordTally tally(sews);
  BulkByteWriter record_bytes(records);
  encode_stitches(pattern, limits, [&](const EncodedRecord& record) {
    tally.add(record);
    write_record(record_bytes, record);
  });
  record_bytes.finish();

  // Plain nearest colour per block: two different threads may share an entry, as in the
  // vendor's own files, rather than one of them taking a worse match.
  const BlockThreads threads(pattern);
  const std::size_t blocks = tally.blocks();
  // More colours than this and the file is no longer a JEF file to its readers, ours included.
  if (blocks > kMaxColors) {
    throw DesignWriteError("a JEF file holds at most " + std::to_string(kMaxColors) +
                           " colour blocks, the design has " + std::to_string(blocks));
  }
  std::vector<std::uint32_t> colors(blocks);
  for (std::size_t block = 0; block < colors.size(); ++block) {
    colors[block] = palette_index(threads.color(block));
  }

  ByteWriter header;
  write_header(header, tally, colors, options);
  std::vector<std::uint8_t> file = records.take();
  file.insert(file.begin(), header.bytes().begin(), header.bytes().end());
  return file;
}

}  // namespace jef

std::vector<std::uint8_t> write_jef(const Pattern& pattern) {
  return jef::write(pattern, jef::WriteOptions{});
}

}  // namespace embroidery
