/*
 * Builds, from one design, a byte image for each of nine read-only formats. record_stream_b_inputs
 * encodes the design once with 127 as the longest stitch and jump. That single record list goes
 * either to file_of, with a header and a per-record writer, or to max_file, which writes absolute
 * positions instead of moves. Every writer is a plain function except KsmWriter, whose sewing flag
 * carries from record to record, so records must arrive in order and each file starts from a fresh
 * writer. Headers are mostly fixed-size padding with a few leading bytes.
 */
#pragma once
// Bench files for one group of read-only formats (see inputs.h): DSZ, FXY, GT, NEW, ZXY, KSM,
// MAX, BRO and EMD, each written from the design's records as the shared encoder splits them.
// Bench-only: just enough of each format for its reader to read every record.

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/embroidery/codecs/dst_header.h"
#include "platform/embroidery/stitch_encoder.h"

namespace record_stream_b {

using Bytes = std::vector<std::uint8_t>;
using embroidery::EncodedRecord;

inline std::uint8_t magnitude(int value) {
  return static_cast<std::uint8_t>(std::abs(value));
}

// The model's y grows downward, every format here stores y growing upward.
inline bool stored_y_negative(const EncodedRecord& record) {
  return record.dy > 0;
}

// Takes over the header and reserves about four bytes per record. `put` then appends records in
// order, which is what lets a stateful writer track the sewing state.
inline Bytes file_of(const std::vector<EncodedRecord>& records, Bytes header,
                     const std::function<void(const EncodedRecord&, Bytes&)>& put) {
  Bytes bytes = std::move(header);
  bytes.reserve(bytes.size() + records.size() * 4);
  for (const EncodedRecord& record : records) put(record, bytes);
  return bytes;
}

// Z records (DSZ, FXY, GT; NEW with x first). Needle codes alternate between 2 and 3.
inline void put_z(const EncodedRecord& record, Bytes& bytes, bool x_first) {
  std::uint8_t control = 0x80;
  switch (record.command) {
    case embroidery::JUMP:
      control = 0x81;
      break;
    case embroidery::TRIM:
      control = 0x9B;
      break;
    case embroidery::STOP:
      control = 0x82;
      break;
    case embroidery::COLOR_CHANGE:
      // Odd threads give 0x87 and even threads 0x89: thread 3 gives 0x87, thread 4 gives 0x89.
      control = record.thread % 2 ? 0x87 : 0x89;
      break;
    case embroidery::END:
      control = 0x90;
      break;
    default:
      break;
  }
  // Here x's sign is 0x40 and y's is 0x20. A stitch with dx -2, dy 5 gives 0x80|0x40|0x20 = 0xE0.
  if (record.dx < 0) control |= 0x40;
  if (stored_y_negative(record)) control |= 0x20;
  const std::uint8_t x = magnitude(record.dx), y = magnitude(record.dy);
  // Magnitudes are written y first unless x_first is set, which only NEW asks for.
  bytes.insert(bytes.end(), {x_first ? x : y, x_first ? y : x, control});
}

// The count covers every encoded record, trims and colour changes included, and DSZ and GT both
// use it.
inline Bytes dst_style_header(std::size_t records) {
  embroidery::DstHeaderValues values;
  values.name = "bench";
  values.record_count = records;
  return embroidery::build_dst_header(values);
}

inline void put_zxy(const EncodedRecord& record, Bytes& bytes) {
  std::uint8_t control = 0x00;
  std::uint8_t x = magnitude(record.dx), y = magnitude(record.dy);
  switch (record.command) {
    case embroidery::JUMP:
      control = 0x02;
      break;
    case embroidery::TRIM:
      // Control records reuse x and y as arguments and drop the move. A colour change stores y = 1
      // + thread % 8, so thread 9 gives 2.
      control = 0x20, x = 0x02, y = 0;
      break;
    case embroidery::STOP:
    case embroidery::COLOR_CHANGE:
      control = 0x20, x = 0x00, y = static_cast<std::uint8_t>(1 + record.thread % 8);
      break;
    case embroidery::END:
      control = 0x20, x = 0xFF, y = 0;
      break;
    default:
      break;
  }
  // Signs are added only to the moving codes 0x00 and 0x02, since for the others x and y are not
  // magnitudes.
  if (control == 0x00 || control == 0x02) {
    if (record.dx < 0) control |= 0x08;
    if (stored_y_negative(record)) control |= 0x04;
  }
  bytes.insert(bytes.end(), {control, x, y});
}

// KSM says "sew" by state: a trim or change stops sewing, plain records then move, and the first
// stitch after them is a resume record. A jump while sewing is a 0A move, which stops sewing.
struct KsmWriter {
  // Starting true means the first stitch is a plain 0x00 record with no resume code.
  bool sewing = true;
  void operator()(const EncodedRecord& record, Bytes& bytes) {
    std::uint8_t code = 0x00;
    switch (record.command) {
      case embroidery::STITCH:
        code = sewing ? 0x00 : 0x19, sewing = true;
        break;
      case embroidery::JUMP:
        // Stitch, jump, jump, stitch gives codes 00, 0A, 00, 19: the first jump clears sewing, and
        // the next stitch resumes it.
        code = sewing ? 0x0A : 0x00, sewing = false;
        break;
      case embroidery::TRIM:
        code = 0x13, sewing = false;
        break;
      case embroidery::STOP:
        // A stop leaves the sewing state as it was.
        code = 0x05;
        break;
      case embroidery::COLOR_CHANGE:
        code = static_cast<std::uint8_t>(0x0B + record.thread % 8), sewing = false;
        break;
      case embroidery::END:
        code = 0x08;
        break;
      default:
        break;
    }
    std::uint8_t control = 0x80 | code;
    if (record.dx < 0) control |= 0x40;
    if (stored_y_negative(record)) control |= 0x20;
    bytes.insert(bytes.end(), {magnitude(record.dy), magnitude(record.dx), control});
  }
};

// Little-endian two's complement: -3 writes FD FF.
inline void put_s16(Bytes& bytes, int value) {
  bytes.push_back(static_cast<std::uint8_t>(value));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Stitches are two signed bytes, with y negated. A jump of dx 10, dy -4 writes 80 01 7E 0A 00 04
// 00. Trims write nothing.
inline void put_bro(const EncodedRecord& record, Bytes& bytes) {
  switch (record.command) {
    case embroidery::STITCH:
      bytes.insert(bytes.end(),
                   {static_cast<std::uint8_t>(record.dx), static_cast<std::uint8_t>(-record.dy)});
      break;
    case embroidery::JUMP:
      bytes.insert(bytes.end(), {0x80, 0x01, 0x7E});
      put_s16(bytes, record.dx);
      put_s16(bytes, -record.dy);
      break;
    case embroidery::STOP:
    case embroidery::COLOR_CHANGE:
      // Fifteen codes cycle by thread: thread 16 gives 0xE1 + 1 = 0xE2.
      bytes.insert(bytes.end(), {0x80, 0x01, static_cast<std::uint8_t>(0xE1 + record.thread % 15)});
      put_s16(bytes, record.dx);
      put_s16(bytes, -record.dy);
      break;
    case embroidery::END:
      bytes.insert(bytes.end(), {0x80, 0x02, 0xE0, 0x7E, 0x00, 0x00, 0x00, 0x00});
      break;
    default:  // BRO has no trim
      break;
  }
}

inline void put_emd(const EncodedRecord& record, Bytes& bytes) {
  // Both axes are cast once, up front, with y negated. Trim, stop, colour change and end write
  // only a two-byte code and drop their move.
  const auto dx = static_cast<std::uint8_t>(record.dx), dy = static_cast<std::uint8_t>(-record.dy);
  switch (record.command) {
    case embroidery::STITCH:
      bytes.insert(bytes.end(), {dx, dy});
      break;
    case embroidery::JUMP:
      bytes.insert(bytes.end(), {0x80, 0x80, dx, dy});
      break;
    case embroidery::TRIM:
      bytes.insert(bytes.end(), {0x80, 0xAD});
      break;
    case embroidery::STOP:
    case embroidery::COLOR_CHANGE:
      bytes.insert(bytes.end(), {0x80, 0x2A});
      break;
    case embroidery::END:
      bytes.insert(bytes.end(), {0x80, 0xFD});
      break;
    default:
      break;
  }
}

// Low three bytes, little-endian: -1 writes FF FF FF.
inline void put_s24(Bytes& bytes, int value) {
  for (int shift = 0; shift < 24; shift += 8)
    bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Absolute positions in the file's turned axes; every position a stitch.
inline Bytes max_file(const std::vector<EncodedRecord>& records) {
  // Zero padding to 0xD5 bytes, then a 32-bit little-endian count of stitches and jumps, then
  // eight bytes per counted record.
  Bytes bytes = {'V', 'C', 'S', 'M'};
  bytes.resize(0xD5, 0);
  std::uint32_t count = 0;
  for (const EncodedRecord& record : records)
    count += record.command == embroidery::STITCH || record.command == embroidery::JUMP;
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<std::uint8_t>(count >> shift));
  bytes.reserve(bytes.size() + count * 8);
  for (const EncodedRecord& record : records) {
    if (record.command != embroidery::STITCH && record.command != embroidery::JUMP) continue;
    // A record at x 10, y 20 writes 14 00 00 00 F6 FF FF 00.
    put_s24(bytes, record.y);
    bytes.push_back(0);
    put_s24(bytes, -record.x);
    bytes.push_back(0);
  }
  return bytes;
}

}  // namespace record_stream_b

inline std::vector<ReadOnlyInput> record_stream_b_inputs(const embroidery::Pattern& design) {
  using namespace record_stream_b;
  embroidery::EncoderLimits limits;
  limits.max_stitch = 127;
  limits.max_jump = 127;
  const std::vector<EncodedRecord> records = embroidery::encode_stitches(design, limits);
  // Captures x_first in a callback, so one helper yields the writers for both byte orders.
  const auto z = [](bool x_first) {
    return [x_first](const EncodedRecord& record, Bytes& bytes) { put_z(record, bytes, x_first); };
  };
  // Three bytes, 0x1CA spaces, then three more, so ZXY records start at offset 0x1D0.
  Bytes zxy_header = {0xF0, 0x01, 0xCA};
  zxy_header.resize(3 + 0x1CA, ' ');
  zxy_header.insert(zxy_header.end(), {0x20, 0x00, 0x01});
  Bytes bro_header = {0x55, 0x01, 0x00, 'b', 'e', 'n', 'c', 'h'};
  bro_header.resize(0x100, 0);
  Bytes emd_header = {'J', 'E', 'M', 'D', '0', 0x00, 0x65, 0x00, 0x0A, 0x00};
  emd_header.resize(0x30, 0);
  emd_header.insert(emd_header.end(), {0x80, 0x7D});
  // KsmWriter{} is built here, so this file's sewing state starts fresh. FXY gets 256 zero bytes,
  // NEW two, and KSM 512 spaces.
  return {
      {"DSZ", file_of(records, dst_style_header(records.size()), z(false))},
      {"FXY", file_of(records, Bytes(0x100, 0), z(false))},
      {"GT", file_of(records, dst_style_header(records.size()), z(false))},
      {"NEW", file_of(records, Bytes{0x00, 0x00}, z(true))},
      {"ZXY", file_of(records, zxy_header, put_zxy)},
      {"KSM", file_of(records, Bytes(0x200, ' '), KsmWriter{})},
      {"MAX", max_file(records)},
      {"BRO", file_of(records, bro_header, put_bro)},
      {"EMD", file_of(records, emd_header, put_emd)},
  };
}
