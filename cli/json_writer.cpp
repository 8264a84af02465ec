#include "cli/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cli/utf8_text.h"

namespace cli {

namespace {

// U+FFFD, written in place of each invalid UTF-8 sequence so the output stays valid JSON.
constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kFirstOutsideBasicPlane = 0x10000;
constexpr char32_t kHighSurrogateBase = 0xD800;
constexpr char32_t kLowSurrogateBase = 0xDC00;
constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kLastPrintable = 0x7E;  // DEL and everything above are escaped

// Positional notation for exponents in [kSmallestPositionalExponent, kLargestPositionalExponent),
// exponent notation otherwise: the shortest round-trip layout readers of this protocol expect.
constexpr int kSmallestPositionalExponent = -4;
constexpr int kLargestPositionalExponent = 16;

// One UTF-16 code unit as a backslash, "u" and four lower-case hexadecimal digits.
void append_unicode_escape(std::string& out, char32_t unit) {
  // The shifts run 12, 8, 4, 0, so only the low 16 bits of unit are written, most significant
  // digit first.
  constexpr const char* kHexDigits = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(unit >> shift) & 0xF];
}

void append_escaped_code_point(std::string& out, char32_t code_point) {
  if (code_point >= kFirstOutsideBasicPlane) {
    const char32_t offset = code_point - kFirstOutsideBasicPlane;
    append_unicode_escape(out, kHighSurrogateBase + (offset >> 10));
    append_unicode_escape(out, kLowSurrogateBase + (offset & 0x3FF));
  } else {
    append_unicode_escape(out, code_point);
  }
}

void append_character(std::string& out, char32_t code_point) {
  // Characters that JSON gives a short escape are handled first; the quote and the backslash must
  // be escaped even though they are printable.
  switch (code_point) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    default:
      break;
  }
  if (code_point >= kFirstPrintable && code_point <= kLastPrintable) {
    out += static_cast<char>(code_point);
  } else {
    append_escaped_code_point(out, code_point);
  }
}

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  std::size_t position = 0;
  while (position < text.size()) {
    const text::DecodedCharacter character = text::decode_utf8_at(text, position);
    // An invalid sequence becomes one U+FFFD, and position moves on by the length the decoder
    // reports, so decoding resumes after it.
    append_character(out, character.valid ? character.code_point : kReplacementCharacter);
    position += character.length;
  }
  out += '"';
}

// Shortest digits that read back to the same double, laid out positionally with at least one
// fraction digit ("1.0", "0.001") or in exponent form ("1e+16", "1.5e-05").
void append_real(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";  // JSON has no spelling for NaN or infinity
    return;
  }
  char buffer[64];
  // Scientific format with no precision gives the shortest digits that read back to the same
  // double, such as "1.2345e+03"; the mantissa digits and the exponent are then taken apart and
  // laid out again.
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string scientific(buffer, end);
  const std::size_t e_position = scientific.find('e');
  const int exponent = std::atoi(scientific.c_str() + e_position + 1);
  std::string mantissa = scientific.substr(0, e_position);
  const bool negative = mantissa.front() == '-';
  if (negative) mantissa.erase(0, 1);
  std::string digits;
  for (const char c : mantissa)
    if (c != '.') digits += c;

  if (negative) out += '-';
  // Example: 1.5e-05 has exponent -5, below -4, so it stays in exponent form as "1.5e-05"; 1e16
  // has exponent 16 and becomes "1e+16", with at least two exponent digits.
  if (exponent < kSmallestPositionalExponent || exponent >= kLargestPositionalExponent) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char exponent_text[16];
    std::snprintf(exponent_text, sizeof exponent_text, "e%c%02d", exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    out += exponent_text;
  } else if (exponent < 0) {
    // Small magnitudes: exponent -3 with digits "1" gives "0.", then two zeros, then "1", which is
    // "0.001".
    out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else {
    const auto integer_digits = static_cast<std::size_t>(exponent) + 1;
    // When all digits fall before the point, zeros pad to the exponent and ".0" marks the value as
    // real: 100.0 is "1e+02", so it has three integer digits and becomes "100.0". Otherwise the
    // point splits the digits, so "1.2345e+03" becomes "1234.5".
    if (digits.size() <= integer_digits) {
      out += digits + std::string(integer_digits - digits.size(), '0') + ".0";
    } else {
      out += digits.substr(0, integer_digits) + "." + digits.substr(integer_digits);
    }
  }
}

void append_value(std::string& out, const nlohmann::ordered_json& value) {
  using Type = nlohmann::ordered_json::value_t;
  // Every value type has a case that returns; null, discarded and binary values all become "null".
  switch (value.type()) {
    case Type::object: {
      out += '{';
      bool first = true;
      // ordered_json keeps insertion order, so members come out in the order they were added.
      for (const auto& [name, member] : value.items()) {
        if (!first) out += ", ";
        first = false;
        append_quoted(out, name);
        out += ": ";
        append_value(out, member);
      }
      out += '}';
      return;
    }
    case Type::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ", ";
        first = false;
        append_value(out, element);
      }
      out += ']';
      return;
    }
    case Type::string:
      append_quoted(out, value.get_ref<const std::string&>());
      return;
    case Type::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    // Integers are written by their exact decimal value and never go through the real-number
    // layout.
    case Type::number_integer:
      out += std::to_string(value.get<std::int64_t>());
      return;
    case Type::number_unsigned:
      out += std::to_string(value.get<std::uint64_t>());
      return;
    case Type::number_float:
      append_real(out, value.get<double>());
      return;
    case Type::null:
    case Type::discarded:
    case Type::binary:
      out += "null";
      return;
  }
}

}  // namespace

std::string write_json(const nlohmann::ordered_json& value) {
  std::string out;
  append_value(out, value);
  return out;
}

std::string json_quoted(std::string_view text) {
  std::string out;
  append_quoted(out, text);
  return out;
}

}  // namespace cli
