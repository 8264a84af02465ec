#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/barudan_record.h"
#include "platform/embroidery/codecs/barudan_stream.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/record_bytes.h"
#include "platform/embroidery/codecs/relative_pen.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

// .dat is used by unrelated vendors. Three layouts of 3-byte records are known; the bytes tell
// them apart: Barudan records set bit 7 in their first byte, Sunstar files have a 256-byte
// header and a small set of control bytes in the third byte, and a third producer's files (no
// header, third byte from another small set) are recognised only when neither fits. None stores
// colours.
namespace embroidery {
namespace {

constexpr std::size_t kDatRecordSize = 3;
// Records looked at to recognise a layout: enough to rule out chance, few enough to stay cheap.
constexpr std::size_t kProbeRecords = 64;

// --- Sunstar ---------------------------------------------------------------------------------

constexpr std::size_t kSunstarHeaderSize = 0x100;
constexpr std::uint8_t kSunstarStitch = 0x07;
constexpr std::uint8_t kSunstarJump = 0x04;
constexpr std::uint8_t kSunstarTrim = 0x80;
constexpr std::uint8_t kSunstarResumeStitch = 0x84;  // the first stitch after a run of jumps
// Written with a stitch's move at every change from sewing to a run of jumps, in designs of one
// colour as well: a stitch, not the colour change some readers make of it.
constexpr std::uint8_t kSunstarLastStitch = 0x87;
constexpr std::uint8_t kSunstarEnd = 0x00;

// --- the third layout --------------------------------------------------------------------------

constexpr std::uint8_t kThirdJump = 0x00;
constexpr std::uint8_t kThirdStitch = 0x01;
constexpr std::uint8_t kThirdTrim = 0x08;
constexpr std::uint8_t kThirdColorChange = 0x09;
constexpr std::uint8_t kThirdEnd = 0x10;

bool one_of(std::uint8_t value, std::initializer_list<std::uint8_t> set) {
  for (const std::uint8_t member : set) {
    if (value == member) return true;
  }
  return false;
}

bool is_sunstar_control(std::uint8_t control) {
  return one_of(control, {kSunstarStitch, kSunstarJump, kSunstarTrim, kSunstarResumeStitch,
                          kSunstarLastStitch, kSunstarEnd});
}

bool is_third_layout_control(std::uint8_t control) {
  return one_of(control, {kThirdJump, kThirdStitch, kThirdTrim, kThirdColorChange, kThirdEnd});
}

// The first records, up to the one `ends` names, all pass `fits`; a layout needs at least one.
template <typename Fits, typename Ends>
bool first_records_fit(ByteCursor records, std::size_t control_at, Fits fits, Ends ends) {
  if (!records.has(kDatRecordSize)) return false;
  for (std::size_t record = 0; record < kProbeRecords && records.has(kDatRecordSize); ++record) {
    const std::uint8_t control = records.bytes(kDatRecordSize)[control_at];
    if (!fits(control)) return false;
    if (ends(control)) break;
  }
  return true;
}

bool looks_like_barudan(ByteCursor file) {
  return first_records_fit(
      file, 0, [](std::uint8_t control) { return (control & barudan::kRecordBit) != 0; },
      [](std::uint8_t control) { return (control & barudan::kCodeMask) == barudan::kEnd; });
}

bool looks_like_sunstar(ByteCursor records) {
  return first_records_fit(records, 2, is_sunstar_control,
                           [](std::uint8_t control) { return control == kSunstarEnd; });
}

bool looks_like_third_layout(ByteCursor file) {
  return first_records_fit(file, 2, is_third_layout_control,
                           [](std::uint8_t control) { return control == kThirdEnd; });
}

// (sign-magnitude x, sign-magnitude y up, control) from offset 0x100.
void read_sunstar(ByteCursor records, Pattern& pattern) {
  RelativePen pen(pattern);
  while (records.has(kDatRecordSize)) {
    const std::size_t start = records.position();
    const int dx = sign_magnitude(records.u8());
    const int dy = -sign_magnitude(records.u8());
    const std::uint8_t control = records.u8();
    switch (control) {
      case kSunstarStitch:
      case kSunstarResumeStitch:
      case kSunstarLastStitch:
        pen.move(dx, dy, STITCH);
        break;
      case kSunstarJump:
        pen.move(dx, dy, JUMP);
        break;
      case kSunstarTrim:
        pen.mark_then_jump(TRIM, dx, dy);
        break;
      case kSunstarEnd:
        return;
      default:  // one not understood: stop rather than misplace what follows
        pattern.damage = ReadDamage{ReadDamage::Kind::kUnknownRecord, records.size() - start};
        return;
    }
  }
  pattern.damage = ReadDamage{ReadDamage::Kind::kNoEndRecord};
}

// (s8 a, s8 b, control) from offset 0, with the axes exchanged: the needle moves by -b across
// and by a downward.
void read_third_layout(ByteCursor records, Pattern& pattern) {
  RelativePen pen(pattern);
  while (records.has(kDatRecordSize)) {
    const std::size_t start = records.position();
    const int a = records.s8();
    const int b = records.s8();
    const std::uint8_t control = records.u8();
    const int dx = -b;
    const int dy = a;
    switch (control) {
      case kThirdStitch:
        pen.move(dx, dy, STITCH);
        break;
      case kThirdJump:
        pen.move(dx, dy, JUMP);
        break;
      case kThirdTrim:
        pen.mark_then_jump(TRIM, dx, dy);
        break;
      case kThirdColorChange:
        pen.mark_then_jump(COLOR_CHANGE, dx, dy);
        break;
      case kThirdEnd:
        return;
      default:
        pattern.damage = ReadDamage{ReadDamage::Kind::kUnknownRecord, records.size() - start};
        return;
    }
  }
  pattern.damage = ReadDamage{ReadDamage::Kind::kNoEndRecord};
}

}  // namespace

// An empty file is an empty design, like any headerless stream of records.
Pattern read_dat(std::span<const std::uint8_t> data) {
  const ByteCursor file(data);
  Pattern pattern;
  if (data.empty()) {
    pattern.end();
    return pattern;
  }
  reserve_large(pattern.stitches, data.size() / kDatRecordSize + 1);
  // Barudan machines mark every record with bit 7; a Sunstar header starts with zeros.
  if (looks_like_barudan(file)) {
    // As in DSB files, a needle command names every colour change, also one that keeps the
    // needle: the Barudan DAT samples change colour there in every other format.
    const BarudanReadOptions options{.same_needle_changes_thread = true};
    if (read_barudan_records(file, options, pattern) == BarudanStream::Read) {
      pattern.end();
      return pattern;
    }
  }
  const ByteCursor sunstar = file.slice(kSunstarHeaderSize, data.size());
  if (looks_like_sunstar(sunstar)) {
    read_sunstar(sunstar, pattern);
  } else if (looks_like_third_layout(file)) {
    read_third_layout(file, pattern);
  } else {
    throw DesignReadError(
        "not a DAT file of a known kind (Barudan, Sunstar or the headerless "
        "kind with the axes exchanged)");
  }
  pattern.end();
  return pattern;
}

}  // namespace embroidery
