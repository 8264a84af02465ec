#pragma once
// The one table of formats this library reads and writes, and the generic operations that pick
// a codec from it by name or by a path's extension.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/embroidery/byte_sink.h"
#include "platform/embroidery/pattern.h"

namespace embroidery {

// A design file that cannot be read: missing, unreadable, truncated before any stitch, or not
// in the format it claims to be.
class DesignReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A format (or an extension) this library has no reader or writer for.
class UnsupportedFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A design that could not be written to its destination.
class DesignWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Reader = Pattern (*)(std::span<const std::uint8_t> data);
using Writer = void (*)(const Pattern& pattern, ByteSink& out);

// Everything the system knows about one format.
struct FormatCodec {
  std::string_view name;                     // upper case, e.g. "DST"
  std::vector<std::string_view> extensions;  // lower case with the dot, first is the usual one
  Reader read = nullptr;                     // null when the format cannot be read
  Writer write = nullptr;                    // null when the format cannot be written
  // The place of the format among the common ones, from 1; 0 for the others. The readers of a
  // file whose extension does not tell are tried, and the writers listed, in this order: formats
  // whose headers are easy to recognise or whose files are common come first.
  int commonness = 0;
  // Whether the format's files can be told from their bytes. A reader without a signature takes
  // almost any bytes for stitches (a damaged PES file reads as a few thousand EXP or XXX
  // stitches), so reading a file as that format says nothing about it: only the extension
  // names it.
  bool has_signature = true;
  // Whether its designs name their thread colours; a spec sheet has no colour details to show
  // for the others.
  bool carries_colors = true;
  // Whether a spec sheet draws its designs' preview and colour chart.
  bool sheet_preview = true;
  bool sheet_color_chart = true;
  // The maker whose machines the format belongs to: the brand of a thread that names none.
  std::string_view thread_brand;
};

const std::vector<FormatCodec>& format_codecs();
// The formats with a commonness, most common first.
std::vector<const FormatCodec*> common_codecs();
const FormatCodec* codec_for_name(std::string_view name);  // case-insensitive
const FormatCodec* codec_for_extension(std::string_view extension);

// The last path component's text from its last dot on, lower-cased; empty when there is no dot
// or only dots precede it (".dst" has no extension).
std::string path_extension(std::string_view path);

// Decoding from memory; metadata "format" names the format read.
Pattern read_bytes_as(std::string_view format, std::span<const std::uint8_t> data);
std::vector<std::uint8_t> write_bytes_as(std::string_view format, const Pattern& pattern);

Pattern read_any(const std::string& path);
Pattern read_as(std::string_view format, const std::string& path);
void write_any(const Pattern& pattern, const std::string& path);
void write_as(std::string_view format, const Pattern& pattern, const std::string& path);

// Creates or truncates `path` and writes `bytes` to it; throws DesignWriteError with the
// system's reason (no space, no permission, name too long) when that fails part-way.
void write_file_bytes(const std::string& path, std::span<const std::uint8_t> bytes);

// Reads a whole file; throws DesignReadError when it is missing, not a regular file or too large.
std::vector<std::uint8_t> read_file_bytes(const std::string& path);

}  // namespace embroidery
