// Writes a few small example designs (made here, from geometry) for the README's demo.
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <numbers>
#include <string>

#include "platform/embroidery/format_table.h"

namespace {

using embroidery::Pattern;

// A filled star: satin-like zigzag between the centre and the outline, one colour.
Pattern star() {
  Pattern pattern;
  pattern.metadata["name"] = "Star";
  pattern.threadlist.push_back({0xE0B000, "Gold", "1067", "Example"});
  constexpr int kPoints = 5;
  constexpr int kSteps = 400;
  // The loop includes kSteps, so the last point lands back at angle 2π and closes the outline.
  for (int step = 0; step <= kSteps; ++step) {
    const double angle = 2 * std::numbers::pi * step / kSteps;
    // wave peaks kPoints times per turn. For example, at angle 0 wave is 1 and radius is 400, and
    // at angle π/5 wave is 0 and radius is 150.
    const double wave = std::abs(std::cos(angle * kPoints / 2.0));
    const double radius = 150 + 250 * wave;
    // Even steps go to the outline and odd steps to 30% of that radius, so the stitches zigzag
    // inward and out.
    if (step % 2 == 0) {
      pattern.add(radius * std::cos(angle), radius * std::sin(angle));
    } else {
      pattern.add(0.3 * radius * std::cos(angle), 0.3 * radius * std::sin(angle));
    }
  }
  pattern.end();
  return pattern;
}

// Three concentric running-stitch rings in three colours, trimmed between colours.
Pattern rings() {
  Pattern pattern;
  pattern.metadata["name"] = "Rings";
  const std::uint32_t colours[] = {0xC00000, 0x00A000, 0x0040C0};
  const char* names[] = {"Red", "Green", "Blue"};
  for (int ring = 0; ring < 3; ++ring) {
    pattern.threadlist.push_back({colours[ring], names[ring], std::to_string(200 + ring), "Example"});
    const double radius = 120.0 + 100.0 * ring;
    if (ring > 0) {
      // Before each ring after the first, a trim and a colour change are added at the last
      // stitch's position, then a jump moves to the new ring's start.
      pattern.add(pattern.stitches.back().x, pattern.stitches.back().y, embroidery::TRIM);
      pattern.add(pattern.stitches.back().x, pattern.stitches.back().y, embroidery::COLOR_CHANGE);
      pattern.add(radius, 0, embroidery::JUMP);
    }
    // Gives about one stitch per 25 units of circumference. For example, radius 120 gives
    // 2π·120/25 ≈ 30.2, truncated to 30 steps, which makes 31 points.
    const int steps = static_cast<int>(2 * std::numbers::pi * radius / 25);
    for (int step = 0; step <= steps; ++step) {
      const double angle = 2 * std::numbers::pi * step / steps;
      pattern.add(radius * std::cos(angle), radius * std::sin(angle));
    }
  }
  pattern.end();
  return pattern;
}

// A square spiral in two colours.
Pattern spiral() {
  Pattern pattern;
  pattern.metadata["name"] = "Spiral";
  pattern.threadlist.push_back({0x800080, "Purple", "620", "Example"});
  pattern.threadlist.push_back({0xFF8000, "Orange", "126", "Example"});
  double x = 0, y = 0, length = 20;
  for (int edge = 0; edge < 60; ++edge) {
    // The colour change comes at edge 30 of 60, so each thread gets half the edges.
    if (edge == 30) pattern.add(x, y, embroidery::COLOR_CHANGE);
    const int direction = edge % 4;
    const double dx = direction == 0 ? 1 : direction == 2 ? -1 : 0;
    const double dy = direction == 1 ? 1 : direction == 3 ? -1 : 0;
    // Edges are cut into 20-unit stitches while run < length. For example, length 20 gives one
    // stitch and length 30 gives two.
    for (double run = 0; run < length; run += 20) {
      x += dx * 20;
      y += dy * 20;
      pattern.add(x, y);
    }
    length += 10;
  }
  pattern.end();
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : "examples";
  std::filesystem::create_directories(folder);
  const struct {
    const char* file;
    Pattern pattern;
  } designs[] = {{"star.dst", star()}, {"rings.pes", rings()}, {"spiral.jef", spiral()}};
  int failures = 0;
  // A failed design is reported and counted while the rest are still written, and any failure
  // makes the exit status 1.
  for (const auto& design : designs) {
    const std::string path = (folder / design.file).string();
    try {
      embroidery::write_any(design.pattern, path);
      std::printf("%s\n", path.c_str());
    } catch (const std::exception& error) {
      std::fprintf(stderr, "could not write %s: %s\n", path.c_str(), error.what());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
