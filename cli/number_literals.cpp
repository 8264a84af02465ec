/*
 * Parses option values as decimal whole or real numbers, allowing surrounding white space, a
 * leading sign and single "_" separators between digits. Both parsers walk the text with one
 * position and gather a plain literal without separators. They require the position to reach the
 * end of the trimmed text, and only then convert the literal with from_chars or strtod.
 */
#include "cli/number_literals.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>

#include "cli/utf8_text.h"

namespace cli {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Reads digits with single "_" between them from position; answers the digits without the
// separators, or no value when no digit is there or a separator is misplaced.
std::optional<std::string> read_digit_group(std::string_view text, std::size_t& position) {
  std::string digits;
  while (position < text.size()) {
    const char c = text[position];
    // Example: "1_000" gives "1000". In "1__0" the first "_" is not followed by a digit, so
    // reading stops there and the caller's end check refuses the text. "_1" gives no value because
    // no digit comes before the "_".
    if (is_digit(c)) {
      digits += c;
      ++position;
    } else if (c == '_' && !digits.empty() && position + 1 < text.size() &&
               is_digit(text[position + 1])) {
      ++position;
    } else {
      break;
    }
  }
  // Position is left where reading stopped, so callers can check what follows.
  if (digits.empty()) return std::nullopt;
  return digits;
}

bool equals_ignoring_case(std::string_view text, std::string_view word) {
  return text.size() == word.size() &&
         std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
           // Only the text side is lowered, so word must already be lower case.
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

// Called on the text after the sign: "-inf" gives minus infinity, while "-nan" gives the same
// quiet NaN as "nan".
std::optional<double> special_real(std::string_view unsigned_text, bool negative) {
  const double sign = negative ? -1.0 : 1.0;
  if (equals_ignoring_case(unsigned_text, "inf") ||
      equals_ignoring_case(unsigned_text, "infinity")) {
    return sign * std::numeric_limits<double>::infinity();
  }
  if (equals_ignoring_case(unsigned_text, "nan")) return std::numeric_limits<double>::quiet_NaN();
  return std::nullopt;
}

}  // namespace

std::optional<long long> parse_whole_number(std::string_view text) {
  text = text::trim_white_space(text);
  std::string literal;
  std::size_t position = 0;
  if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
    // from_chars takes no "+" sign, so a plus is dropped from the literal and only a minus is
    // kept.
    if (text[position] == '-') literal += '-';
    ++position;
  }
  const std::optional<std::string> digits = read_digit_group(text, position);
  if (!digits || position != text.size()) return std::nullopt;
  literal += *digits;
  long long value = 0;
  const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
  // A value beyond long long makes from_chars report result_out_of_range, so "9223372036854775808"
  // gives no value; an empty or sign-only text has already failed at the digit group.
  if (error != std::errc() || end != literal.data() + literal.size()) return std::nullopt;
  return value;
}

std::optional<double> parse_real_number(std::string_view text) {
  text = text::trim_white_space(text);
  std::string literal;
  std::size_t position = 0;
  bool negative = false;
  if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
    negative = text[position] == '-';
    if (negative) literal += '-';
    ++position;
  }
  // The special words are tried before digits, since no digit group could read them.
  if (const auto special = special_real(text.substr(position), negative)) return special;

  const std::optional<std::string> integer_part = read_digit_group(text, position);
  if (integer_part) literal += *integer_part;
  bool has_fraction_digits = false;
  if (position < text.size() && text[position] == '.') {
    ++position;
    literal += '.';
    if (position < text.size() && is_digit(text[position])) {
      const std::optional<std::string> fraction = read_digit_group(text, position);
      if (!fraction) return std::nullopt;
      literal += *fraction;
      has_fraction_digits = true;
    }
  }
  // A lone point, or a lone sign, has neither integer nor fraction digits and is refused; ".5" and
  // "5." are both accepted, and strtod reads each.
  if (!integer_part && !has_fraction_digits) return std::nullopt;
  if (position < text.size() && (text[position] == 'e' || text[position] == 'E')) {
    ++position;
    literal += 'e';
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
      literal += text[position];
      ++position;
    }
    // An "e" must be followed by digits after an optional sign, so "1e" and "1e+" give no value.
    const std::optional<std::string> exponent = read_digit_group(text, position);
    if (!exponent) return std::nullopt;
    literal += *exponent;
  }
  // Anything left over, such as "1.5x" or a second point, refuses the whole text.
  if (position != text.size()) return std::nullopt;

  // strtod rather than from_chars: beyond the range of double it gives infinity, as wanted.
  // The program never changes the C locale, so "." is the decimal point.
  char* end = nullptr;
  const double value = std::strtod(literal.c_str(), &end);
  if (end != literal.c_str() + literal.size()) return std::nullopt;
  return value;
}

}  // namespace cli
