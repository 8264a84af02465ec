/*
 * Holds the table of design formats and routes reading and writing through it. Each entry names a
 * format, its extensions and its optional reader and writer. A format is found by name, compared
 * in upper case, or by path extension, compared in lower case. Files are read whole under a size
 * cap and handed to the reader, while writers fill a file or memory sink. Lookups scan the table
 * in order, so the first entry with a matching name or extension wins.
 */
#include "platform/embroidery/format_table.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/files/whole_files.h"
#include "platform/text/letter_case.h"

namespace embroidery {
namespace {

// Larger than any real design file by far; a bigger file is not a design.
constexpr std::size_t kMaxDesignFileBytes = 256u * 1024 * 1024;

// A writer that builds its whole output in memory, handed to the sink in one piece.
template <std::vector<std::uint8_t> (*kWrite)(const Pattern&)>
void whole(const Pattern& pattern, ByteSink& out) {
  // Adapts a writer that returns its bytes to the sink-taking signature the table needs; GCODE and
  // SVG take the sink directly and skip this.
  out.write_all(kWrite(pattern));
}

std::vector<FormatCodec> build_table() {
  // PCD, PCQ and PCS share read_pcs and differ only in the name recorded on the pattern. PNG and
  // SVG set no reader.
  return {
      {"10O", {".10o"}, read_10o},
      {"100", {".100"}, read_100},
      {"BRO", {".bro"}, read_bro},
      {.name = "CSD", .extensions = {".csd"}, .read = read_csd, .commonness = 11},
      {"DAT", {".dat"}, read_dat},
      {"DSB", {".dsb"}, read_dsb},
      {"DSZ", {".dsz"}, read_dsz},
      {.name = "DST",
       .extensions = {".dst"},
       .read = read_dst,
       .write = whole<write_dst>,
       .commonness = 1,
       .carries_colors = false,
       .thread_brand = "Tajima"},
      {"EMD", {".emd"}, read_emd},
      {.name = "EXP",
       .extensions = {".exp"},
       .read = read_exp,
       .write = whole<write_exp>,
       .commonness = 5,
       .has_signature = false},
      {"EXY", {".exy"}, read_exy},
      {"FXY", {".fxy"}, read_fxy},
      {.name = "GCODE",
       .extensions = {".gcode"},
       .read = read_gcode,
       .write = write_gcode,
       .commonness = 9,
       .carries_colors = false},
      {"GT", {".gt"}, read_gt},
      {.name = "HUS", .extensions = {".hus", ".huf"}, .read = read_hus, .commonness = 10},
      {"INB", {".inb"}, read_inb},
      {.name = "JEF",
       .extensions = {".jef"},
       .read = read_jef,
       .write = whole<write_jef>,
       .commonness = 3,
       .thread_brand = "Janome"},
      {"JPX", {".jpx"}, read_jpx},
      {"KSM", {".ksm"}, read_ksm},
      {"MAX", {".max"}, read_max},
      {"MIT", {".mit"}, read_mit},
      {"NEW", {".new"}, read_new},
      {"PCD", {".pcd"}, read_pcs},
      {"PCM", {".pcm"}, read_pcm},
      {"PCQ", {".pcq"}, read_pcs},
      {"PCS", {".pcs"}, read_pcs},
      {.name = "PEC",
       .extensions = {".pec"},
       .read = read_pec,
       .write = whole<write_pec>,
       .commonness = 7},
      {.name = "PES",
       .extensions = {".pes"},
       .read = read_pes,
       .write = whole<write_pes>,
       .commonness = 2,
       .thread_brand = "Brother"},
      {"PHB", {".phb"}, read_phb},
      {"PHC", {".phc"}, read_phc},
      {.name = "PNG", .extensions = {".png"}, .write = whole<write_png>, .commonness = 13},
      {"SEW", {".sew"}, read_sew},
      {"SHV", {".shv"}, read_shv},
      {"STC", {".stc"}, read_stc},
      {"STX", {".stx"}, read_stx},
      {.name = "SVG",
       .extensions = {".svg"},
       .write = write_svg,
       .commonness = 12,
       .carries_colors = false},
      {"TAP", {".tap"}, read_tap},
      {.name = "U01",
       .extensions = {".u01"},
       .read = read_u01,
       .write = whole<write_u01>,
       .commonness = 8},
      {"VIP", {".vip"}, read_vip},
      {.name = "VP3",
       .extensions = {".vp3"},
       .read = read_vp3,
       .write = whole<write_vp3>,
       .commonness = 4,
       .sheet_preview = false,
       .sheet_color_chart = false,
       .thread_brand = "Husqvarna Viking"},
      {.name = "XXX",
       .extensions = {".xxx"},
       .read = read_xxx,
       .write = whole<write_xxx>,
       .commonness = 6,
       .has_signature = false},
      {"ZHS", {".zhs"}, read_zhs},
      {"ZXY", {".zxy"}, read_zxy},
  };
}

const FormatCodec& require_codec(std::string_view format) {
  const FormatCodec* codec = codec_for_name(format);
  if (codec == nullptr)
    throw UnsupportedFormatError("unknown design format '" + std::string(format) + "'");
  return *codec;
}

const FormatCodec& require_writer(std::string_view format) {
  const FormatCodec& codec = require_codec(format);
  // An entry without a writer is still found by name; the error then uses the table's name rather
  // than the text as typed.
  if (codec.write == nullptr) {
    throw UnsupportedFormatError(std::string(codec.name) + " files cannot be written");
  }
  return codec;
}

const FormatCodec& codec_for_path(const std::string& path) {
  const std::string extension = path_extension(path);
  const FormatCodec* codec = codec_for_extension(extension);
  if (codec == nullptr) {
    // Separates a file name with no extension at all from one whose extension the table lacks.
    throw UnsupportedFormatError(extension.empty()
                                     ? "file name has no design extension"
                                     : "unknown design extension '" + extension + "'");
  }
  return *codec;
}

}  // namespace

const std::vector<FormatCodec>& format_codecs() {
  // Built once on first use. Every pointer and reference the lookups return points into this
  // static vector and stays valid for the rest of the program.
  static const std::vector<FormatCodec> table = build_table();
  return table;
}

std::vector<const FormatCodec*> common_codecs() {
  std::vector<const FormatCodec*> common;
  for (const FormatCodec& codec : format_codecs()) {
    if (codec.commonness > 0) common.push_back(&codec);
  }
  // Only a positive commonness lists a codec, and the order runs DST (1), PES (2), JEF (3) and on.
  std::sort(common.begin(), common.end(), [](const FormatCodec* a, const FormatCodec* b) {
    return a->commonness < b->commonness;
  });
  return common;
}

const FormatCodec* codec_for_name(std::string_view name) {
  // The table's names are upper case, so 'dst' and 'Dst' both find DST.
  const std::string wanted = text::to_upper_ascii(name);
  for (const FormatCodec& codec : format_codecs()) {
    if (codec.name == wanted) return &codec;
  }
  return nullptr;
}

const FormatCodec* codec_for_extension(std::string_view extension) {
  const std::string wanted = text::to_lower_ascii(extension);
  for (const FormatCodec& codec : format_codecs()) {
    for (std::string_view candidate : codec.extensions) {
      if (candidate == wanted) return &codec;
    }
  }
  return nullptr;
}

std::string path_extension(std::string_view path) {
  // Only '/' ends the directory part, so a dot in a directory name is never taken for the
  // extension.
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return {};
  // A name that is only dots before its last dot has no extension: '.dst' and '..dst' give none,
  // while 'a.b.DST' gives '.dst'.
  if (name.substr(0, dot).find_first_not_of('.') == std::string_view::npos) return {};
  return text::to_lower_ascii(name.substr(dot));
}

Pattern read_bytes_as(std::string_view format, std::span<const std::uint8_t> data) {
  const FormatCodec& codec = require_codec(format);
  if (codec.read == nullptr) {
    throw UnsupportedFormatError(std::string(codec.name) + " files cannot be read");
  }
  Pattern pattern = codec.read(data);
  // Records the table's name, so a file read as 'pcd' is marked PCD even though read_pcs read it.
  pattern.metadata["format"] = std::string(codec.name);
  return pattern;
}

std::vector<std::uint8_t> write_bytes_as(std::string_view format, const Pattern& pattern) {
  const FormatCodec& codec = require_writer(format);
  MemorySink out;
  codec.write(pattern, out);
  return out.take();
}

std::vector<std::uint8_t> read_file_bytes(const std::string& path) {
  using Reason = files::FileReadError::Reason;
  // Maps each file-layer failure to a design error naming the path; kUnreadable, and any reason
  // not listed, ends at the general message below.
  try {
    return files::read_regular_file(path, kMaxDesignFileBytes);
  } catch (const files::FileReadError& error) {
    switch (error.reason()) {
      case Reason::kMissing:
        throw DesignReadError("file not found: " + path);
      case Reason::kNotRegular:
        throw DesignReadError("not a regular file: " + path);
      case Reason::kTooLarge:
        throw DesignReadError("file too large to be a design: " + path);
      case Reason::kUnopenable:
        throw DesignReadError("cannot open file: " + path);
      case Reason::kUnreadable:
        break;
    }
    throw DesignReadError("cannot read file: " + path);
  }
}

void write_file_bytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  FileSink file(path);
  file.write(bytes);
  // Closed here before returning rather than left to the destructor.
  file.close();
}

Pattern read_as(std::string_view format, const std::string& path) {
  const std::vector<std::uint8_t> bytes = read_file_bytes(path);
  return read_bytes_as(format, bytes);
}

Pattern read_any(const std::string& path) {
  // The extension picks the codec, whose name read_as looks up again before reading the whole
  // file.
  return read_as(codec_for_path(path).name, path);
}

void write_as(std::string_view format, const Pattern& pattern, const std::string& path) {
  // The writer check comes before the file is opened, so an unsupported format throws without
  // touching the path.
  const FormatCodec& codec = require_writer(format);
  FileSink file(path);
  codec.write(pattern, file);
  file.close();
}

void write_any(const Pattern& pattern, const std::string& path) {
  // The extension picks the format, and write_as checks that it has a writer.
  write_as(codec_for_path(path).name, pattern, path);
}

}  // namespace embroidery
