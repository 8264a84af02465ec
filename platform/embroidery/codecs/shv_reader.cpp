#include <string>
#include <vector>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/relative_pen.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"
#include "platform/embroidery/palettes.h"

namespace embroidery {
namespace {

// Husqvarna Viking SHV, big-endian throughout: a text banner, the design name, a 4-bit preview,
// a design header, one record per colour, then the stitch data to the end of the file.
constexpr std::size_t kBannerSize = 0x56;
constexpr std::size_t kPreviewSizeFieldsSize = 4;  // two repeated half sizes after width, height
constexpr std::size_t kDesignHeaderSize = 18;
constexpr std::size_t kColorRecordSize = 14;
constexpr std::size_t kColorRecordAfterIndex = kColorRecordSize - 5;  // zeros and a start point

constexpr std::uint8_t kShvEscape = 0x80;
constexpr std::uint8_t kShvJump = 0x01;        // `80 01` + s16 dx + s16 dy; later moves are jumps
constexpr std::uint8_t kLeaveJumps = 0x02;  // later moves are stitches again
constexpr std::uint8_t kShvMarker = 0x03;      // no effect
constexpr std::size_t kJumpOperandSize = 4;
// Colours change by counting "units": 3 for a long jump record, 1 for any other record.
constexpr std::uint32_t kJumpUnits = 3;

struct ColorBlock {
  std::uint32_t units = 0;
  std::uint8_t palette_index = 0;
};

struct ShvLayout {
  std::string name;
  std::vector<ColorBlock> colors;
  std::size_t stitch_offset = 0;
};

std::string printable(const std::string& text) {
  for (const char c : text) {
    if (c < 0x20 || c > 0x7E) return {};
  }
  return text;
}

ShvLayout read_layout(ByteCursor& cursor) {
  ShvLayout layout;
  cursor.seek(kBannerSize);  // its text differs between producers; some leave it blank
  layout.name = printable(cursor.text(cursor.u8()));
  const std::size_t width = cursor.u8();
  const std::size_t height = cursor.u8();
  cursor.skip(kPreviewSizeFieldsSize + (height + 1) / 2 * width);
  const std::size_t colors = cursor.u8();
  cursor.skip(kDesignHeaderSize);
  layout.colors.reserve(colors);
  for (std::size_t color = 0; color < colors; ++color) {
    ColorBlock block;
    block.units = cursor.u32be();
    block.palette_index = cursor.u8();
    cursor.skip(kColorRecordAfterIndex);
    layout.colors.push_back(block);
  }
  if (!cursor.ok()) throw DesignReadError("SHV file ends before its stitch data");
  // The data starts right after the colour records. Readers that start two bytes earlier sew the
  // last record's y as a first stitch and shift the whole design.
  layout.stitch_offset = cursor.position();
  return layout;
}

class ShvStitchReader {
 public:
  ShvStitchReader(const std::vector<ColorBlock>& colors, Pattern& pattern)
      : colors_(colors), pattern_(pattern), pen_(pattern) {}

  void read(ByteCursor cursor) {
    while (cursor.has(2)) {
      const std::size_t start = cursor.position();
      change_color_when_due();
      const std::uint8_t first = cursor.u8();
      const std::uint8_t second = cursor.u8();
      if (first != kShvEscape) {
        pen_.move(static_cast<std::int8_t>(first), static_cast<std::int8_t>(second),
                  jumping_ ? JUMP : STITCH);
        ++units_;
        continue;
      }
      if (second == kShvJump) {
        if (!cursor.has(kJumpOperandSize)) break;  // cut off by the end of the file
        const int dx = cursor.s16be();
        const int dy = cursor.s16be();
        pen_.move(dx, dy, JUMP);
        jumping_ = true;
        units_ += kJumpUnits;
      } else if (second == kLeaveJumps) {
        jumping_ = false;
        ++units_;
      } else if (second == kShvMarker) {
        ++units_;
      } else {
        // An unknown code: stop rather than guess.
        pattern_.damage = ReadDamage{ReadDamage::Kind::kUnknownRecord, cursor.size() - start};
        return;
      }
    }
    if (const std::uint64_t missing = units_still_due(); missing > 0)
      pattern_.damage = ReadDamage{ReadDamage::Kind::kRecordsMissing, missing};
  }

 private:
  // Before a record: once the current colour has all its units, the next colour begins. After the
  // last colour nothing changes, since some producers' counts fall short of the data.
  void change_color_when_due() {
    while (color_ + 1 < colors_.size() && units_ >= colors_[color_].units) {
      pen_.mark(COLOR_CHANGE);
      ++color_;
      units_ = 0;
    }
  }

  // The data has no end code, but the colour records count the units of every colour: when the
  // data ends before the last colour has them all, it was cut short. A jump counts as three.
  std::uint64_t units_still_due() const {
    if (colors_.empty()) return 0;
    std::uint64_t due = colors_[color_].units > units_ ? colors_[color_].units - units_ : 0;
    for (std::size_t later = color_ + 1; later < colors_.size(); ++later)
      due += colors_[later].units;
    return due;
  }

  const std::vector<ColorBlock>& colors_;
  Pattern& pattern_;
  std::size_t color_ = 0;
  std::uint32_t units_ = 0;
  bool jumping_ = false;
  RelativePen pen_;
};

}  // namespace

Pattern read_shv(std::span<const std::uint8_t> data) {
  ByteCursor cursor(data);
  const ShvLayout layout = read_layout(cursor);
  Pattern pattern;
  const std::vector<PatternThread>& palette = shv_thread_palette();
  for (const ColorBlock& block : layout.colors)
    pattern.threadlist.push_back(palette[block.palette_index % palette.size()]);
  if (!layout.name.empty()) pattern.metadata["name"] = layout.name;
  reserve_large(pattern.stitches, cursor.remaining() / 2 + layout.colors.size() + 1);
  ShvStitchReader(layout.colors, pattern).read(cursor.slice(layout.stitch_offset, cursor.remaining()));
  pattern.end();
  return pattern;
}

}  // namespace embroidery
