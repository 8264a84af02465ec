// SVG picture of a design at true size: coordinates in millimetres, the viewBox spanning the
// design, and one path per colour block (a new move-to at every stitch run) stroked in the
// block's thread colour. Jumps and trims are not drawn.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/stitch_runs.h"
#include "platform/embroidery/decimal_text.h"
#include "platform/embroidery/text_output.h"

namespace embroidery {
namespace {

constexpr double kMillimetresPerUnit = 0.1;
// Roughly a thread's width.
constexpr double kStrokeWidthMm = 0.3;
// Half a stroke around the design, so that strokes along its edges are not cut off.
constexpr double kMarginMm = kStrokeWidthMm / 2;
// Coordinates keep a thousandth of a millimetre; model units are tenths.
constexpr double kDecimalsScale = 1000;
constexpr int kDecimals = 3;
// A path point: a letter or space, two numbers and a comma.
constexpr std::size_t kMaxPointChars = 2 * kMaxDecimalChars + 2;

// Half away from zero, as std::round, without a library call per number. Exact for the
// magnitudes the run collector lets through (it clamps coordinates far below 2^52).
std::int64_t round_half_away(double value) {
  std::int64_t whole = static_cast<std::int64_t>(value);
  const double fraction = value - static_cast<double>(whole);
  if (fraction >= 0.5) ++whole;
  if (fraction <= -0.5) --whole;
  return whole;
}

// Millimetres as the shortest decimal of their value rounded to a thousandth ("12.3", "-4").
char* put_millimetres(char* out, double millimetres) {
  return write_trimmed<kDecimals>(out, round_half_away(millimetres * kDecimalsScale));
}

void append_number(TextOutput& out, double millimetres) {
  char* at = out.room(kMaxDecimalChars);
  out.advance_to(put_millimetres(at, millimetres));
}

void append_escaped(TextOutput& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
}

std::string hex_color(std::uint32_t color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(color & 0xFFFFFF));
  return text;
}

class SvgWriter {
 public:
  SvgWriter(const Pattern& pattern, ByteSink& sink)
      : pattern_(pattern),
        outline_(outline_stitch_runs(pattern)),
        out_(sink, kHeaderBytes + outline_.stitches * kBytesPerPoint) {}

  void write() {
    write_root();
    write_title();
    write_paths();
    out_ += "</svg>\n";
    out_.finish();
  }

 private:
  void write_root() {
    const Bounds& bounds = outline_.bounds;
    const double left = bounds.min_x * kMillimetresPerUnit - kMarginMm;
    const double top = bounds.min_y * kMillimetresPerUnit - kMarginMm;
    const double width = bounds.width() * kMillimetresPerUnit + 2 * kMarginMm;
    const double height = bounds.height() * kMillimetresPerUnit + 2 * kMarginMm;
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
    append_number(out_, width);
    out_ += "mm\" height=\"";
    append_number(out_, height);
    out_ += "mm\" viewBox=\"";
    append_number(out_, left);
    out_ += ' ';
    append_number(out_, top);
    out_ += ' ';
    append_number(out_, width);
    out_ += ' ';
    append_number(out_, height);
    out_ += "\">\n";
  }

  void write_title() {
    const auto name = pattern_.metadata.find("name");
    if (name == pattern_.metadata.end() || name->second.empty()) return;
    out_ += "<title>";
    append_escaped(out_, name->second);
    out_ += "</title>\n";
  }

  // Runs of one block are consecutive, so each block's path is written in one go.
  void write_paths() {
    bool open = false;
    std::size_t current_block = 0;
    for_each_run_segment(pattern_, [&](std::size_t block, const RunPoint& from, const RunPoint& to,
                                       bool starts_run) {
      if (starts_run) {
        if (!open || block != current_block) {
          if (open) out_ += "\"/>\n";
          current_block = block;
          open_path(outline_.block_colors.at(block));
          open = true;
        } else {
          out_ += ' ';
        }
        write_point('M', from);
      }
      write_point(' ', to);
    });
    if (open) out_ += "\"/>\n";
  }

  void open_path(std::uint32_t color) {
    out_ += "<path fill=\"none\" stroke=\"";
    out_ += hex_color(color);
    out_ += "\" stroke-width=\"";
    append_number(out_, kStrokeWidthMm);
    out_ += "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" d=\"";
  }

  void write_point(char lead, const RunPoint& point) {
    char* out = out_.room(kMaxPointChars);
    *out++ = lead;
    out = put_millimetres(out, point.x * kMillimetresPerUnit);
    *out++ = ',';
    out = put_millimetres(out, point.y * kMillimetresPerUnit);
    out_.advance_to(out);
  }

  // Sizes the output for the usual case; it grows when coordinates are longer.
  static constexpr std::size_t kHeaderBytes = 1024;
  static constexpr std::size_t kBytesPerPoint = 16;

  const Pattern& pattern_;
  StitchRunOutline outline_;
  TextOutput out_;
};

}  // namespace

void write_svg(const Pattern& pattern, ByteSink& out) {
  SvgWriter(pattern, out).write();
}

std::vector<std::uint8_t> write_svg(const Pattern& pattern) {
  MemorySink out;
  write_svg(pattern, out);
  return out.take();
}

}  // namespace embroidery
