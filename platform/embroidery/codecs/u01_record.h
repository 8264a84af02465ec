#pragma once
// Layout shared by the U01 reader and writer: a 256-byte header, then Barudan records (see
// barudan_record.h).

#include <cstddef>
#include <cstdint>

#include "platform/embroidery/codecs/barudan_record.h"

namespace embroidery::u01 {

using namespace barudan;

inline constexpr std::size_t kHeaderSize = 0x100;
inline constexpr std::size_t kFillerSize = 0x80;  // ASCII '0' in every known file
inline constexpr std::uint8_t kFiller = '0';

}  // namespace embroidery::u01
