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
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/gcode_options.h"
#include "platform/embroidery/stitch_encoder.h"

namespace embroidery {
namespace {

// Bytes of one stitch's two lines, for reserving the output once.
constexpr std::size_t kBytesPerStitch = 40;
constexpr std::size_t kHeaderBytes = 2048;
// Far more than any hand-wheel calibration; it bounds the width of the Z values written.
constexpr double kLargestZTravel = 1.0e6;

// Text inside a parenthesised comment: no parentheses or line breaks, which would end it.
std::string comment_text(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c == '(' || c == ')' || c == '\n' || c == '\r') c = ' ';
  }
  return result;
}

// A thread field as one word ("None" when empty), so that a reader can split the line.
std::string field_word(std::string_view text) {
  if (text.empty()) return "None";
  std::string word = comment_text(text);
  std::replace(word.begin(), word.end(), ' ', '_');
  std::replace(word.begin(), word.end(), '\t', '_');
  return word;
}

// The value in tenths when it is a whole number of them.
std::optional<long long> whole_tenths(double value) {
  const double tenths = value * 10;
  if (!std::isfinite(tenths) || tenths != std::round(tenths)) return std::nullopt;
  return static_cast<long long>(tenths);
}

// A short piece of output built in place. The longest one, a stitch's two lines, needs about
// 60 characters: coordinates are bounded by the encoder and Z by kLargestZTravel.
class Line {
 public:
  void text(std::string_view value) {
    std::copy(value.begin(), value.end(), buffer_.begin() + size_);
    size_ += value.size();
  }

  // Tenths of a millimetre as millimetres with three decimals, without a "-0.000".
  void millimetres(long long tenths) {
    with_one_decimal(tenths);
    text("00");
  }

  // Tenths as a number with one decimal, without a "-0.0".
  void with_one_decimal(long long tenths) {
    if (tenths < 0) buffer_[size_++] = '-';
    const unsigned long long magnitude =
        tenths < 0 ? 0ULL - static_cast<unsigned long long>(tenths) : static_cast<unsigned long long>(tenths);
    append_result(std::to_chars(position(), end(), magnitude / 10));
    buffer_[size_++] = '.';
    buffer_[size_++] = static_cast<char>('0' + magnitude % 10);
  }

  void number(double value, int decimals) {
    append_result(std::to_chars(position(), end(), value, std::chars_format::fixed, decimals));
  }

  std::string_view view() const { return {buffer_.data(), size_}; }

 private:
  char* position() { return buffer_.data() + size_; }
  char* end() { return buffer_.data() + buffer_.size(); }
  void append_result(std::to_chars_result result) {
    if (result.ec == std::errc()) size_ = static_cast<std::size_t>(result.ptr - buffer_.data());
  }

  std::array<char, 128> buffer_;
  std::size_t size_ = 0;
};

class GcodeWriter {
 public:
  GcodeWriter(const Pattern& pattern, const GcodeOptions& options)
      : pattern_(pattern),
        options_(options),
        records_(encode_stitches(pattern, {.trim = TrimStyle::Native, .stop = StopStyle::Native})) {
    if (!std::isfinite(options.z_travel_per_stitch) ||
        std::abs(options.z_travel_per_stitch) > kLargestZTravel) {
      throw std::invalid_argument("G-code Z travel per stitch out of range");
    }
  }

  std::vector<std::uint8_t> write() {
    out_.reserve(kHeaderBytes + records_.size() * kBytesPerStitch);
    write_header();
    out_ += "G90 (use absolute coordinates)\n";
    out_ += "G21 (coordinates in millimetres)\n";
    out_ += "G0 X0.0 Y0.0\n\n";
    for (const EncodedRecord& record : records_) write_record(record);
    return std::vector<std::uint8_t>(out_.begin(), out_.end());
  }

 private:
  int file_x(int x) const { return options_.flip_x ? -x : x; }
  int file_y(int y) const { return options_.flip_y ? -y : y; }

  void write_header() {
    std::array<std::size_t, NEEDLE_SET + 1> counts{};
    int left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    for (const EncodedRecord& record : records_) {
      ++counts.at(static_cast<std::size_t>(record.command));
      const int x = file_x(record.x);
      const int y = file_y(record.y);
      left = first ? x : std::min(left, x);
      top = first ? y : std::min(top, y);
      right = first ? x : std::max(right, x);
      bottom = first ? y : std::max(bottom, y);
      first = false;
    }
    // The counts and extents describe the coordinates as written, as the files in use do.
    comment_count("STITCH_COUNT", records_.size());
    comment_count("THREAD_COUNT", counts[COLOR_CHANGE]);
    comment_length("EXTENTS_LEFT", left);
    comment_length("EXTENTS_TOP", top);
    comment_length("EXTENTS_RIGHT", right);
    comment_length("EXTENTS_BOTTOM", bottom);
    comment_length("EXTENTS_WIDTH", right - left);
    comment_length("EXTENTS_HEIGHT", bottom - top);
    constexpr std::array<std::pair<int, std::string_view>, 6> kCommandNames = {{
        {STITCH, "COMMAND_STITCH"},
        {JUMP, "COMMAND_JUMP"},
        {COLOR_CHANGE, "COMMAND_COLOR_CHANGE"},
        {TRIM, "COMMAND_TRIM"},
        {STOP, "COMMAND_STOP"},
        {END, "COMMAND_END"},
    }};
    for (const auto& [command, name] : kCommandNames) {
      if (counts[static_cast<std::size_t>(command)] > 0) {
        comment_count(name, counts[static_cast<std::size_t>(command)]);
      }
    }
    if (const auto name = pattern_.metadata.find("name"); name != pattern_.metadata.end()) {
      out_ += "(name: " + comment_text(name->second) + ")\n";
    }
    for (std::size_t index = 0; index < pattern_.threadlist.size(); ++index) write_thread(index);
  }

  void write_thread(std::size_t index) {
    const PatternThread& thread = pattern_.threadlist[index];
    out_ += "(Thread" + std::to_string(index) + ": ";
    out_ += thread.color ? thread.color_hex() : "None";
    out_ += ' ';
    out_ += thread.description.empty() ? "None" : comment_text(thread.description);
    out_ += ' ' + field_word(thread.brand) + ' ' + field_word(thread.catalog_number) + ")\n";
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
    append_millimetres(tenths);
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

  // The hot path: both lines of a stitch are assembled on the stack and appended at once.
  void write_stitch(const EncodedRecord& record) {
    Line line;
    line.text("G0 X");
    line.millimetres(file_x(record.x));
    line.text(" Y");
    line.millimetres(file_y(record.y));
    line.text("\nG0 Z");
    ++stitches_;
    if (options_.alternate_z) {
      line.with_one_decimal(10 * static_cast<long long>(stitches_ % 2));
    } else if (z_tenths_per_stitch_) {
      // Whole tenths per stitch (the usual case) are formatted as integers, which is far
      // faster than formatting a double.
      line.with_one_decimal(static_cast<long long>(stitches_) * *z_tenths_per_stitch_);
    } else {
      line.number(static_cast<double>(stitches_) * options_.z_travel_per_stitch, 1);
    }
    line.text("\n");
    out_ += line.view();
  }

  void append_millimetres(int tenths) {
    Line line;
    line.millimetres(tenths);
    out_ += line.view();
  }

  const Pattern& pattern_;
  const GcodeOptions& options_;
  std::vector<EncodedRecord> records_;
  std::string out_;
  std::size_t stitches_ = 0;
  std::optional<long long> z_tenths_per_stitch_ = whole_tenths(options_.z_travel_per_stitch);
};

}  // namespace

std::vector<std::uint8_t> write_gcode(const Pattern& pattern, const GcodeOptions& options) {
  return GcodeWriter(pattern, options).write();
}

std::vector<std::uint8_t> write_gcode(const Pattern& pattern) {
  return write_gcode(pattern, GcodeOptions{});
}

}  // namespace embroidery
