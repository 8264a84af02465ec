// ConversionEngine::_write_pattern: one design to one file, never visible half-written.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

#include "formats/conversion_engine.h"
#include "formats/output_naming.h"
#include "formats/path_names.h"
#include "platform/embroidery/format_table.h"

namespace formats {
namespace {

using embroidery::Pattern;

// How many numbered names ("name (1).dst" ... "name (5000).dst") are tried beside the name
// itself before giving up on a crowded directory.
constexpr long kMaxNumberedNames = 5000;

constexpr const char* kValidationFailed = "Pattern validation failed - no stitches found";

// Writes a design to `path`; `final_path` is the name it will carry once renamed.
using PathWriter =
    std::function<void(const Pattern&, const std::string& path, const std::string& final_path)>;

std::string errno_text(int error_number) {
  return std::generic_category().message(error_number);
}

PathWriter choose_writer(const FormatDetector& detector, const std::string& target_format) {
  if (const PatternWriter* writer = detector.writer_for(target_format)) {
    return [writer](const Pattern& pattern, const std::string& path, const std::string&) {
      (*writer)(pattern, path);
    };
  }
  const GenericWriter& generic = detector.library().write_any;
  if (!generic) throw embroidery::UnsupportedFormatError("no generic writer is available");
  return generic;
}

void create_directory_for(const std::string& output_path) {
  const std::string directory = directory_part(output_path);
  if (!directory.empty()) std::filesystem::create_directories(directory);
}

// The final name the write will take, and whether it was reserved by a placeholder.
struct FinalName {
  std::string path;
  bool placeholder = false;
  bool all_taken = false;
};

FinalName reserve_final_name(const std::string& output_path) {
  const std::string directory = directory_part(output_path);
  const NameParts parts = split_file_name(output_path);
  for (long n = 0; n <= kMaxNumberedNames; ++n) {
    std::string candidate = numbered_name(directory, parts.stem, parts.extension, n);
    const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      ::close(descriptor);
      return {std::move(candidate), true, false};
    }
    if (errno == EEXIST) continue;
    // The directory refuses new names (read-only, no permission): pick a free-looking name
    // without reserving it; the write itself will then show whether the directory takes files.
    return {generate_unique_filename(output_path, output_path, parts.extension), false, false};
  }
  return {{}, false, true};
}

// Removes our placeholder unless something else has been put in its place meanwhile: a
// placeholder is always empty, so a non-empty file there is another writer's output.
void remove_placeholder(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) {
    ::unlink(path.c_str());
  }
}

void remove_if_present(const std::string& path) {
  ::unlink(path.c_str());
}

// True when a non-empty file exists at `path`; throws when its size cannot be queried.
bool holds_data(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return false;
    throw std::system_error(errno, std::generic_category(),
                            "cannot query " + last_path_component(path));
  }
  return info.st_size > 0;
}

// Renames without replacing anything: with overwriting off no existing file may be lost, even
// one that appeared after its name was found free.
int rename_without_replacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without the no-replace flag: a hard link fails on an existing name as well.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

std::string written_message(const std::string& final_path) {
  return "File written successfully to " + last_path_component(final_path);
}

}  // namespace

WriteOutcome ConversionEngine::_write_pattern(const Pattern* pattern,
                                              const std::string& output_path,
                                              const std::string& target_format,
                                              bool overwrite_existing) const {
  if (pattern == nullptr || pattern->stitches.empty()) return {false, kValidationFailed};

  std::string temporary_path;
  std::string placeholder_path;
  const auto clean_up = [&] {
    if (!temporary_path.empty()) remove_if_present(temporary_path);
    if (!placeholder_path.empty()) remove_placeholder(placeholder_path);
  };

  try {
    const PathWriter write = choose_writer(format_detector, target_format);
    create_directory_for(output_path);

    FinalName final_name{output_path};
    if (!overwrite_existing) {
      final_name = reserve_final_name(output_path);
      if (final_name.all_taken) {
        return {false,
                "Could not allocate unique filename for " + last_path_component(output_path)};
      }
      if (final_name.placeholder) placeholder_path = final_name.path;
    }
    const std::string& final_path = final_name.path;

    temporary_path = temporary_path_for(final_path);
    write(*pattern, temporary_path, final_path);

    if (!holds_data(temporary_path)) {
      clean_up();
      return {false, "Failed to write to " + last_path_component(final_path) +
                         ". File is missing or empty."};
    }

    if (::rename(temporary_path.c_str(), final_path.c_str()) == 0) {
      return {true, written_message(final_path)};
    }
    const std::string rename_failure = errno_text(errno);
    if (overwrite_existing) {
      clean_up();
      return {false,
              "Error finalizing file " + last_path_component(final_path) + ": " + rename_failure};
    }
    const std::string fallback_path =
        generate_unique_filename(final_path, final_path, split_file_name(final_path).extension);
    if (rename_without_replacing(temporary_path, fallback_path) == 0) {
      temporary_path.clear();
      clean_up();
      return {true, written_message(fallback_path)};
    }
    clean_up();
    return {false,
            "Error finalizing file " + last_path_component(final_path) + ": " + rename_failure};
  } catch (const std::exception& failure) {
    clean_up();
    return {false,
            "Error writing pattern to " + last_path_component(output_path) + ": " + failure.what()};
  } catch (...) {
    clean_up();
    return {false,
            "Error writing pattern to " + last_path_component(output_path) + ": unknown failure"};
  }
}

}  // namespace formats
