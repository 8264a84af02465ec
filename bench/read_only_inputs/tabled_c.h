#pragma once
// Bench files for one group of read-only formats (see inputs.h): HUS and VIP (three compressed
// streams), SHV (big-endian, colours changed by counting) and ZHS (bit-interleaved records).
// Written plainly from the design's records; colours are whatever is simplest to write.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/platform/embroidery/hus_stream_writer.h"

namespace tabled_c {

using Bytes = std::vector<std::uint8_t>;

// One record of a format with byte-sized moves: the model's command and a move within ±limit.
struct Step {
  int command;
  int dx;
  int dy;  // y down, as in the model
};

// The design's records as steps: moves longer than `limit` become jumps of at most `limit` per
// axis before the record itself.
inline std::vector<Step> steps_of(const embroidery::Pattern& design, int limit) {
  std::vector<Step> steps;
  steps.reserve(design.stitches.size() + design.stitches.size() / 50);
  long x = 0, y = 0;
  for (const embroidery::Stitch& stitch : design.stitches) {
    long dx = std::lround(stitch.x) - x;
    long dy = std::lround(stitch.y) - y;
    while (std::labs(dx) > limit || std::labs(dy) > limit) {
      const int step_x = static_cast<int>(std::clamp<long>(dx, -limit, limit));
      const int step_y = static_cast<int>(std::clamp<long>(dy, -limit, limit));
      steps.push_back({embroidery::JUMP, step_x, step_y});
      dx -= step_x;
      dy -= step_y;
    }
    steps.push_back({stitch.command, static_cast<int>(dx), static_cast<int>(dy)});
    x = std::lround(stitch.x);
    y = std::lround(stitch.y);
  }
  return steps;
}

inline void put_le(Bytes& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int index = 0; index < size; ++index)
    bytes[at + index] = static_cast<std::uint8_t>(value >> (8 * index));
}

inline void append_be(Bytes& bytes, std::uint32_t value, int size) {
  for (int index = size - 1; index >= 0; --index)
    bytes.push_back(static_cast<std::uint8_t>(value >> (8 * index)));
}

// HUS (magic C8 00) or VIP (90 01): header, colour data, three compressed streams.
inline Bytes hus_or_vip(const embroidery::Pattern& design, bool vip) {
  Bytes commands, xs, ys;
  for (const Step& step : steps_of(design, 127)) {
    std::uint8_t command = 0x80;
    if (step.command == embroidery::JUMP) command = 0x81;
    if (step.command == embroidery::COLOR_CHANGE) command = 0x84;
    if (step.command == embroidery::TRIM) command = 0x88;
    if (step.command == embroidery::END) command = 0x90;
    commands.push_back(command);
    xs.push_back(static_cast<std::uint8_t>(step.dx));
    ys.push_back(static_cast<std::uint8_t>(-step.dy));
  }
  const std::size_t colors = design.threadlist.size();
  Bytes file(0x2A, 0);
  put_le(file, 0, vip ? 0x0190FC5D : 0x00C8FC5D, 4);
  put_le(file, 4, static_cast<std::uint32_t>(commands.size()), 4);
  put_le(file, 8, static_cast<std::uint32_t>(colors), 4);
  if (vip) {
    file.resize(0x2E + 8 * colors + 4 + 2, 0);  // colours read as the key; the name is empty
    put_le(file, 0x2A, static_cast<std::uint32_t>(0x2E + 8 * colors), 4);
    put_le(file, 0x2E + 8 * colors, 1, 4);
  } else {
    for (std::size_t color = 0; color < colors; ++color) {
      file.push_back(static_cast<std::uint8_t>(color % 29));
      file.push_back(0);
    }
  }
  const Bytes* streams[] = {&commands, &xs, &ys};
  for (int stream = 0; stream < 3; ++stream) {
    put_le(file, 0x14 + 4 * stream, static_cast<std::uint32_t>(file.size()), 4);
    const Bytes compressed = embroidery::testing::compress_hus_stream(*streams[stream]);
    file.insert(file.end(), compressed.begin(), compressed.end());
  }
  return file;
}

// SHV: banner, name, an empty preview, the colour records with their unit counts, the data.
inline Bytes shv(const embroidery::Pattern& design) {
  Bytes data;
  std::vector<std::uint32_t> units(1, 0);
  bool jumping = false;
  for (const Step& step : steps_of(design, 127)) {
    if (step.command == embroidery::COLOR_CHANGE) {
      units.push_back(0);
    } else if (step.command == embroidery::JUMP) {
      data.insert(data.end(), {0x80, 0x01});
      append_be(data, static_cast<std::uint16_t>(step.dx), 2);
      append_be(data, static_cast<std::uint16_t>(step.dy), 2);
      units.back() += 3;
      jumping = true;
    } else if (step.command == embroidery::STITCH) {
      if (jumping) {
        data.insert(data.end(), {0x80, 0x02});
        units.back() += 1;
        jumping = false;
      }
      data.push_back(static_cast<std::uint8_t>(step.dx));
      data.push_back(static_cast<std::uint8_t>(step.dy));
      units.back() += 1;
    }
  }
  Bytes file(0x56, ' ');
  file.insert(file.end(), {5, 'b', 'e', 'n', 'c', 'h', 0, 0, 0, 0, 0, 0});  // name, 0 x 0 preview
  file.push_back(static_cast<std::uint8_t>(units.size()));
  file.insert(file.end(), 18, 0);
  for (std::size_t color = 0; color < units.size(); ++color) {
    append_be(file, units[color], 4);
    file.push_back(static_cast<std::uint8_t>(color % 43));
    file.insert(file.end(), 9, 0);
  }
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

// ZHS: header, thread block, records with a checksum record at every 85th place.
inline Bytes zhs(const embroidery::Pattern& design) {
  Bytes file(0x2C, 0);
  std::copy_n("HSING11", 7, file.begin());
  put_le(file, 0x13, static_cast<std::uint32_t>(file.size()), 4);
  const std::size_t colors = std::min<std::size_t>(design.threadlist.size(), 255);
  file.push_back(static_cast<std::uint8_t>(colors));
  for (std::size_t color = 0; color < colors; ++color) {
    const std::uint32_t rgb = design.threadlist[color].color.value_or(0);
    file.insert(file.end(), {static_cast<std::uint8_t>(rgb >> 16),
                             static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)});
  }
  file.insert(file.end(), {0, 0});  // no thread text
  put_le(file, 0x0F, static_cast<std::uint32_t>(file.size()), 4);
  std::size_t records = 0;
  auto record = [&](std::uint8_t command, int dx, int dy) {
    if (records % 85 == 84) {
      file.insert(file.end(), {0x10, 0, 0});
      ++records;
    }
    const auto x = static_cast<std::uint8_t>(dx);
    const auto y = static_cast<std::uint8_t>(-dy);
    file.insert(file.end(), {command, static_cast<std::uint8_t>((x & 0x55) | (y & 0xAA)),
                             static_cast<std::uint8_t>((x & 0xAA) | (y & 0x55))});
    ++records;
  };
  for (const Step& step : steps_of(design, 127)) {
    if (step.command == embroidery::STITCH) record(0x02, step.dx, step.dy);
    if (step.command == embroidery::JUMP) record(0x01, step.dx, step.dy);
    if (step.command == embroidery::COLOR_CHANGE) record(0x04, 0, 0);
    if (step.command == embroidery::END) record(0x80, 0, 0);
  }
  return file;
}

}  // namespace tabled_c

inline std::vector<ReadOnlyInput> tabled_c_inputs(const embroidery::Pattern& design) {
  return {{"HUS", tabled_c::hus_or_vip(design, false)},
          {"VIP", tabled_c::hus_or_vip(design, true)},
          {"SHV", tabled_c::shv(design)},
          {"ZHS", tabled_c::zhs(design)}};
}
