#pragma once
// The EXP record stream: 2-byte stitches and 4-byte `80 cc dx dy` commands, y up in the file. An
// EXP file is nothing else; STX files carry the same records behind their header.

#include <cstdint>
#include <optional>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/pattern.h"

namespace embroidery {

// The command bytes after the `80` escape.
inline constexpr std::uint8_t kExpEscape = 0x80;
inline constexpr std::uint8_t kExpColorChange = 0x01;
inline constexpr std::uint8_t kExpJump = 0x04;
inline constexpr std::uint8_t kExpTrim = 0x80;

struct ExpStreamCodes {
  // What `80 02` means: the EXP vendor's jump lead-in, never a stitch there; STX files write
  // their rare long stitches with it.
  int code_02 = JUMP;
};

// Decodes the records from `cursor` to its end into `pattern`, without the closing END. A lone
// last byte and a command cut off by the end are no records. Returns the command code it stopped
// at when it met one it does not know (guessing would misplace every later stitch), and marks the
// pattern as damaged there; otherwise no value.
std::optional<std::uint8_t> read_exp_stream(ByteCursor cursor, const ExpStreamCodes& codes,
                                            Pattern& pattern);

}  // namespace embroidery
