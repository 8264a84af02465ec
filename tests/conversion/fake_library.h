#pragma once
// A stand-in embroidery library for tests: every format is a small text file
// "FAKE <FORMAT>\n" followed by one "x y command" line per stitch, and each format's reader only
// accepts its own header. Tests swap single operations to show how the conversion layer copes
// with readers and writers that fail, write nothing or write half a file.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/design_library.h"
#include "platform/embroidery/format_table.h"
#include "tests/scratch_directory.h"

namespace conversion::testing {

using embroidery::Pattern;

inline const std::vector<std::string> kFakeReadable = {"DST", "PES", "JEF", "VP3",  "EXP",
                                                       "XXX", "PEC", "U01", "GCODE"};
inline const std::vector<std::string> kFakeWritable = {"DST", "EXP", "JEF", "PEC", "PES",  "PNG",
                                                       "SVG", "U01", "VP3", "XXX", "GCODE"};

inline std::string fake_design_text(const std::string& format, const Pattern& pattern) {
  std::ostringstream text;
  text << "FAKE " << format << "\n";
  for (const embroidery::Stitch& stitch : pattern.stitches) {
    text << stitch.x << " " << stitch.y << " " << stitch.command << "\n";
  }
  return text.str();
}

inline void write_text_file(const std::string& path, const std::string& text) {
  std::ofstream output(path, std::ios::binary | std::ios::trunc);
  if (!output) throw embroidery::DesignWriteError("cannot open for writing: " + path);
  output << text;
  output.close();
  if (!output) throw embroidery::DesignWriteError("write failed: " + path);
}

inline std::string read_text_file(const std::string& path) {
  std::ifstream input(path, std::ios::binary);
  std::ostringstream text;
  text << input.rdbuf();
  return text.str();
}

// Reads a fake design of `format`; throws DesignReadError for anything else.
inline Pattern read_fake(const std::string& format, const std::string& path) {
  const std::vector<std::uint8_t> bytes = embroidery::read_file_bytes(path);
  std::istringstream text(std::string(bytes.begin(), bytes.end()));
  std::string magic, name;
  text >> magic >> name;
  if (magic != "FAKE" || name != format)
    throw embroidery::DesignReadError("not a " + format + " design");
  Pattern pattern;
  double x = 0, y = 0;
  int command = 0;
  while (text >> x >> y >> command) pattern.add(x, y, command);
  if (!text.eof()) throw embroidery::DesignReadError("truncated " + format + " design");
  pattern.metadata["format"] = format;
  return pattern;
}

inline Pattern square_pattern(int stitches = 4) {
  Pattern pattern;
  for (int i = 0; i < stitches; ++i) pattern.add(10 * (i % 2), 10 * ((i / 2) % 2));
  pattern.threadlist.push_back({0xFF0000, "red"});
  return pattern;
}

// The fake library; every read and write call is appended to `calls` when given, as the
// format name or "read_any".
inline DesignLibrary fake_library(std::shared_ptr<std::vector<std::string>> calls = nullptr) {
  DesignLibrary library;
  for (const std::string& format : kFakeReadable) {
    library.read_as[format] = [format, calls](const std::string& path) {
      if (calls) calls->push_back(format);
      return read_fake(format, path);
    };
  }
  for (const std::string& format : kFakeWritable) {
    library.write_as[format] = [format](const Pattern& pattern, const std::string& path) {
      write_text_file(path, fake_design_text(format, pattern));
    };
  }
  library.read_any = [calls](const std::string& path) {
    if (calls) calls->push_back("read_any");
    const embroidery::FormatCodec* codec =
        embroidery::codec_for_extension(embroidery::path_extension(path));
    if (codec == nullptr) throw embroidery::UnsupportedFormatError("unknown extension");
    const std::string format(codec->name);
    if (std::find(kFakeReadable.begin(), kFakeReadable.end(), format) == kFakeReadable.end()) {
      throw embroidery::UnsupportedFormatError(format + " files cannot be read");
    }
    return read_fake(format, path);
  };
  library.write_any = [](const Pattern& pattern, const std::string& path,
                         const std::string& named_path) {
    const embroidery::FormatCodec* codec =
        embroidery::codec_for_extension(embroidery::path_extension(named_path));
    if (codec == nullptr || codec->write == nullptr) {
      throw embroidery::UnsupportedFormatError("no writer for " + named_path);
    }
    write_text_file(path, fake_design_text(std::string(codec->name), pattern));
  };
  library.jef_thread_catalog = [] { return std::vector<embroidery::PatternThread>{}; };
  return library;
}

// The fake library whose readers all say that the file lacks part of its design.
inline DesignLibrary damaged_fake_library(const embroidery::ReadDamage& damage) {
  DesignLibrary library = fake_library();
  const auto damaging = [damage](PatternReader read) -> PatternReader {
    return [damage, read](const std::string& path) {
      Pattern pattern = read(path);
      pattern.damage = damage;
      return pattern;
    };
  };
  library.read_any = damaging(library.read_any);
  for (auto& [format, read] : library.read_as) read = damaging(read);
  return library;
}

// A fresh directory under the system's temporary location, removed with everything in it.
using ::ScratchDirectory;

inline void write_fake_design(const std::string& path, const std::string& format,
                              const Pattern& pattern = square_pattern()) {
  write_text_file(path, fake_design_text(format, pattern));
}

}  // namespace conversion::testing
