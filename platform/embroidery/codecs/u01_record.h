#pragma once
// Layout shared by the U01 reader and writer: a 256-byte header, then 3-byte records
// (control, |dy|, |dx|) whose control byte holds the sign bits and a command code.

#include <cstddef>
#include <cstdint>

namespace embroidery::u01 {

inline constexpr std::size_t kHeaderSize = 0x100;
inline constexpr std::size_t kRecordSize = 3;
inline constexpr std::size_t kFillerSize = 0x80;  // ASCII '0' in every known file
inline constexpr std::uint8_t kFiller = '0';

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

}  // namespace embroidery::u01
