#pragma once
// Colours for blocks whose design gives none, so that neighbouring blocks still differ on a
// machine's screen or in a picture. A fixed sequence keeps the output deterministic.

#include <array>
#include <cstddef>
#include <cstdint>

namespace embroidery {

// Black, red, blue, green, orange, purple, yellow, brown: entries of the Janome palette, so a
// JEF file written from a colourless design uses exactly these.
constexpr std::array<std::uint32_t, 8> kFallbackThreadColors = {
    0x000000, 0xFF0000, 0x0B2F84, 0x237336, 0xFF6600, 0xAB5A96, 0xFFFF17, 0xB1704E};

constexpr std::uint32_t fallback_thread_color(std::size_t block) {
  return kFallbackThreadColors[block % kFallbackThreadColors.size()];
}

}  // namespace embroidery
