#pragma once
// Byte layout of Singer / Compucon XXX files, shared by the reader and the writer: a 256-byte
// header, two- and five-byte move records and four-byte 0x7F commands, an end marker, and a
// fixed table of 21 colour slots.

#include <cstddef>
#include <cstdint>

namespace embroidery::xxx {

constexpr std::size_t kHeaderSize = 0x100;
constexpr std::size_t kRecordCountOffset = 0x17;
constexpr std::size_t kColorCountOffset = 0x27;
constexpr std::size_t kWidthOffset = 0x2D;
constexpr std::size_t kHeightOffset = 0x2F;
constexpr std::size_t kFinalXOffset = 0x31;
constexpr std::size_t kFinalYOffset = 0x33;
constexpr std::size_t kLeftDistanceOffset = 0x35;
constexpr std::size_t kBottomDistanceOffset = 0x37;
// Where the u32 offset of the end marker lives; one writer leaves it out and starts its
// records here instead.
constexpr std::size_t kEndOffsetField = 0xFC;

// The largest displacement a two-byte stitch holds: a first byte of 0x7D..0x7F is a command.
constexpr int kShortMoveLimit = 124;
// The long forms hold an s16 per axis.
constexpr int kLongMoveLimit = 32767;

constexpr std::uint8_t kLongStitch = 0x7D;
constexpr std::uint8_t kLongJump = 0x7E;
constexpr std::uint8_t kCommand = 0x7F;

// Second bytes after kCommand.
constexpr std::uint8_t kJump = 0x01;
constexpr std::uint8_t kTrim = 0x03;
constexpr std::uint8_t kNextSlot = 0x08;  // kNextSlot + k (k = 1..15) selects slot k
constexpr std::uint8_t kLastSlotSelect = 0x17;
constexpr std::uint8_t kEnd = 0x18;
constexpr std::uint8_t kEndMarker = 0x7F;  // 7F 7F xx yy; the colour table follows

// Third and fourth bytes of the end marker the writer uses.
constexpr std::uint8_t kEndMarkerTail[2] = {0x02, 0x14};

constexpr std::size_t kSlotCount = 21;
constexpr int kHighestSelectableSlot = kLastSlotSelect - kNextSlot;  // 15
constexpr std::size_t kTablePrefix = 2;                              // 00 00 before the slots
// After the slots: one 00 FF FF FF entry and 00 01.
constexpr std::uint32_t kTableTrailerColor = 0xFFFFFF;
constexpr std::uint16_t kTableEnd = 0x0001;

}  // namespace embroidery::xxx
