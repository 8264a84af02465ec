// Embroidery G-code writer for DIY machines: absolute millimetres, one X/Y move and one Z needle
// cycle per stitch, M00 to pause for a thread change or a stop, and the thread colours in
// comments so that they survive a round trip. Jumps need no line of their own (the next stitch's
// move travels there) and trims are left out: these machines have no cutter.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/gcode_options.h"
#include "platform/embroidery/decimal_text.h"
#include "platform/embroidery/stitch_encoder.h"
#include "platform/embroidery/text_output.h"
#include "platform/embroidery/thread_text.h"

namespace embroidery {
namespace {

// Bytes of one stitch's two lines, for sizing the output once; it grows if Z gets wider.
constexpr std::size_t kBytesPerStitch = 40;
constexpr std::size_t kHeaderBytes = 2048;
// Far more than any hand-wheel calibration; it bounds the width of the Z values written.
constexpr double kLargestZTravel = 1.0e6;
// Room for the longest piece written at once: a stitch's two lines with three numbers.
constexpr std::size_t kMaxPieceChars = 3 * kMaxDecimalChars + 32;
constexpr int kZDecimals = 1;

// Text inside a parenthesised comment: no parentheses or line breaks, which would end it.
std::string comment_text(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c == '(' || c == ')' || c == '\n' || c == '\r') c = ' ';
  }
  return result;
}

// A thread field as one word (a space becomes '_'), printable and of a sane length whatever the
// file it came from held.
std::string field_word(std::string_view text) {
  std::string word = printable_thread_text(comment_text(text));
  std::replace(word.begin(), word.end(), ' ', '_');
  return word;
}

// The value in tenths when it is a whole number of them.
std::optional<long long> whole_tenths(double value) {
  const double tenths = value * 10;
  if (!std::isfinite(tenths) || tenths != std::round(tenths)) return std::nullopt;
  return static_cast<long long>(tenths);
}

template <std::size_t N>
char* put(char* out, const char (&text)[N]) {
  std::memcpy(out, text, N - 1);
  return out + N - 1;
}

// Tenths of a millimetre as millimetres with three decimals: the last two are always zero.
char* put_millimetres(char* out, int tenths) {
  if (tenths < 0) *out++ = '-';
  const std::uint32_t magnitude =
      tenths < 0 ? 0u - static_cast<std::uint32_t>(tenths) : static_cast<std::uint32_t>(tenths);
  out = write_unsigned(out, magnitude / 10);
  out[0] = '.';
  out[1] = static_cast<char>('0' + magnitude % 10);
  out[2] = '0';
  out[3] = '0';
  return out + 4;
}

// What the comment header reports, gathered in a first pass over the records.
struct RecordSummary {
  std::size_t records = 0;
  std::array<std::size_t, NEEDLE_SET + 1> counts{};
  int left = 0, top = 0, right = 0, bottom = 0;
};

void check_options(const GcodeOptions& options) {
  if (!std::isfinite(options.z_travel_per_stitch) ||
      std::abs(options.z_travel_per_stitch) > kLargestZTravel) {
    throw std::invalid_argument("G-code Z travel per stitch out of range");
  }
}

class GcodeWriter {
 public:
  GcodeWriter(const Pattern& pattern, const GcodeOptions& options, ByteSink& sink)
      : pattern_(pattern),
        options_(options),
        summary_(summarise()),
        out_(sink, kHeaderBytes + summary_.records * kBytesPerStitch) {}

  void write() {
    write_header(summary_);
    out_ += "G90 (use absolute coordinates)\n";
    out_ += "G21 (coordinates in millimetres)\n";
    out_ += "G0 X0.0 Y0.0\n\n";
    encode_stitches(pattern_, limits_,
                    [this](const EncodedRecord& record) { write_record(record); });
    out_.finish();
  }

 private:
  int file_x(int x) const { return options_.flip_x ? -x : x; }
  int file_y(int y) const { return options_.flip_y ? -y : y; }

  // The extents describe the design as it is seen (y down, nothing mirrored), not the axes the
  // moves are written in, so they read the same whatever flips the machine needs.
  RecordSummary summarise() const {
    RecordSummary summary;
    encode_stitches(pattern_, limits_, [&](const EncodedRecord& record) {
      ++summary.counts.at(static_cast<std::size_t>(record.command));
      const int x = record.x;
      const int y = record.y;
      const bool first = summary.records++ == 0;
      summary.left = first ? x : std::min(summary.left, x);
      summary.top = first ? y : std::min(summary.top, y);
      summary.right = first ? x : std::max(summary.right, x);
      summary.bottom = first ? y : std::max(summary.bottom, y);
    });
    return summary;
  }

  void write_header(const RecordSummary& summary) {
    comment_count("STITCH_COUNT", summary.records);
    comment_count("THREAD_COUNT", summary.counts[COLOR_CHANGE]);
    comment_length("EXTENTS_LEFT", summary.left);
    comment_length("EXTENTS_TOP", summary.top);
    comment_length("EXTENTS_RIGHT", summary.right);
    comment_length("EXTENTS_BOTTOM", summary.bottom);
    comment_length("EXTENTS_WIDTH", summary.right - summary.left);
    comment_length("EXTENTS_HEIGHT", summary.bottom - summary.top);
    constexpr std::array<std::pair<int, std::string_view>, 6> kCommandNames = {{
        {STITCH, "COMMAND_STITCH"},
        {JUMP, "COMMAND_JUMP"},
        {COLOR_CHANGE, "COMMAND_COLOR_CHANGE"},
        {TRIM, "COMMAND_TRIM"},
        {STOP, "COMMAND_STOP"},
        {END, "COMMAND_END"},
    }};
    for (const auto& [command, name] : kCommandNames) {
      const std::size_t count = summary.counts[static_cast<std::size_t>(command)];
      if (count > 0) comment_count(name, count);
    }
    if (const auto name = pattern_.metadata.find("name"); name != pattern_.metadata.end()) {
      out_ += "(name: " + comment_text(name->second) + ")\n";
    }
    for (std::size_t index = 0; index < pattern_.threadlist.size(); ++index) write_thread(index);
  }

  // "(Thread0: #rrggbb description brand catalog)" with only the fields the thread has, each as
  // one word, so that the number of words tells a reader which fields are there in the usual
  // cases: none, a description, a description and a catalogue number (palette threads), all
  // three. A thread without a colour keeps "None" in its place, so that the line still counts as
  // a thread and later threads keep their numbers.
  void write_thread(std::size_t index) {
    const PatternThread& thread = pattern_.threadlist[index];
    out_ += "(Thread" + std::to_string(index) + ": ";
    out_ += thread.color ? thread.color_hex() : "None";
    for (const std::string* field : {&thread.description, &thread.brand, &thread.catalog_number}) {
      const std::string word = field_word(*field);
      if (!word.empty()) out_ += ' ' + word;
    }
    out_ += ")\n";
  }

  void comment_count(std::string_view name, std::size_t count) {
    out_ += '(';
    out_ += name;
    out_ += ": " + std::to_string(count) + ")\n";
  }

  void comment_length(std::string_view name, int tenths) {
    out_ += '(';
    out_ += name;
    out_ += ": ";
    char* out = out_.room(kMaxDecimalChars);
    out_.advance_to(put_millimetres(out, tenths));
    out_ += ")\n";
  }

  void write_record(const EncodedRecord& record) {
    switch (record.command) {
      case STITCH:
        write_stitch(record);
        break;
      case COLOR_CHANGE:
      case STOP:
        out_ += "M00\n";
        break;
      case END:
        out_ += "G0 X0.0 Y0.0\nM30\n";
        break;
      default:  // jumps travel with the next stitch's move; trims have no code
        break;
    }
  }

  // The hot path: both lines of a stitch go straight into the output.
  void write_stitch(const EncodedRecord& record) {
    char* out = out_.room(kMaxPieceChars);
    out = put(out, "G0 X");
    out = put_millimetres(out, file_x(record.x));
    out = put(out, " Y");
    out = put_millimetres(out, file_y(record.y));
    out = put(out, "\nG0 Z");
    ++stitches_;
    if (options_.alternate_z) {
      out = write_fixed<kZDecimals>(out, 10 * static_cast<long long>(stitches_ % 2));
    } else if (z_tenths_per_stitch_) {
      // Whole tenths per stitch (the usual case) are formatted as integers, which is far
      // faster than formatting a double.
      out = write_fixed<kZDecimals>(out, static_cast<long long>(stitches_) * *z_tenths_per_stitch_);
    } else {
      const double z = static_cast<double>(stitches_) * options_.z_travel_per_stitch;
      out = std::to_chars(out, out + kMaxDecimalChars, z, std::chars_format::fixed, kZDecimals).ptr;
    }
    *out++ = '\n';
    out_.advance_to(out);
  }

  const Pattern& pattern_;
  const GcodeOptions& options_;
  const EncoderLimits limits_{.trim = TrimStyle::Native, .stop = StopStyle::Native};
  const RecordSummary summary_;
  TextOutput out_;
  std::size_t stitches_ = 0;
  std::optional<long long> z_tenths_per_stitch_ = whole_tenths(options_.z_travel_per_stitch);
};

}  // namespace

void write_gcode(const Pattern& pattern, const GcodeOptions& options, ByteSink& out) {
  check_options(options);
  GcodeWriter(pattern, options, out).write();
}

std::vector<std::uint8_t> write_gcode(const Pattern& pattern, const GcodeOptions& options) {
  MemorySink out;
  write_gcode(pattern, options, out);
  return out.take();
}

void write_gcode(const Pattern& pattern, ByteSink& out) {
  write_gcode(pattern, GcodeOptions{}, out);
}

std::vector<std::uint8_t> write_gcode(const Pattern& pattern) {
  return write_gcode(pattern, GcodeOptions{});
}

}  // namespace embroidery
