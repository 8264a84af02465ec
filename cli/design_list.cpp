/*
 * Builds the list of design paths from one of two sources: a list file with one path per line, or
 * a JSON array of path texts. build_design_list picks the list file when it is named and not
 * empty, and otherwise the JSON. read_whole_file reads the list file and turns a directory, an
 * oversized file or an unreadable file into a DesignListError; it also checks the first bytes for
 * UTF-8 while reading. read_design_list_file then checks the whole content before
 * design_list_from_text splits it into trimmed, non-blank lines.
 */
#include "cli/design_list.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <span>

#include "cli/utf8_text.h"
#include "platform/files/whole_files.h"

namespace cli {

namespace {

// The UTF-8 encoding of U+FEFF; design_list_from_text drops it from the start of the text so it
// does not become part of the first path.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Room for millions of paths; a larger file is no list of designs and is read no further.
constexpr std::size_t kLargestListMegabytes = 64;
// The byte limit passed to read_regular_file; the kTooLarge message shows only
// kLargestListMegabytes.
constexpr std::size_t kLargestListBytes = kLargestListMegabytes * 1024 * 1024;
// The longest UTF-8 sequence: an invalid byte this far from the end of the bytes seen is not a
// character cut short by where the reading stopped.
constexpr std::size_t kLongestUtf8Sequence = 4;

// Single quotes around the path keep an empty or blank path visible in a message.
std::string quoted(const std::string& path) {
  return "'" + path + "'";
}

// Throws with the offending byte in hex and its offset, so offset must index a byte of content;
// "0x%02x" of one unsigned char is four characters plus the terminator, which fits the eight-byte
// buffer.
[[noreturn]] void refuse_as_not_utf8(const std::string& path, std::string_view content,
                                     std::size_t offset) {
  char byte_text[8];
  std::snprintf(byte_text, sizeof byte_text, "0x%02x", static_cast<unsigned char>(content[offset]));
  throw DesignListError("The file list " + quoted(path) + " is not UTF-8 text: invalid byte " +
                        byte_text + " at offset " + std::to_string(offset));
}

// Text that is not UTF-8 is refused from its first bytes, before the rest is read.
void check_first_bytes(const std::string& path, std::span<const std::uint8_t> first_bytes) {
  const std::string_view text(reinterpret_cast<const char*>(first_bytes.data()),
                              first_bytes.size());
  const auto offset = first_invalid_utf8_offset(text);
  // An invalid byte in the last four bytes seen may start a sequence that the read cut short, so
  // only earlier ones refuse here and the whole-file check decides the rest. Example: with 100
  // bytes seen, an invalid byte at 96 refuses (96 + 4 <= 100), but one at 98 does not.
  if (offset && *offset + kLongestUtf8Sequence <= text.size()) {
    refuse_as_not_utf8(path, text, *offset);
  }
}

std::string read_whole_file(const std::string& path) {
  using Reason = files::FileReadError::Reason;
  std::error_code ignored;
  // Checked first so a directory gets its own message; if the check itself fails, is_directory is
  // false and the read then reports what went wrong.
  if (std::filesystem::is_directory(path, ignored)) {
    throw DesignListError("The file list " + quoted(path) + " is a directory, not a text file");
  }
  try {
    const std::vector<std::uint8_t> bytes = files::read_regular_file(
        path, kLargestListBytes, [&path](auto first) { check_first_bytes(path, first); });
    return std::string(bytes.begin(), bytes.end());
  } catch (const files::FileReadError& error) {
    switch (error.reason()) {
      case Reason::kNotRegular:
        throw DesignListError("The file list " + quoted(path) + " is not a regular file");
      case Reason::kTooLarge:
        throw DesignListError("The file list " + quoted(path) + " is larger than " +
                              std::to_string(kLargestListMegabytes) + " MB");
      // A missing or unopenable file breaks out of the switch to the "Cannot open" message below,
      // which carries the system text for the error number.
      case Reason::kMissing:
      case Reason::kUnopenable:
        break;
      case Reason::kUnreadable:
        throw DesignListError("Cannot read the file list " + quoted(path) + ": " +
                              std::strerror(error.error_number()));
    }
    throw DesignListError("Cannot open the file list " + quoted(path) + ": " +
                          std::strerror(error.error_number()));
  }
}

// Describes a value's JSON type for error messages; any type not tested here, such as discarded,
// reads as "null".
const char* json_type_description(const nlohmann::ordered_json& value) {
  if (value.is_object()) return "an object";
  if (value.is_array()) return "an array";
  if (value.is_string()) return "a text";
  if (value.is_boolean()) return "a boolean";
  if (value.is_number()) return "a number";
  return "null";
}

}  // namespace

std::vector<std::string> design_list_from_text(std::string_view text) {
  // Only one leading mark is removed; the rest of the text is split as it is.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start < text.size()) {
    // Example: "a.v\r\n  b.v  " gives "a.v", then an empty piece between the carriage return and
    // the line feed, which is skipped, then "b.v" trimmed from the rest, where no break was found
    // and the end of the text closes the line.
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view path = text::trim_white_space(text.substr(start, end - start));
    if (!path.empty()) paths.emplace_back(path);
    // A carriage return directly followed by a line feed ends one line, not two; an empty line
    // between would be skipped anyway, so each break character can simply end a line.
    start = end + 1;
  }
  return paths;
}

std::vector<std::string> read_design_list_file(const std::string& path) {
  // The full UTF-8 check is needed as well as the early one, because the early one passes invalid
  // bytes near the end of what it saw and never sees the rest of the file.
  const std::string content = read_whole_file(path);
  if (const auto offset = first_invalid_utf8_offset(content)) {
    refuse_as_not_utf8(path, content, *offset);
  }
  return design_list_from_text(content);
}

std::vector<std::string> design_list_from_json(const std::string& json_text) {
  nlohmann::ordered_json parsed;
  try {
    parsed = nlohmann::ordered_json::parse(json_text);
  } catch (const nlohmann::ordered_json::exception& error) {
    // Any parse failure becomes a DesignListError that carries the library's own message.
    throw DesignListError(std::string("--files is not valid JSON: ") + error.what());
  }
  // Only an array is accepted; a single text or an object is refused and named by its JSON type.
  if (!parsed.is_array()) {
    throw DesignListError(std::string("--files must be a JSON array of file paths, not ") +
                          json_type_description(parsed));
  }
  std::vector<std::string> paths;
  paths.reserve(parsed.size());
  // Elements are checked in order, and the first one that is not a text stops the whole list with
  // its zero-based index; an empty array gives an empty list.
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    if (!parsed[i].is_string()) {
      throw DesignListError("--files must be a JSON array of file paths, but element " +
                            std::to_string(i) + " is " + json_type_description(parsed[i]));
    }
    paths.push_back(parsed[i].get<std::string>());
  }
  return paths;
}

std::vector<std::string> build_design_list(const std::optional<std::string>& files_list,
                                           const std::optional<std::string>& files) {
  // The list file wins when both are given; an empty text counts as not given, so an empty
  // --files_list falls through to --files.
  if (files_list && !files_list->empty()) return read_design_list_file(*files_list);
  if (files && !files->empty()) return design_list_from_json(*files);
  return {};
}

}  // namespace cli
