#pragma once
// The Barudan 3-byte record (control, |dy|, |dx|) that U01, DSB and the Barudan DAT files share:
// bit 7 of the control byte is always set, bits 6 and 5 are the signs of y (in the file's y-up
// sense) and x, and the low five bits are the command code.

#include <cstddef>
#include <cstdint>

namespace embroidery::barudan {

inline constexpr std::size_t kRecordSize = 3;

inline constexpr std::uint8_t kRecordBit = 0x80;  // set in every record
inline constexpr std::uint8_t kNegativeY = 0x40;  // in the file's y-up sense
inline constexpr std::uint8_t kNegativeX = 0x20;
inline constexpr std::uint8_t kCodeMask = 0x1F;

inline constexpr std::uint8_t kStitch = 0x00;
inline constexpr std::uint8_t kJump = 0x01;
inline constexpr std::uint8_t kFastStitch = 0x02;
inline constexpr std::uint8_t kFastJump = 0x03;
inline constexpr std::uint8_t kSlowStitch = 0x04;
inline constexpr std::uint8_t kSlowJump = 0x05;
inline constexpr std::uint8_t kTopTrim = 0x06;
inline constexpr std::uint8_t kBobbinTrim = 0x07;   // what writers use for a trim
inline constexpr std::uint8_t kStop = 0x08;         // C00
inline constexpr std::uint8_t kFirstNeedle = 0x09;  // C01; needle k is kStop + k
inline constexpr std::uint8_t kLastNeedle = 0x17;   // C15
inline constexpr std::uint8_t kEnd = 0x18;

}  // namespace embroidery::barudan
