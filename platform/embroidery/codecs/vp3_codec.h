#pragma once
// Pfaff / Husqvarna Viking VP3: the block layout both the reader and the writer rely on. All
// integers are big-endian; header positions are micrometres with y up, stitch deltas tenths of
// a millimetre with y down.

#include <array>
#include <cstdint>

namespace embroidery::vp3 {

using Tag = std::array<std::uint8_t, 3>;

constexpr std::array<std::uint8_t, 6> kMagic{'%', 'v', 's', 'm', '%', 0};
constexpr Tag kSummaryTag{0x00, 0x02, 0x00};
constexpr Tag kDesignTag{0x00, 0x03, 0x00};
constexpr Tag kColorBlockTag{0x00, 0x05, 0x00};
constexpr Tag kStitchRunTag{0x00, 0x01, 0x00};
constexpr Tag kStitchRunLeadIn{0x0A, 0xF6, 0x00};

constexpr int kMicrometresPerUnit = 100;  // header positions against stitch tenths of a mm
constexpr int kMaxShortMove = 127;
constexpr int kMaxLongMove = 32767;

constexpr std::uint8_t kEscape = 0x80;
constexpr std::uint8_t kNull = 0x00;
constexpr std::uint8_t kLongMove = 0x01;
constexpr std::uint8_t kLongMoveClose = 0x02;  // follows the two s16 of a long move
constexpr std::uint8_t kTrim = 0x03;

}  // namespace embroidery::vp3
