/*
 * Reads and writes the 512-byte DST text header. parse_dst_header splits the bytes at CR or LF
 * until 0x1A and hands each piece to take_field, which files it by its two-letter label: TC lines
 * become threads through add_thread_line and parse_hex_colour, the rest go to the fields map, and
 * LA is also kept as the name. build_dst_header writes the standard fields in a fixed order and
 * fixed widths through number_field, signed_field and design_name_field. It then fits the TC lines
 * from thread_lines into the room left, closes with 0x1A and pads with spaces.
 */
#include "platform/embroidery/codecs/dst_header.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/embroidery/thread_text.h"

namespace embroidery {
namespace {

constexpr std::uint8_t kEndOfText = 0x1A;
constexpr char kFieldEnd = '\r';
constexpr std::size_t kNameWidth = 16;
constexpr std::size_t kLabelLength = 3;  // two letters and a colon
constexpr std::array<std::string_view, 12> kStandardLabels = {"LA", "ST", "CO", "+X", "-X", "+Y",
                                                              "-Y", "AX", "AY", "MX", "MY", "PD"};

// Only spaces are removed, not tabs; text of nothing but spaces gives an empty string.
std::string trim_spaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// Takes exactly six hex digits in either case after an optional '#', one nibble per digit from the
// left: "#1a2B3c" gives 0x1A2B3C, while five or seven digits give nothing.
std::optional<std::uint32_t> parse_hex_colour(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  std::uint32_t colour = 0;
  for (char digit : text) {
    int value = 0;
    if (digit >= '0' && digit <= '9')
      value = digit - '0';
    else if (digit >= 'a' && digit <= 'f')
      value = digit - 'a' + 10;
    else if (digit >= 'A' && digit <= 'F')
      value = digit - 'A' + 10;
    else
      return std::nullopt;
    colour = colour << 4 | static_cast<std::uint32_t>(value);
  }
  return colour;
}

// "TC:#rrggbb,description,catalog"; a line without a readable colour is no thread.
void add_thread_line(std::string_view value, std::vector<PatternThread>& threads) {
  // The colour is the text before the first comma. Without a comma the line holds only a colour
  // and the description and catalog number stay empty; everything after the second comma, further
  // commas included, is the catalog number.
  const std::size_t first_comma = value.find(',');
  const auto colour = parse_hex_colour(trim_spaces(value.substr(0, first_comma)));
  if (!colour) return;
  PatternThread thread;
  thread.color = *colour;
  if (first_comma != std::string_view::npos) {
    const std::string_view rest = value.substr(first_comma + 1);
    const std::size_t second_comma = rest.find(',');
    thread.description = trim_spaces(rest.substr(0, second_comma));
    if (second_comma != std::string_view::npos)
      thread.catalog_number = trim_spaces(rest.substr(second_comma + 1));
  }
  threads.push_back(std::move(thread));
}

void take_field(std::string_view piece, DstHeader& header) {
  // A piece needs a two-character label with a colon at index 2, so the empty pieces between CR
  // and LF, and text without a label, are dropped.
  if (piece.size() < kLabelLength || piece[2] != ':') return;
  const std::string label(piece.substr(0, 2));
  std::string_view value = piece.substr(kLabelLength);
  // Some producers end values (and names) with a NUL and pad after it.
  value = value.substr(0, value.find('\0'));
  if (label == "TC") {
    add_thread_line(value, header.threads);
    return;
  }
  const bool standard =
      std::find(kStandardLabels.begin(), kStandardLabels.end(), label) != kStandardLabels.end();
  // Each standard label counts only once, so a repeated field does not raise known_labels, though
  // its later value replaces the earlier one.
  if (standard && header.fields.count(label) == 0) ++header.known_labels;
  header.fields[label] = trim_spaces(value);
  // The name is taken after trimming, as stored in fields.
  if (label == "LA") header.name = header.fields[label];
}

// Right-aligned in `width` characters, clamped to what the field can show.
std::string number_field(long value, int width) {
  // The largest value that fits is 10^width - 1. With width 5, 123456 comes out as "99999", a
  // negative value as "    0" and 123 as "  123".
  long largest = 1;
  for (int digit = 0; digit < width; ++digit) largest *= 10;
  value = std::clamp(value, 0L, largest - 1);
  char text[24];
  std::snprintf(text, sizeof text, "%*ld", width, value);
  return text;
}

std::string signed_field(long value, int width) {
  // Built by insertion: GCC 12 warns wrongly (-Wrestrict) on "sign" + text at -O3.
  std::string field = number_field(std::labs(value), width);
  // The sign goes before the clamped magnitude, so width 5 gives six characters: -37 becomes "-
  // 37" and 0 becomes "+    0".
  field.insert(field.begin(), value < 0 ? '-' : '+');
  return field;
}

// Machines show the name on a small display; keep plain ASCII and at most 16 characters.
std::string design_name_field(std::string_view name) {
  std::string result;
  // Only the first 16 bytes are looked at; each other byte, every byte of a multi-byte character
  // included, becomes '_', and the result is padded with spaces to exactly 16.
  for (char c : name.substr(0, std::min(name.size(), kNameWidth))) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == ' ' || c == '-' || c == '_';
    result.push_back(plain ? c : '_');
  }
  result.resize(kNameWidth, ' ');
  return result;
}

// Commas separate the parts of a TC line and control bytes would end the header early.
std::string thread_text(std::string_view text) {
  std::string result;
  for (char c : printable_thread_text(text)) {
    const auto byte = static_cast<unsigned char>(c);
    result.push_back(byte < 0x20 || byte >= 0x7F || c == ',' ? ' ' : c);
  }
  return result;
}

std::string thread_lines(const std::vector<PatternThread>& threads, bool with_names) {
  std::string lines;
  for (const PatternThread& thread : threads) {
    char colour[8];
    // Colours are written as six lower-case hex digits of the low 24 bits; build_dst_header calls
    // this only when every thread has a colour.
    std::snprintf(colour, sizeof colour, "%06x", static_cast<unsigned>(*thread.color & 0xFFFFFF));
    lines += std::string("TC:#") + colour + ',';
    if (with_names)
      lines += thread_text(thread.description) + ',' + thread_text(thread.catalog_number);
    else
      lines += ',';
    lines += kFieldEnd;
  }
  return lines;
}

}  // namespace

DstHeader parse_dst_header(ByteCursor header) {
  DstHeader result;
  std::string piece;
  // Lines may end in CR, LF or both; the header text stops at the first 0x1A.
  while (!header.at_end()) {
    const std::uint8_t byte = header.u8();
    if (byte == kEndOfText) break;
    if (byte == '\r' || byte == '\n') {
      take_field(piece, result);
      piece.clear();
    } else {
      piece.push_back(static_cast<char>(byte));
    }
  }
  // The last piece, ended by 0x1A or the cursor's end rather than a line break, is filed too.
  take_field(piece, result);
  return result;
}

std::vector<std::uint8_t> build_dst_header(const DstHeaderValues& values) {
  std::string text;
  text += "LA:" + design_name_field(values.name) + kFieldEnd;
  // Counts are clamped before the cast, so more than 9,999,999 records still fit the seven-digit
  // ST field and more than 999 changes fit the three-digit CO.
  text +=
      "ST:" +
      number_field(static_cast<long>(std::min<std::size_t>(values.record_count, 9'999'999)), 7) +
      kFieldEnd;
  text +=
      "CO:" + number_field(static_cast<long>(std::min<std::size_t>(values.color_changes, 999)), 3) +
      kFieldEnd;
  text += "+X:" + number_field(values.max_x, 5) + kFieldEnd;
  // The minus extents are written as distances from the start: a min_x of -250 gives "-X:  250",
  // and a positive minimum clamps to 0.
  text += "-X:" + number_field(-static_cast<long>(values.min_x), 5) + kFieldEnd;
  text += "+Y:" + number_field(values.max_y, 5) + kFieldEnd;
  text += "-Y:" + number_field(-static_cast<long>(values.min_y), 5) + kFieldEnd;
  text += "AX:" + signed_field(values.end_x, 5) + kFieldEnd;
  text += "AY:" + signed_field(values.end_y, 5) + kFieldEnd;
  text += std::string("MX:+    0") + kFieldEnd;
  text += std::string("MY:+    0") + kFieldEnd;
  text += std::string("PD:******") + kFieldEnd;

  // TC lines are written only when there is at least one thread and every thread has a colour; a
  // single colourless thread leaves them all out.
  const bool coloured =
      !values.threads.empty() &&
      std::all_of(values.threads.begin(), values.threads.end(),
                  [](const PatternThread& thread) { return thread.color.has_value(); });
  if (coloured) {
    // The fixed fields take 124 bytes (LA 20, ST 11, CO 7, four extents of 9, then AX, AY, MX, MY
    // and PD of 10 each), leaving 387. A nameless TC line takes 13 bytes, so up to 29 threads fit
    // once names are dropped, and 30 are left out entirely.
    const std::size_t room = kDstHeaderSize - 1 - text.size();  // one byte for the 0x1A
    std::string lines = thread_lines(values.threads, true);
    if (lines.size() > room) lines = thread_lines(values.threads, false);
    if (lines.size() <= room) text += lines;
  }

  std::vector<std::uint8_t> header(text.begin(), text.end());
  header.push_back(kEndOfText);
  // With the 0x1A the text is at most 511 bytes, so resize only pads it with spaces up to 512.
  header.resize(kDstHeaderSize, ' ');
  return header;
}

}  // namespace embroidery
