// Pfaff PCS, PCD, PCQ and PCM: a colour table and 9-byte records of absolute fixed-point
// positions. PCS, PCD and PCQ share one little-endian layout (only the extension differs); PCM is
// its big-endian relative, with palette indices in place of RGB entries.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"
#include "platform/embroidery/palettes.h"

namespace embroidery {
namespace {

constexpr std::uint8_t kVersion = 0x32;  // '2' in every file of every producer seen
constexpr std::size_t kPcsRecordSize = 9;
constexpr std::size_t kControlByte = 8;
constexpr std::uint8_t kColorChangeBit = 0x01;
constexpr std::uint8_t kJumpBit = 0x04;
constexpr std::uint8_t kPcsStitch = 0x00;

// Positions are fixed point with 8 fraction bits. In the native unit of 1/6 mm a tenth of a
// millimetre is 0.6 units, i.e. 153.6 raw steps.
constexpr double kRawPerTenthSixthMm = 256.0 * 3 / 5;
// One producer writes PCM positions in a unit of 1/0.5859375 tenths: exactly 150 raw steps per
// tenth of a millimetre, so every position it writes lies on that grid.
constexpr std::int32_t kRawPerTenthPcmGrid = 150;
// No machine's field reaches a metre from the origin. The format holds positions up to 1.4 km,
// and a record that far out is damage, not a stitch: moving there would turn every such 9-byte
// record into thousands of moves in the file a design is converted to.
constexpr double kMaxPositionTenths = 10'000;

struct PcsLayout {
  const char* name;
  bool big_endian;
  std::size_t table_entry_bytes;  // R, G, B, 0 in PCS; a u16 palette index in PCM
};

constexpr PcsLayout kPcsLayout{"PCS", false, 4};
constexpr PcsLayout kPcmLayout{"PCM", true, 2};

struct Record {
  std::int32_t x = 0;
  std::int32_t y = 0;  // y up
  std::uint8_t control = 0;
  // A colour change carries the colour's index in the low byte of its x.
  std::uint8_t color_index() const { return static_cast<std::uint8_t>(x & 0xFF); }
  bool is_color_change() const { return control & kColorChangeBit; }
  bool is_jump() const { return !is_color_change() && (control & kJumpBit); }
  bool is_stitch() const { return control == kPcsStitch; }
};

struct FileParts {
  std::span<const std::uint8_t> table;
  std::uint16_t table_entries = 0;
  std::span<const std::uint8_t> records;  // whole records, trailing zero padding dropped
};

// Files end in padding without an end record: whole all-zero records (which would read as a
// stitch at the hoop's origin) and a few stray bytes.
std::span<const std::uint8_t> records_without_padding(std::span<const std::uint8_t> body) {
  std::size_t count = body.size() / kPcsRecordSize;
  while (count > 0) {
    const auto last = body.subspan((count - 1) * kPcsRecordSize, kPcsRecordSize);
    if (std::any_of(last.begin(), last.end(), [](std::uint8_t byte) { return byte != 0; })) break;
    --count;
  }
  return body.first(count * kPcsRecordSize);
}

FileParts split_file(std::span<const std::uint8_t> data, const PcsLayout& layout) {
  ByteCursor cursor(data);
  const std::uint8_t version = cursor.u8();
  cursor.skip(1);  // hoop code: producers write it regardless of the extension
  const std::uint16_t entries = layout.big_endian ? cursor.u16be() : cursor.u16le();
  if (!cursor.ok())
    throw DesignReadError(std::string(layout.name) + " file too short for its header");
  if (version != kVersion) {
    throw DesignReadError("not a " + std::string(layout.name) +
                          " file: it does not start with '2'");
  }
  FileParts parts;
  parts.table_entries = entries;
  parts.table = cursor.bytes(std::size_t{entries} * layout.table_entry_bytes);
  cursor.skip(2);  // a record count too unreliable to use: some producers write far too few
  if (!cursor.ok()) {
    throw DesignReadError(std::string(layout.name) + " file ends inside its colour table");
  }
  parts.records = records_without_padding(data.subspan(cursor.position()));
  if (parts.records.empty()) {
    throw DesignReadError(std::string(layout.name) + " file has no records after its header");
  }
  return parts;
}

template <bool kBigEndian>
[[gnu::always_inline]] inline std::int32_t s32_at(std::span<const std::uint8_t, kPcsRecordSize> bytes,
                                                  std::size_t at) {
  const std::uint32_t b0 = bytes[at], b1 = bytes[at + 1], b2 = bytes[at + 2], b3 = bytes[at + 3];
  return static_cast<std::int32_t>(kBigEndian ? b0 << 24 | b1 << 16 | b2 << 8 | b3
                                              : b3 << 24 | b2 << 16 | b1 << 8 | b0);
}

// The records span holds whole records only, so every index below its count is in bounds; this
// runs once or twice per stitch, hence fixed-size spans instead of a cursor per record, and the
// byte order as a template argument.
template <bool kBigEndian>
[[gnu::always_inline]] inline Record record_at(std::span<const std::uint8_t> records,
                                               std::size_t index) {
  const auto bytes = records.subspan(index * kPcsRecordSize).first<kPcsRecordSize>();
  return {s32_at<kBigEndian>(bytes, 0), s32_at<kBigEndian>(bytes, 4), bytes[kControlByte]};
}

// The PCM unit: the grid's when every position lies on it, otherwise the PCS unit. Files of the
// 1/6 mm producers land on the grid only at multiples of 12.5 mm, which no real design keeps to.
double pcm_raw_per_tenth(const FileParts& parts) {
  bool any_off_origin = false;
  const std::size_t count = parts.records.size() / kPcsRecordSize;
  for (std::size_t index = 0; index < count; ++index) {
    const Record record = record_at<true>(parts.records, index);
    if (record.is_color_change()) continue;
    if (record.x % kRawPerTenthPcmGrid != 0 || record.y % kRawPerTenthPcmGrid != 0) {
      return kRawPerTenthSixthMm;
    }
    any_off_origin = any_off_origin || record.x != 0 || record.y != 0;
  }
  return any_off_origin ? kRawPerTenthPcmGrid : kRawPerTenthSixthMm;
}

// The thread a colour-change record selects.
class ColorSource {
 public:
  ColorSource(const FileParts& parts, const PcsLayout& layout) : parts_(parts), layout_(layout) {
    if (!layout.big_endian) pcs_has_colors_ = pcs_table_has_colors();
  }

  // A file whose table is all black expects a companion colour file we do not read: it has no
  // colours of its own.
  bool has_colors() const { return layout_.big_endian || pcs_has_colors_; }

  // PCS indices name a table entry. PCM indices name a palette colour directly: the table of a
  // PCM file lists each block's palette index in sewing order, and the change records carry the
  // same numbers.
  PatternThread thread(std::uint8_t index) const {
    if (layout_.big_endian) return pcm_color(index);
    if (index >= parts_.table_entries) return PatternThread{};
    const auto entry = parts_.table.subspan(std::size_t{index} * layout_.table_entry_bytes, 3);
    PatternThread thread;
    thread.color = std::uint32_t{entry[0]} << 16 | std::uint32_t{entry[1]} << 8 | entry[2];
    return thread;
  }

  // The first block's thread when no change record selects one: the table's first entry.
  PatternThread first_thread() const {
    if (parts_.table_entries == 0) return PatternThread{};
    if (!layout_.big_endian) return thread(0);
    return pcm_color(std::size_t{parts_.table[0]} << 8 | parts_.table[1]);
  }

 private:
  static PatternThread pcm_color(std::size_t index) {
    const std::vector<PatternThread>& palette = pcm_thread_palette();
    return index < palette.size() ? palette[index] : PatternThread{};
  }

  bool pcs_table_has_colors() const {
    for (std::size_t entry = 0; entry < parts_.table_entries; ++entry) {
      const auto rgb = parts_.table.subspan(entry * layout_.table_entry_bytes, 3);
      if (rgb[0] != 0 || rgb[1] != 0 || rgb[2] != 0) return true;
    }
    return false;
  }

  const FileParts& parts_;
  const PcsLayout& layout_;
  bool pcs_has_colors_ = false;
};

template <bool kBigEndian>
Pattern read_family(std::span<const std::uint8_t> data, const PcsLayout& layout) {
  const FileParts parts = split_file(data, layout);
  const double raw_per_tenth = kBigEndian ? pcm_raw_per_tenth(parts) : kRawPerTenthSixthMm;
  const ColorSource colors(parts, layout);
  const std::size_t count = parts.records.size() / kPcsRecordSize;

  Pattern pattern;
  reserve_large(pattern.stitches, count + 1);
  std::vector<PatternThread> threads;
  double x = 0;
  double y = 0;
  for (std::size_t index = 0; index < count; ++index) {
    const Record record = record_at<kBigEndian>(parts.records, index);
    if (record.is_color_change()) {
      // The first record selects the starting colour; no change happens there. A change moves
      // nothing: its position holds the index.
      if (index > 0) pattern.add(x, y, COLOR_CHANGE);
      threads.push_back(colors.thread(record.color_index()));
      continue;
    }
    const double record_x = record.x / raw_per_tenth;
    const double record_y = -(record.y / raw_per_tenth);
    const bool known = record.is_jump() || record.is_stitch();
    const bool in_reach =
        std::abs(record_x) <= kMaxPositionTenths && std::abs(record_y) <= kMaxPositionTenths;
    if (!known || !in_reach) {
      if (index == 0) {
        throw DesignReadError("not a " + std::string(layout.name) + " file: " +
                              (known ? "first position out of any hoop's reach"
                                     : "unknown record control " + std::to_string(record.control)));
      }
      // Stop rather than guess. The files have no end record and an unreliable count, so this is
      // the one thing that tells that a design broke off.
      pattern.damage = ReadDamage{ReadDamage::Kind::kUnknownRecord, (count - index) * kPcsRecordSize};
      break;
    }
    if (threads.empty()) threads.push_back(colors.first_thread());
    x = record_x;
    y = record_y;
    pattern.add(x, y, record.is_jump() ? JUMP : STITCH);
  }
  pattern.end();
  if (colors.has_colors()) pattern.threadlist = std::move(threads);
  return pattern;
}

}  // namespace

Pattern read_pcs(std::span<const std::uint8_t> data) {
  return read_family<false>(data, kPcsLayout);
}

Pattern read_pcm(std::span<const std::uint8_t> data) {
  return read_family<true>(data, kPcmLayout);
}

}  // namespace embroidery
