// ConversionEngine::_write_pattern: one design to one file, never visible half-written.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include "platform/files/owned_files.h"

namespace formats {
namespace {

using embroidery::Pattern;
using files::OwnedFile;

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

// A design without a single needle penetration would be written as an empty file in every
// format: there is nothing to convert.
bool has_needle_penetration(const Pattern* pattern) {
  return pattern != nullptr && std::any_of(pattern->stitches.begin(), pattern->stitches.end(),
                                           [](const embroidery::Stitch& stitch) {
                                             return stitch.command == embroidery::STITCH;
                                           });
}

// The final name the write will take; `placeholder` holds it when it could be reserved. Empty
// when the name and all numbered names are taken.
std::string reserve_final_name(const std::string& output_path, OwnedFile& placeholder) {
  const std::string directory = directory_part(output_path);
  const NameParts parts = split_file_name(output_path);
  for (long n = 0; n <= kMaxNumberedNames; ++n) {
    std::string candidate = numbered_name(directory, parts.stem, parts.extension, n);
    const int error = placeholder.create(candidate, OwnedFile::Kind::kPlaceholder);
    if (error == 0) return candidate;
    if (error == EEXIST) continue;
    // The directory refuses new names (read-only, no permission): pick a free-looking name
    // without reserving it; the write itself will then show whether the directory takes files.
    return generate_unique_filename(output_path, output_path, parts.extension);
  }
  return {};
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
                                              bool overwrite_existing,
                                              std::string* written_path) const {
  if (!has_needle_penetration(pattern)) return {false, kValidationFailed};

  // Both are recorded for removal should the process be ended by a signal meanwhile.
  OwnedFile temporary;
  OwnedFile placeholder;
  const auto clean_up = [&] {
    // The temporary name is this call's own, so whatever is there is removed.
    if (temporary.made()) ::unlink(temporary.path().c_str());
    temporary.forget();
    // A placeholder is always empty: a non-empty file there is another writer's output.
    placeholder.remove_if_unchanged();
  };
  const auto written = [&](const std::string& final_path) -> WriteOutcome {
    if (written_path != nullptr) *written_path = final_path;
    return {true, written_message(final_path)};
  };

  try {
    const PathWriter write = choose_writer(format_detector, target_format);
    create_directory_for(output_path);

    std::string final_path = output_path;
    if (!overwrite_existing) {
      final_path = reserve_final_name(output_path, placeholder);
      if (final_path.empty()) {
        return {false,
                "Could not allocate unique filename for " + last_path_component(output_path)};
      }
    }

    // No way of writing gives the output a name longer than its directory allows.
    const std::size_t longest_name = longest_name_in(directory_part(final_path));
    if (last_path_component(final_path).size() > longest_name) {
      throw embroidery::DesignWriteError(errno_text(ENAMETOOLONG));
    }
    const std::string temporary_path = temporary_path_for(final_path, longest_name, kLongestPath);
    if (const int error = temporary.create(temporary_path, OwnedFile::Kind::kTemporary)) {
      throw std::system_error(
          error, std::generic_category(),
          "cannot create a temporary file beside " + last_path_component(final_path));
    }
    write(*pattern, temporary_path, final_path);

    if (!holds_data(temporary_path)) {
      clean_up();
      return {false, "Failed to write to " + last_path_component(final_path) +
                         ". File is missing or empty."};
    }

    if (::rename(temporary_path.c_str(), final_path.c_str()) == 0) {
      // The output replaced the placeholder; neither name is this call's to remove any more.
      temporary.forget();
      placeholder.forget();
      return written(final_path);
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
      temporary.forget();
      clean_up();
      return written(fallback_path);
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
