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
  out.write_all(kWrite(pattern));
}

std::vector<FormatCodec> build_table() {
  return {
      {"10O", {".10o"}, read_10o},
      {"100", {".100"}, read_100},
      {"BRO", {".bro"}, read_bro},
      {"CSD", {".csd"}, read_csd},
      {"DAT", {".dat"}, read_dat},
      {"DSB", {".dsb"}, read_dsb},
      {"DSZ", {".dsz"}, read_dsz},
      {"DST", {".dst"}, read_dst, whole<write_dst>},
      {"EMD", {".emd"}, read_emd},
      {"EXP", {".exp"}, read_exp, whole<write_exp>},
      {"EXY", {".exy"}, read_exy},
      {"FXY", {".fxy"}, read_fxy},
      {"GCODE", {".gcode"}, read_gcode, write_gcode},
      {"GT", {".gt"}, read_gt},
      {"HUS", {".hus", ".huf"}, read_hus},
      {"INB", {".inb"}, read_inb},
      {"JEF", {".jef"}, read_jef, whole<write_jef>},
      {"JPX", {".jpx"}, read_jpx},
      {"KSM", {".ksm"}, read_ksm},
      {"MAX", {".max"}, read_max},
      {"MIT", {".mit"}, read_mit},
      {"NEW", {".new"}, read_new},
      {"PCD", {".pcd"}, read_pcs},
      {"PCM", {".pcm"}, read_pcm},
      {"PCQ", {".pcq"}, read_pcs},
      {"PCS", {".pcs"}, read_pcs},
      {"PEC", {".pec"}, read_pec, whole<write_pec>},
      {"PES", {".pes"}, read_pes, whole<write_pes>},
      {"PHB", {".phb"}, read_phb},
      {"PHC", {".phc"}, read_phc},
      {"PNG", {".png"}, nullptr, whole<write_png>},
      {"SEW", {".sew"}, read_sew},
      {"SHV", {".shv"}, read_shv},
      {"STC", {".stc"}, read_stc},
      {"STX", {".stx"}, read_stx},
      {"SVG", {".svg"}, nullptr, write_svg},
      {"TAP", {".tap"}, read_tap},
      {"U01", {".u01"}, read_u01, whole<write_u01>},
      {"VIP", {".vip"}, read_vip},
      {"VP3", {".vp3"}, read_vp3, whole<write_vp3>},
      {"XXX", {".xxx"}, read_xxx, whole<write_xxx>},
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
  if (codec.write == nullptr) {
    throw UnsupportedFormatError(std::string(codec.name) + " files cannot be written");
  }
  return codec;
}

const FormatCodec& codec_for_path(const std::string& path) {
  const std::string extension = path_extension(path);
  const FormatCodec* codec = codec_for_extension(extension);
  if (codec == nullptr) {
    throw UnsupportedFormatError(extension.empty()
                                     ? "file name has no design extension"
                                     : "unknown design extension '" + extension + "'");
  }
  return *codec;
}

}  // namespace

const std::vector<FormatCodec>& format_codecs() {
  static const std::vector<FormatCodec> table = build_table();
  return table;
}

const FormatCodec* codec_for_name(std::string_view name) {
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
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return {};
  if (name.substr(0, dot).find_first_not_of('.') == std::string_view::npos) return {};
  return text::to_lower_ascii(name.substr(dot));
}

Pattern read_bytes_as(std::string_view format, std::span<const std::uint8_t> data) {
  const FormatCodec& codec = require_codec(format);
  if (codec.read == nullptr) {
    throw UnsupportedFormatError(std::string(codec.name) + " files cannot be read");
  }
  Pattern pattern = codec.read(data);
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
  file.close();
}

Pattern read_as(std::string_view format, const std::string& path) {
  const std::vector<std::uint8_t> bytes = read_file_bytes(path);
  return read_bytes_as(format, bytes);
}

Pattern read_any(const std::string& path) {
  return read_as(codec_for_path(path).name, path);
}

void write_as(std::string_view format, const Pattern& pattern, const std::string& path) {
  const FormatCodec& codec = require_writer(format);
  FileSink file(path);
  codec.write(pattern, file);
  file.close();
}

void write_any(const Pattern& pattern, const std::string& path) {
  write_as(codec_for_path(path).name, pattern, path);
}

}  // namespace embroidery
