/*
 * Builds seven read-only format images from one design so the readers can be benchmarked without a
 * writer for them. PCS and PCM are written record by record from the stitches. PHB, PHC, SEW and
 * JPX wrap a stitch stream cut once out of a PEC or JEF image that the library writes, and share
 * the header helpers below. Each wrapper sizes its palette tables from color_blocks and patches
 * header offsets only after the variable-length part is written.
 */
#pragma once
// Bench files for one group of read-only formats (see inputs.h): PCS and PCM (absolute records
// made here), PHB and PHC (around the stream of a PEC file we write), SEW and JPX (around the
// stream of a JEF file we write), STX (around an EXP file we write).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/format_table.h"

namespace tabled_d {

// There is always one more block than colour changes, so a design with 2 changes has 3 blocks and
// one with none still has 1.
inline std::size_t color_blocks(const embroidery::Pattern& design) {
  return embroidery::count_color_changes(design) + 1;
}

// PCS (little-endian, 1/6 mm) or PCM (big-endian, on the 150-steps-per-tenth grid).
inline std::vector<std::uint8_t> absolute_records(const embroidery::Pattern& design, bool pcm) {
  embroidery::ByteWriter out;
  out.reserve(design.stitches.size() * 9 + 256);
  // Capped at the 16 palette entries written below. With 20 blocks, blocks is 16 and the 17th
  // change record wraps back to index 0.
  const std::size_t blocks = std::min<std::size_t>(color_blocks(design), 16);
  auto u16 = [&](std::uint16_t value) { pcm ? out.u16be(value) : out.u16le(value); };
  auto u32 = [&](std::int32_t value) {
    pcm ? out.u32be(static_cast<std::uint32_t>(value))
        : out.u32le(static_cast<std::uint32_t>(value));
  };
  // Both branches take tenths of a millimetre. PCM rounds first, then multiplies: 12.4 becomes 12,
  // then 1800. PCS scales first, then rounds: 12.4 × 153.6 = 1904.64, which becomes 1905.
  auto raw = [&](double tenths) {
    return pcm ? static_cast<std::int32_t>(150 * std::lround(tenths))
               : static_cast<std::int32_t>(std::lround(tenths * 153.6));
  };
  out.u8(0x32);
  out.u8(3);
  u16(16);
  // All 16 entries are written whatever the block count. Entry 15 in PCS is 190, 0x80, 50, 0.
  for (std::size_t entry = 0; entry < 16; ++entry) {
    if (pcm) {
      out.u16be(static_cast<std::uint16_t>(entry));
    } else {
      out.u8(static_cast<std::uint8_t>(40 + 10 * entry));
      out.u8(0x80);
      out.u8(static_cast<std::uint8_t>(200 - 10 * entry));
      out.u8(0);
    }
  }
  u16(0);
  std::size_t block = 0;
  // Each call writes one 9-byte record (two u32 and a flag byte), the same size as a stitch
  // record. The post-increment makes the opening record select block 0 and the stream's first
  // colour change select block 1.
  auto change = [&] {
    u32(static_cast<std::int32_t>(block++ % blocks));
    u32(0);
    out.u8(0x03);
  };
  change();
  for (const embroidery::Stitch& stitch : design.stitches) {
    if (stitch.command == embroidery::COLOR_CHANGE) {
      change();
    } else if (stitch.command == embroidery::STITCH || stitch.command == embroidery::JUMP) {
      u32(raw(stitch.x));
      u32(raw(-stitch.y));
      out.u8(stitch.command == embroidery::JUMP ? 0x04 : 0x00);
    }
  }
  // One record's worth of zero bytes.
  out.fill(0, 9);  // the padding record producers end with
  return out.take();
}

// The stitch stream of a PEC file we write: its section length sits 514 bytes into the block.
inline std::vector<std::uint8_t> pec_stream(const embroidery::Pattern& design) {
  const std::vector<std::uint8_t> pec = embroidery::write_bytes_as("PEC", design);
  embroidery::ByteCursor cursor(pec);
  cursor.seek(8 + 514);
  // The stored value counts 16 bytes more than the stream, which begins 528 bytes into the block.
  // A stored 1016 yields a 1000-byte stream.
  const std::size_t length = cursor.u24le() - 16;
  return {pec.begin() + 8 + 528, pec.begin() + static_cast<std::ptrdiff_t>(8 + 528 + length)};
}

// For 3 blocks this writes indices 1, 2, 3 and then 684 zero bytes. A 65th block would reuse index
// 1.
inline void pec_header_tail(embroidery::ByteWriter& out, std::size_t blocks) {
  out.u16le(48);
  out.u16le(38);
  out.u8(6);
  out.u16le(static_cast<std::uint16_t>(blocks));
  for (std::size_t block = 0; block < blocks; ++block)
    out.u8(static_cast<std::uint8_t>(1 + block % 64));
  out.fill(0, blocks * 228);
}

// lead_in is the zero gap before the stream: PHC passes 25 and PHB passes 17.
inline void pec_stitch_section(embroidery::ByteWriter& out, std::size_t blocks, std::size_t lead_in,
                               const std::vector<std::uint8_t>& stream) {
  out.append(std::vector<std::uint8_t>{0x00, 0x00, 0x32, 0x00, 0x00, 0x3C, 0x2D, 0x00, 0x00, 0x32});
  out.u8(static_cast<std::uint8_t>(blocks));
  for (std::size_t block = 0; block < blocks; ++block)
    out.u8(static_cast<std::uint8_t>(1 + block % 64));
  out.fill(0, lead_in);
  out.append(stream);
}

inline std::vector<std::uint8_t> phc(const embroidery::Pattern& design,
                                     const std::vector<std::uint8_t>& stream) {
  const std::size_t blocks = color_blocks(design);
  embroidery::ByteWriter out;
  out.text("#PHC0001");
  out.fill(' ', 36);
  // 8 text bytes and 36 spaces make 44, so 28 zero bytes pad the header to 0x48.
  out.fill(0, 0x48 - out.size());
  pec_header_tail(out, blocks);
  out.u16le(1);
  // Patched only now, because the tail before it grows with the block count.
  out.patch_u32le(0x30, static_cast<std::uint32_t>(out.size() - 46));
  out.u16le(42);
  out.fill(0, 42);
  out.u32le(90);
  out.fill(0, 90);
  pec_stitch_section(out, blocks, 25, stream);
  return out.take();
}

inline std::vector<std::uint8_t> phb(const embroidery::Pattern& design,
                                     const std::vector<std::uint8_t>& stream) {
  const std::size_t blocks = color_blocks(design);
  embroidery::ByteWriter out;
  out.text("#PHB0003");
  out.fill(' ', 72);
  // 8 text bytes and 72 spaces make 80, so 28 zero bytes reach 0x6C.
  out.fill(0, 0x6C - out.size());
  pec_header_tail(out, blocks);
  out.patch_u32le(0x54, static_cast<std::uint32_t>(out.size() - 0x52));
  out.u32le(4);
  out.fill(0, 2);
  out.u32le(4);
  out.u32le(0);
  pec_stitch_section(out, blocks, 17, stream);
  return out.take();
}

// The stitch stream of a JEF file we write, from the offset its header gives.
inline std::vector<std::uint8_t> jef_stream(const embroidery::Pattern& design) {
  const std::vector<std::uint8_t> jef = embroidery::write_bytes_as("JEF", design);
  embroidery::ByteCursor cursor(jef);
  // The first u32 of the JEF image is where its stream starts; the stream runs to the end of the
  // file.
  const std::size_t offset = cursor.u32le();
  return {jef.begin() + static_cast<std::ptrdiff_t>(offset), jef.end()};
}

inline std::vector<std::uint8_t> sew(const embroidery::Pattern& design,
                                     const std::vector<std::uint8_t>& stream) {
  const std::size_t blocks = color_blocks(design);
  embroidery::ByteWriter out;
  out.u16le(static_cast<std::uint16_t>(blocks));
  for (std::size_t block = 0; block < blocks; ++block)
    out.u16le(static_cast<std::uint16_t>(1 + block % 78));
  // The stream always begins at 0x1D78, after the zero-padded count and index table.
  out.fill(0, 0x1D78 - out.size());
  out.append(stream);
  return out.take();
}

inline std::vector<std::uint8_t> jpx(const embroidery::Pattern& design,
                                     const std::vector<std::uint8_t>& stream) {
  const std::size_t blocks = color_blocks(design);
  embroidery::ByteWriter out;
  out.fill(0, 0x20);
  out.u32le(static_cast<std::uint32_t>(blocks));
  out.fill(0, 0x3C - out.size());
  for (std::size_t block = 0; block < blocks; ++block)
    out.u32le(static_cast<std::uint32_t>(1 + block % 78));
  // Offset 0 receives the header size, which is where the stream begins. For 3 blocks that is 0x3C
  // + 12 = 72.
  out.patch_u32le(0, static_cast<std::uint32_t>(out.size()));
  out.append(stream);
  return out.take();
}

inline std::vector<std::uint8_t> stx(const embroidery::Pattern& design) {
  embroidery::ByteWriter out;
  // The length argument keeps the trailing NUL, which a plain C string would drop.
  out.text(std::string("STX1.10\0", 8));
  out.u32le(48);
  out.u32le(0x20);
  // The header is 8 + 16 + 8 = 0x20 bytes and the 16 three-byte colours end at 0x20 + 48. The 100
  // two-byte indices therefore end at 0x20 + 48 + 200, where the EXP image is appended.
  out.u32le(0x20 + 48);
  out.u32le(0x20 + 48 + 200);
  out.fill(0, 8);
  for (int entry = 0; entry < 16; ++entry) {
    out.u8(static_cast<std::uint8_t>(entry * 4));
    out.u8(63);
    out.u8(static_cast<std::uint8_t>(63 - entry * 4));
  }
  for (int entry = 0; entry < 100; ++entry) out.u16be(static_cast<std::uint16_t>(1 + entry % 15));
  out.append(embroidery::write_bytes_as("EXP", design));
  return out.take();
}

}  // namespace tabled_d

inline std::vector<ReadOnlyInput> tabled_d_inputs(const embroidery::Pattern& design) {
  // Each borrowed stream is written once and shared by its two wrappers.
  const std::vector<std::uint8_t> pec = tabled_d::pec_stream(design);
  const std::vector<std::uint8_t> jef = tabled_d::jef_stream(design);
  return {
      {"PCS", tabled_d::absolute_records(design, false)},
      {"PCM", tabled_d::absolute_records(design, true)},
      {"PHB", tabled_d::phb(design, pec)},
      {"PHC", tabled_d::phc(design, pec)},
      {"SEW", tabled_d::sew(design, jef)},
      {"JPX", tabled_d::jpx(design, jef)},
      {"STX", tabled_d::stx(design)},
  };
}
