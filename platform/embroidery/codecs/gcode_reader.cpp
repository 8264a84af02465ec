// Embroidery G-code reader. An X/Y move is a stitch when a needle cycle (a Z move) follows it
// before the next move; a move with no cycle is a frame move (a jump), and the move straight
// before the program end is the return to the origin, which is dropped. A file without any Z
// move sews through some other trigger, so there every X/Y move is a stitch. Trims cannot be
// recovered: the writers of this format leave them out.
//
// The file is text, read through a std::string_view over the buffer: every access goes through
// the view's size, so nothing is read past the end.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/gcode_options.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace {

constexpr double kTenthsPerMillimetre = 10;
constexpr double kTenthsPerInch = 254;
// Coordinates are written with three decimals; rounding to a thousandth of a model unit removes
// the binary noise of the decimal conversion without touching anything the file can express.
constexpr double kCoordinateResolution = 1000;
// Far beyond any embroidery frame; larger values are garbage and are ignored.
constexpr double kGcodeLargestCoordinate = 1.0e9;
// Every stitch takes at least a short move line and a Z line.
constexpr std::size_t kMinimumBytesPerStitch = 16;

// Up to 15 digits a double holds exactly, so one division by an exact power of ten gives the
// correctly rounded value.
constexpr std::size_t kExactDigits = 15;
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Rounds half to even, as nearbyint does in the default rounding mode, without a library call:
// adding and removing 2^52 leaves no fraction bits. A zero's sign may differ, which adding the
// base coordinate removes anyway.
double round_to_even(double value) {
  constexpr double kNoFractionBits = 4503599627370496.0;  // 2^52
  if (!(std::abs(value) < kNoFractionBits)) return value;
  const double shift = std::copysign(kNoFractionBits, value);
  return (value + shift) - shift;
}

// A millimetre with four decimals is a thousandth of a model unit.
constexpr int kMillimetreDecimalsInThousandths = 4;
constexpr std::uint64_t kIntegerPowersOfTen[] = {1, 10, 100, 1000, 10000};
constexpr std::uint64_t kThousandthsPerUnit = 1000;
// Below this the rounding errors of coordinate()'s three operations stay far below half a
// thousandth, so its rounding always lands on the exact count.
constexpr std::uint64_t kLargestExactThousandths = 1'000'000'000'000'000;

bool is_ascii_letter(char c) {
  const char lower = static_cast<char>(c | 0x20);
  return lower >= 'a' && lower <= 'z';
}

std::string_view trim_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t index = 0; index < prefix.size(); ++index) {
    if (std::tolower(static_cast<unsigned char>(text[index])) != prefix[index]) return false;
  }
  return true;
}

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t start = text.find_first_not_of(" \t", position);
    if (start == std::string_view::npos) break;
    std::size_t end = text.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = text.size();
    words.push_back(text.substr(start, end - start));
    position = end;
  }
  return words;
}

std::optional<std::uint32_t> parse_hex_color(std::string_view word) {
  if (word.size() != 7 || word[0] != '#') return std::nullopt;
  std::uint32_t color = 0;
  const auto [end, error] = std::from_chars(word.data() + 1, word.data() + word.size(), color, 16);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return color;
}

// Some writers put "None" where a field is missing; fields are single words with '_' for space.
std::string field_text(std::string_view word) {
  if (word == "None") return {};
  std::string text(word);
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

// "(Thread0: #rrggbb description brand catalog)". With three or more words after the colour the
// last two are the brand and the catalogue number and the rest is the description (other writers
// put "None" in missing fields and spaces in the description). Writers that leave missing fields
// out, as ours does, write one word per field: two words are a description and a catalogue number
// (a palette thread), one word is a description.
std::optional<PatternThread> parse_thread_comment(std::string_view comment) {
  if (!starts_with_ignoring_case(comment, "thread")) return std::nullopt;
  const std::size_t colon = comment.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> words = split_words(comment.substr(colon + 1));
  // The colour comes first; anything else ("THREAD_COUNT: 9") is no thread line.
  if (words.empty()) return std::nullopt;
  PatternThread thread;
  thread.color = parse_hex_color(words.front());
  if (!thread.color && words.front() != "None") return std::nullopt;
  words.erase(words.begin());
  if (words.size() >= 2) {
    thread.catalog_number = field_text(words.back());
    words.pop_back();
  }
  if (words.size() >= 2) {
    thread.brand = field_text(words.back());
    words.pop_back();
  }
  std::string description;
  for (const std::string_view word : words) {
    if (!description.empty()) description += ' ';
    description += word;
  }
  thread.description = field_text(description);
  return thread;
}

// A decimal as written, "-10.200" being {10200, 3, negative}.
struct PlainDecimal {
  std::uint64_t mantissa = 0;
  int decimals = 0;
  bool negative = false;
};

// The number readers below run for every word of every line and are kept inline: as calls they
// cost a quarter of the time to read a large file.
//
// Appends the run of digits at `position` to `mantissa`; returns how many there were. The
// mantissa is a local value so that it stays in a register: a store through a reference could
// alias the text's characters and would be repeated for every digit.
[[gnu::always_inline]] inline std::size_t take_digits(std::string_view text, std::size_t& position,
                                                      std::uint64_t& mantissa) {
  std::uint64_t value = mantissa;
  std::size_t at = position;
  for (; at < text.size(); ++at) {
    const unsigned digit = static_cast<unsigned char>(text[at]) - unsigned{'0'};
    if (digit > 9) break;
    value = value * 10 + digit;
  }
  const std::size_t count = at - position;
  mantissa = value;
  position = at;
  return count;
}

// Reads an optional minus sign and digits with at most one point, moving `position` past them;
// returns the number of digits. The mantissa is exact for up to kExactDigits of them.
[[gnu::always_inline]] inline std::size_t scan_decimal(std::string_view text, std::size_t& position,
                                                       PlainDecimal& number) {
  std::size_t at = position;
  const bool negative = at < text.size() && text[at] == '-';
  if (negative) ++at;
  std::uint64_t mantissa = 0;
  std::size_t digits = take_digits(text, at, mantissa);
  std::size_t decimals = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    decimals = take_digits(text, at, mantissa);
    digits += decimals;
  }
  number = {mantissa, static_cast<int>(std::min(decimals, kExactDigits + 1)), negative};
  position = at;
  return digits;
}

// A decimal of one to kExactDigits digits; `position` moves past it only when there is one.
[[gnu::always_inline]] inline bool read_plain_decimal(std::string_view text, std::size_t& position,
                                                      PlainDecimal& number) {
  std::size_t end = position;
  const std::size_t digits = scan_decimal(text, end, number);
  if (digits == 0 || digits > kExactDigits) return false;
  position = end;
  return true;
}

// Up to kExactDigits digits are exact in a double, so one division by an exact power of ten
// gives the correctly rounded value.
double value_of(const PlainDecimal& number) {
  const double value = static_cast<double>(number.mantissa) /
                       kPowersOfTen[static_cast<std::size_t>(number.decimals)];
  return number.negative ? -value : value;
}

// The words of one line that this reader acts on.
struct LineWords {
  std::optional<double> x, y;
  bool z = false;
  std::optional<double> m;
  bool recognised = false;
};

class GcodeReader {
 public:
  GcodeReader(std::span<const std::uint8_t> data, const GcodeOptions& options)
      : text_(reinterpret_cast<const char*>(data.data()), data.size()), options_(options) {}

  Pattern read() {
    // G-code is text. Binary data holds letters followed by digits often enough to pass for
    // words (and for a program end), so a file with a NUL byte is no G-code at all.
    if (const std::size_t nul = text_.find('\0'); nul != std::string_view::npos) {
      throw DesignReadError("not a G-code file: binary data (a NUL byte at offset " +
                            std::to_string(nul) + ")");
    }
    reserve_large(pattern_.stitches, text_.size() / kMinimumBytesPerStitch + 1);
    std::size_t start = 0;
    while (start < text_.size() && !ended_) {
      if (const std::optional<std::size_t> next = read_common_line(start)) {
        start = *next;
        continue;
      }
      std::size_t end = start;
      while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
      read_line(text_.substr(start, end - start));
      start = end + 1;
    }
    if (!ended_) flush_pending_as_jump();
    if (!recognised_ && pattern_.threadlist.empty()) {
      throw DesignReadError("not a G-code file: no G-code commands found");
    }
    if (pattern_.stitches.empty() && !ended_) throw DesignReadError("G-code file has no moves");
    if (!saw_needle_cycle_) sew_every_move();
    // Embroidery programs end with M30 (or M02); text that stops before it was cut short.
    if (!ended_) pattern_.damage = ReadDamage{ReadDamage::Kind::kNoEndRecord};
    pattern_.end();
    return std::move(pattern_);
  }

 private:
  // The lines that make up nearly all of a file, "G0 Y-5.700" and "G0 Z15.0" (G0, G00,
  // G1 or G01), are recognised here without splitting the line first. The effect is exactly that
  // of read_line; anything else, or any variation such as a comment or another word, returns
  // nothing and the line takes the general path. Returns where the next line starts.
  std::optional<std::size_t> read_common_line(std::size_t position) {
    if (text_[position] == '\n' || text_[position] == '\r') return position + 1;  // an empty line
    if (!skip_motion_word(position) || !skip(position, ' ') || position >= text_.size()) {
      return std::nullopt;
    }
    const char axis = text_[position++];
    PlainDecimal x;
    PlainDecimal y;
    if (axis == 'X' && read_plain_decimal(text_, position, x) && skip(position, ' ') &&
        skip(position, 'Y') && read_plain_decimal(text_, position, y) && at_line_end(position)) {
      motion_ = true;
      recognised_ = true;
      move_to_position(plain_coordinate(x, options_.flip_x, relative_ ? commanded_x_ : 0),
                       plain_coordinate(y, options_.flip_y, relative_ ? commanded_y_ : 0));
      return position + 1;
    }
    if (axis == 'Z' && read_plain_decimal(text_, position, x) && at_line_end(position)) {
      motion_ = true;
      recognised_ = true;
      needle_cycle();
      return position + 1;
    }
    return std::nullopt;
  }

  bool skip(std::size_t& position, char expected) const {
    if (position >= text_.size() || text_[position] != expected) return false;
    ++position;
    return true;
  }

  // "G0", "G00", "G1" or "G01".
  bool skip_motion_word(std::size_t& position) const {
    if (!skip(position, 'G')) return false;
    if (skip(position, '0')) {
      if (!skip(position, '0')) skip(position, '1');
      return true;
    }
    return skip(position, '1');
  }

  bool at_line_end(std::size_t position) const {
    return position == text_.size() || text_[position] == '\n' || text_[position] == '\r';
  }

  // What coordinate() gives for the number, computed without floating-point division where the
  // number is a whole count of thousandths of a model unit (millimetres with up to four
  // decimals): there coordinate()'s rounding lands exactly on that count, so dividing it once
  // gives the identical double.
  double plain_coordinate(const PlainDecimal& number, bool flip, double base) const {
    if (scale_ == kTenthsPerMillimetre && number.decimals <= kMillimetreDecimalsInThousandths) {
      const std::uint64_t thousandths =
          number.mantissa * kIntegerPowersOfTen[kMillimetreDecimalsInThousandths - number.decimals];
      if (thousandths <= kLargestExactThousandths) {
        const double magnitude = thousandths % kThousandthsPerUnit == 0
                                     ? static_cast<double>(thousandths / kThousandthsPerUnit)
                                     : static_cast<double>(thousandths) / kCoordinateResolution;
        return base + (number.negative != flip ? -magnitude : magnitude);
      }
    }
    return coordinate(value_of(number), flip, base);
  }

  void read_line(std::string_view line) {
    LineWords words;
    bool axis_words_move = true;
    std::size_t index = 0;
    while (index < line.size()) {
      const char c = line[index];
      if (c == '(') {
        const std::size_t close = line.find(')', index);
        const std::size_t stop = close == std::string_view::npos ? line.size() : close;
        read_comment(line.substr(index + 1, stop - index - 1));
        index = stop + 1;
      } else if (c == ';') {
        read_comment(line.substr(index + 1));
        break;
      } else if (is_ascii_letter(c)) {
        const char letter = static_cast<char>(c & ~0x20);  // upper case
        std::optional<double> value;
        index = read_number(line, index + 1, value);
        if (value) axis_words_move &= take_word(letter, *value, words);
      } else {
        ++index;  // spaces, a leading block-delete slash and anything unknown
      }
    }
    apply(words, axis_words_move);
  }

  // Parses the number after a word's letter, allowing spaces and a plus sign before it.
  static std::size_t read_number(std::string_view line, std::size_t index,
                                 std::optional<double>& value) {
    while (index < line.size() && (line[index] == ' ' || line[index] == '\t')) ++index;
    if (index < line.size() && line[index] == '+') ++index;
    double number = 0;
    const std::size_t end = parse_decimal(line, index, number);
    if (end != index && std::isfinite(number)) value = number;
    return end;
  }

  // Plain decimals ("-10.200") are by far the most common words; they are converted exactly
  // from their digits, and anything longer goes through the general conversion.
  static std::size_t parse_decimal(std::string_view line, std::size_t index, double& number) {
    std::size_t position = index;
    PlainDecimal plain;
    const std::size_t digits = scan_decimal(line, position, plain);
    if (digits == 0) return index;
    if (digits > kExactDigits) return parse_general(line, index, number);
    number = value_of(plain);
    return position;
  }

  static std::size_t parse_general(std::string_view line, std::size_t index, double& number) {
    const char* first = line.data() + index;
    const char* last = line.data() + line.size();
    const auto [end, error] = std::from_chars(first, last, number, std::chars_format::fixed);
    if (error != std::errc()) return index;
    return index + static_cast<std::size_t>(end - first);
  }

  // False when the line's axis words are not a move (dwell, homing, setting the origin).
  bool take_word(char letter, double value, LineWords& words) {
    switch (letter) {
      case 'G':
        words.recognised = true;
        return take_g_code(value);
      case 'M':
        words.recognised = true;
        words.m = value;
        return true;
      case 'X':
        words.x = value;
        return true;
      case 'Y':
        words.y = value;
        return true;
      case 'Z':
        words.z = true;
        return true;
      default:
        return true;
    }
  }

  bool take_g_code(double code) {
    if (code == 0 || code == 1) {
      motion_ = true;
    } else if (code == 20 || code == 70) {
      scale_ = kTenthsPerInch;
    } else if (code == 21 || code == 71) {
      scale_ = kTenthsPerMillimetre;
    } else if (code == 90) {
      relative_ = false;
    } else if (code == 91) {
      relative_ = true;
    } else if (code == 4 || code == 10 || code == 28 || code == 30 || code == 92) {
      return false;
    } else if (code == 2 || code == 3 || code == 80 || (code >= 38 && code < 39)) {
      motion_ = false;  // arcs, probing or no motion at all: nothing an embroidery writer emits
    }
    return true;
  }

  void apply(const LineWords& words, bool axis_words_move) {
    // Axis words alone make no program: a few bytes of anything else ("STX1") hold an X word.
    recognised_ |= words.recognised;
    if (axis_words_move && motion_ && (words.x || words.y)) move_to(words);
    if (axis_words_move && words.z) needle_cycle();
    if (words.m) apply_m_code(*words.m);
  }

  void move_to(const LineWords& words) {
    double x = commanded_x_;
    double y = commanded_y_;
    if (words.x) x = coordinate(*words.x, options_.flip_x, relative_ ? commanded_x_ : 0);
    if (words.y) y = coordinate(*words.y, options_.flip_y, relative_ ? commanded_y_ : 0);
    move_to_position(x, y);
  }

  void move_to_position(double x, double y) {
    if (std::abs(x) > kGcodeLargestCoordinate || std::abs(y) > kGcodeLargestCoordinate) return;
    flush_pending_as_jump();
    commanded_x_ = x;
    commanded_y_ = y;
    pending_ = true;
  }

  double coordinate(double value, bool flip, double base) const {
    const double units = (flip ? -value : value) * scale_;
    return base + round_to_even(units * kCoordinateResolution) / kCoordinateResolution;
  }

  void needle_cycle() {
    saw_needle_cycle_ = true;
    if (!pending_) return;
    emit(STITCH);
  }

  void apply_m_code(double code) {
    if (code == 0 || code == 1) {
      flush_pending_as_jump();
      pattern_.add(x_, y_, COLOR_CHANGE);
    } else if (code == 2 || code == 30) {
      pending_ = false;  // the return to the origin before the end sews nothing
      ended_ = true;
    }
  }

  // A move that no needle cycle followed; one that goes nowhere is left out.
  void flush_pending_as_jump() {
    if (!pending_) return;
    if (commanded_x_ == x_ && commanded_y_ == y_) {
      pending_ = false;
      return;
    }
    emit(JUMP);
  }

  void emit(int command) {
    x_ = commanded_x_;
    y_ = commanded_y_;
    pattern_.add(x_, y_, command);
    pending_ = false;
  }

  void sew_every_move() {
    for (Stitch& stitch : pattern_.stitches) {
      if (stitch.command == JUMP) stitch.command = STITCH;
    }
  }

  void read_comment(std::string_view comment) {
    const std::string_view text = trim_blanks(comment);
    if (starts_with_ignoring_case(text, "name:")) {
      pattern_.metadata["name"] = std::string(trim_blanks(text.substr(5)));
      return;
    }
    if (std::optional<PatternThread> thread = parse_thread_comment(text)) {
      pattern_.threadlist.push_back(std::move(*thread));
    }
  }

  std::string_view text_;
  const GcodeOptions& options_;
  Pattern pattern_;
  double scale_ = kTenthsPerMillimetre;
  bool relative_ = false;
  bool motion_ = true;
  double x_ = 0;  // where the last record left the needle
  double y_ = 0;
  double commanded_x_ = 0;  // where the frame was last sent
  double commanded_y_ = 0;
  bool pending_ = false;  // a move waits for its needle cycle
  bool saw_needle_cycle_ = false;
  bool recognised_ = false;
  bool ended_ = false;
};

}  // namespace

Pattern read_gcode(std::span<const std::uint8_t> data, const GcodeOptions& options) {
  return GcodeReader(data, options).read();
}

Pattern read_gcode(std::span<const std::uint8_t> data) {
  return read_gcode(data, GcodeOptions{});
}

}  // namespace embroidery
