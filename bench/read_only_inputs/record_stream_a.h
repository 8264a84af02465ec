/*
 * Builds, from one design, a byte image for each of ten read-only formats and returns them
 * labelled by format name. record_stream_a_inputs encodes the design three times: with 127 as the
 * longest move, with the DST maximum, and as a half-size copy with 31. Each format writer walks
 * one of those record lists and turns each record into a few bytes, dropping those the format has
 * no code for. Headers are fixed-length text or padding. The writers share no state, and only CSD
 * is ciphered, after its plain bytes are complete.
 */
#pragma once
// Bench files for one group of read-only formats (see inputs.h): 10O, 100, CSD, DAT, DSB, EXY,
// TAP, STC, INB and MIT, made from the design's records as the stitch encoder splits them for
// each format's longest move. Only what the readers look at is written: the headers are blank
// where a reader skips them.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/embroidery/codecs/csd_cipher.h"
#include "platform/embroidery/codecs/dst_record.h"
#include "platform/embroidery/stitch_encoder.h"

namespace record_stream_a {

using Bytes = std::vector<std::uint8_t>;
using embroidery::EncodedRecord;

// Stitch and jump limits are both `longest`, and stops are asked for as colour changes. None of
// the writers below has a STOP case, so a STOP record would fall to their default, the stitch
// code.
inline std::vector<EncodedRecord> records_of(const embroidery::Pattern& design, int longest) {
  embroidery::EncoderLimits limits;
  limits.max_stitch = longest;
  limits.max_jump = longest;
  limits.stop = embroidery::StopStyle::AsColorChange;
  return embroidery::encode_stitches(design, limits);
}

// The sign goes in a separate control bit, so only the absolute value is kept, cut to one byte:
// -127 gives 127.
inline std::uint8_t magnitude(int value) {
  return static_cast<std::uint8_t>(std::abs(value));
}

// (control, |dy|, |dx|) with x sign 0x20 and y-up sign 0x40: 10O and, encrypted, CSD.
inline Bytes toyota_records(const std::vector<EncodedRecord>& records) {
  // Three leading bytes, then exactly three per record, so n records make a file of 3 + 3n bytes.
  Bytes out = {0x8A, 0, 0};
  for (const EncodedRecord& record : records) {
    std::uint8_t control = 0x80;
    switch (record.command) {
      case embroidery::JUMP:
        control = 0x90;
        break;
      case embroidery::TRIM:
        control = 0x81;
        break;
      case embroidery::COLOR_CHANGE:
        control = 0x85;
        break;
      case embroidery::END:
        control = 0x87;
        break;
      default:
        break;
    }
    // Signs are bits set over the magnitudes: dx -5, dy 3 on a stitch gives control 0x80|0x20|0x40
    // = 0xE0, followed by 3 then 5.
    if (record.dx < 0) control |= 0x20;
    if (record.dy > 0) control |= 0x40;  // downward is a negative y up
    out.insert(out.end(), {control, magnitude(record.dy), magnitude(record.dx)});
  }
  return out;
}

inline Bytes csd_file(const embroidery::Pattern& design,
                      const std::vector<EncodedRecord>& records) {
  Bytes plain = {0x7C, 0x4B, 0xC3, 0x74, 0x00, 0x00, 0x53, 0xA4};
  // Sixteen slots are always written. Threads past the sixteenth are dropped, and missing or
  // colourless ones give 0, so a 12-thread design leaves four zero slots.
  for (std::size_t color = 0; color < 16; ++color) {
    const std::uint32_t rgb =
        color < design.threadlist.size() ? design.threadlist[color].color.value_or(0) : 0;
    // Red, green, blue, each the low byte of its shift: 0x204080 gives 0x20, 0x40, 0x80.
    plain.insert(plain.end(),
                 {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                  static_cast<std::uint8_t>(rgb)});
  }
  plain.insert(plain.end(), {0x7F, 0x7F});
  for (std::uint8_t block = 0; block < 14; ++block) plain.push_back(block);
  const Bytes body = toyota_records(records);
  plain.insert(plain.end(), body.begin(), body.end());
  // The cipher's inverse, type 0: the key position is the file offset.
  const embroidery::csd::MaskTables masks = embroidery::csd::mask_tables(0x0C);
  // This runs over the finished buffer, so the colour table, block numbers and records past
  // kIdentifierSize are all masked. Each byte has a subtract-mask value added (wrapping at 256)
  // and is then XORed with an xor-mask value, both chosen by file offset modulo their table sizes.
  for (std::size_t offset = embroidery::csd::kIdentifierSize; offset < plain.size(); ++offset) {
    plain[offset] = static_cast<std::uint8_t>(
        static_cast<std::uint8_t>(plain[offset] +
                                  masks.subtract[offset % embroidery::csd::kSubtractMaskSize]) ^
        masks.xor_mask[offset % embroidery::csd::kXorMaskSize]);
  }
  return plain;
}

// One sign bit over the magnitude, not two's complement: -5 gives 0x85 and 5 gives 0x05.
inline std::uint8_t sign_magnitude(int value) {
  return static_cast<std::uint8_t>(value < 0 ? 0x80 | -value : value);
}

// Four bytes per record and no leading bytes: control, a zero, x, then y negated so that downward
// is negative.
inline Bytes toyota_100_records(const std::vector<EncodedRecord>& records) {
  Bytes out;
  for (const EncodedRecord& record : records) {
    // Any command the switch does not name, stitches included, keeps this code.
    std::uint8_t control = 0x61;
    switch (record.command) {
      case embroidery::JUMP:
        control = 0x03;
        break;
      case embroidery::TRIM:
        control = 0x02;
        break;
      case embroidery::COLOR_CHANGE:
        control = 0x04;
        break;
      case embroidery::END:
        control = 0x1F;
        break;
      default:
        break;
    }
    out.insert(out.end(), {control, 0, sign_magnitude(record.dx), sign_magnitude(-record.dy)});
  }
  return out;
}

// (control, |dy|, |dx|): DSB and Barudan DAT. Needles cycle 1...7 as the U01 writer's do.
inline Bytes barudan_records(const std::vector<EncodedRecord>& records) {
  Bytes out = {0xE9, 0, 0};
  for (const EncodedRecord& record : records) {
    std::uint8_t code = 0x00;
    switch (record.command) {
      case embroidery::JUMP:
        code = 0x01;
        break;
      case embroidery::TRIM:
        code = 0x07;
        break;
      case embroidery::COLOR_CHANGE:
        // The thread index picks one of seven codes: thread 9 gives 0x09 + 9 % 7 = 0x0B.
        code = static_cast<std::uint8_t>(0x09 + record.thread % 7);
        break;
      case embroidery::END:
        code = 0x18;
        break;
      default:
        break;
    }
    // The command code sits in the low bits and the signs are ORed above it, so codes must stay
    // below 0x20. The largest one here is 0x18.
    std::uint8_t control = 0x80 | code;
    if (record.dx < 0) control |= 0x20;
    if (record.dy > 0) control |= 0x40;
    out.insert(out.end(), {control, magnitude(record.dy), magnitude(record.dx)});
  }
  return out;
}

inline Bytes dst_records(const std::vector<EncodedRecord>& records) {
  using embroidery::DstRecordKind;
  Bytes out;
  // Each kept record becomes the bytes encode_dst_record returns, with y negated. Trims are
  // dropped, so between colours only the colour change remains.
  for (const EncodedRecord& record : records) {
    DstRecordKind kind = DstRecordKind::Stitch;
    if (record.command == embroidery::JUMP) kind = DstRecordKind::Jump;
    if (record.command == embroidery::COLOR_CHANGE) kind = DstRecordKind::ColorChange;
    if (record.command == embroidery::END) kind = DstRecordKind::End;
    if (record.command == embroidery::TRIM) continue;  // no trim code
    const auto bytes = embroidery::encode_dst_record(record.dx, -record.dy, kind);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

// Three bytes per record: x and y as two's-complement bytes (y negated), then the control. A dx of
// -3 stores 0xFD.
inline Bytes stc_records(const std::vector<EncodedRecord>& records) {
  Bytes out;
  for (const EncodedRecord& record : records) {
    std::uint8_t control = 0x01;
    if (record.command == embroidery::JUMP) control = 0x00;
    if (record.command == embroidery::TRIM) continue;  // no trim code
    // Colour changes cycle through eight codes by thread: thread 10 gives 2 + 2 = 4.
    if (record.command == embroidery::COLOR_CHANGE)
      control = static_cast<std::uint8_t>(2 + record.thread % 8);
    if (record.command == embroidery::END) control = 0x19;
    out.insert(out.end(), {static_cast<std::uint8_t>(record.dx),
                           static_cast<std::uint8_t>(-record.dy), control});
  }
  return out;
}

inline Bytes inb_records(const std::vector<EncodedRecord>& records) {
  Bytes out;
  for (const EncodedRecord& record : records) {
    std::uint8_t code = 0x0;
    if (record.command == embroidery::JUMP) code = 0x2;
    if (record.command == embroidery::TRIM) continue;  // no trim code
    if (record.command == embroidery::COLOR_CHANGE) code = 0x1;
    if (record.command == embroidery::END) code = 0x4;
    // Each axis has a pair of sign bits, with one always set. dx -4, dy 2 gives 0x40|0x20 = 0x60,
    // and a jump adds 0x2, giving 0x62 in the third byte.
    const std::uint8_t signs = (record.dx < 0 ? 0x40 : 0x80) | (record.dy > 0 ? 0x20 : 0x10);
    out.insert(out.end(), {magnitude(record.dx), magnitude(record.dy),
                           static_cast<std::uint8_t>(signs | code)});
  }
  return out;
}

// Counts of 0.2 mm: the records come from the design at half its size.
inline Bytes mit_records(const std::vector<EncodedRecord>& records) {
  Bytes out;
  // Packs the sign into bit 7, two bits of the command into bits 5 and 6, and the magnitude into
  // the low five bits. A move must therefore stay within 31, which is the limit the caller passes.
  auto byte = [](int value, int code_pair) {
    return static_cast<std::uint8_t>((value < 0 ? 0x80 : 0) | code_pair << 5 | std::abs(value));
  };
  for (const EncodedRecord& record : records) {
    int code = 0x7;
    if (record.command == embroidery::JUMP) code = 0xC;
    if (record.command == embroidery::TRIM) code = 0x8;
    if (record.command == embroidery::COLOR_CHANGE) continue;  // no colour change code
    if (record.command == embroidery::END) code = 0x0;
    // The command's high two bits go on the x byte and its low two on the y byte. A jump, 0xC,
    // puts 3 on x and 0 on y.
    out.push_back(byte(record.dx, code >> 2));
    out.push_back(byte(-record.dy, code & 3));
  }
  return out;
}

inline Bytes with_header(Bytes header, const Bytes& records) {
  header.insert(header.end(), records.begin(), records.end());
  return header;
}

// Pads with `fill` or truncates to exactly `size` bytes. "bench" with 0x2000 gives five letters
// followed by 8187 zeros.
inline Bytes text_header(std::string text, std::size_t size, char fill) {
  text.resize(size, fill);
  return Bytes(text.begin(), text.end());
}

}  // namespace record_stream_a

inline std::vector<ReadOnlyInput> record_stream_a_inputs(const embroidery::Pattern& design) {
  using namespace record_stream_a;
  const std::vector<EncodedRecord> byte_moves = records_of(design, 127);
  const std::vector<EncodedRecord> dst_moves = records_of(design, embroidery::kDstMaxDisplacement);
  // MIT counts are 0.2 mm, so positions are halved on a copy before encoding with 31 as the
  // longest move. The design itself stays as it is for the other formats.
  embroidery::Pattern half = design;
  for (embroidery::Stitch& stitch : half.stitches) {
    stitch.x /= 2;
    stitch.y /= 2;
  }
  // DAT and DSB share one record stream; DSB only puts a 512-byte text header in front of it.
  const Bytes barudan = barudan_records(byte_moves);
  // TAP and EXY carry the same DST-style records. EXY puts them behind 256 header bytes: 128 '0'
  // characters, then zeros.
  return {
      {"10O", toyota_records(byte_moves)},
      {"100", toyota_100_records(byte_moves)},
      {"CSD", csd_file(design, byte_moves)},
      {"DAT", barudan},
      {"DSB", with_header(text_header("LA:bench           \r\x1A", 512, ' '), barudan)},
      {"EXY", with_header(text_header(std::string(128, '0'), 256, '\0'), dst_records(dst_moves))},
      {"TAP", dst_records(dst_moves)},
      {"STC", with_header(text_header("DESIGN:bench      \tSTITCHES:      0\n\r", 40, ' '),
                          stc_records(byte_moves))},
      {"INB", with_header(text_header("bench", 0x2000, '\0'), inb_records(byte_moves))},
      {"MIT", mit_records(records_of(half, 31))},
  };
}
