#include "platform/files/staged_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/files/sibling_names.h"
#include "platform/files/unnamed_files.h"

namespace files {
namespace {

[[noreturn]] void fail(int error_number, const std::string& what = {}) {
  if (what.empty()) throw std::system_error(error_number, std::generic_category());
  throw std::system_error(error_number, std::generic_category(), what);
}

// Renames without replacing anything. Returns 0 or the errno (EEXIST when the name is taken).
int rename_without_replacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without the no-replace flag: a hard link fails on an existing name as well.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

StagedFile::StagedFile(std::string wanted_path, Options options)
    : wanted_path_(std::move(wanted_path)),
      options_(options),
      directory_(directory_part(wanted_path_)),
      name_parts_(split_file_name(wanted_path_)),
      final_path_(wanted_path_) {}

StagedFile::~StagedFile() {
  discard();
}

bool StagedFile::choose_final_name() {
  number_ = 0;
  final_path_ = wanted_path_;
  if (options_.replace_existing) return true;
  // Only a file written under a temporary name needs its final name held meanwhile.
  bool reserve = options_.reserve_name && !open_unnamed();
  long n = 0;
  for (; reserve && n <= kMaxNumberedNames; ++n) {
    std::string candidate = numbered_name(directory_, name_parts_.stem, name_parts_.extension, n);
    const int error = placeholder_.create(candidate, OwnedFile::Kind::kPlaceholder);
    if (error == EEXIST) continue;
    if (error == 0) {
      number_ = n;
      final_path_ = std::move(candidate);
      return true;
    }
    // The directory refuses new names (read-only, no permission): go on without a placeholder.
    reserve = false;
    break;
  }
  const std::optional<NumberedName> free = first_free_numbered_name(
      directory_, name_parts_.stem, name_parts_.extension, n, kMaxNumberedNames);
  if (!free) return false;
  number_ = free->number;
  final_path_ = free->path;
  return true;
}

bool StagedFile::open_unnamed() {
  if (way_ == Way::kUndecided) {
    const int opened = open_unnamed_file(directory_);
    if (opened >= 0) {
      unnamed_ = opened;
      unnamed_path_ = descriptor_path(opened);
      way_ = Way::kUnnamed;
    } else {
      // Whatever the reason, the temporary name's way decides the outcome and its message.
      way_ = Way::kNamed;
    }
  }
  return way_ == Way::kUnnamed;
}

const std::string& StagedFile::create_temporary() {
  longest_name_ = longest_name_in(directory_part(final_path_));
  // No way of writing gives the file a name longer than its directory allows.
  if (last_path_component(final_path_).size() > longest_name_) fail(ENAMETOOLONG);
  if (open_unnamed()) return unnamed_path_;
  const std::string path = temporary_path_for(final_path_, longest_name_, kLongestPath);
  if (const int error = temporary_.create(path, OwnedFile::Kind::kTemporary)) {
    fail(error, "cannot create a temporary file beside " + last_path_component(final_path_));
  }
  return temporary_.path();
}

const std::string& StagedFile::temporary_path() const {
  return way_ == Way::kUnnamed ? unnamed_path_ : temporary_.path();
}

std::uint64_t StagedFile::written_size() const {
  struct stat info {};
  const int result = way_ == Way::kUnnamed ? ::fstat(unnamed_, &info)
                                           : ::stat(temporary_.path().c_str(), &info);
  if (result != 0) {
    if (errno == ENOENT) return 0;
    fail(errno, "cannot query " + last_path_component(temporary_path()));
  }
  return static_cast<std::uint64_t>(info.st_size);
}

std::string StagedFile::publish() {
  return way_ == Way::kUnnamed ? publish_unnamed() : publish_named();
}

std::string StagedFile::publish_unnamed() {
  if (options_.replace_existing) {
    // A link never replaces a name: the file takes a temporary name of its own first, and a
    // rename moves it over the final one.
    const std::string temporary = temporary_path_for(final_path_, longest_name_, kLongestPath);
    int error = temporary_.link_unnamed(unnamed_, temporary);
    if (error == 0) {
      if (::rename(temporary.c_str(), final_path_.c_str()) == 0) {
        temporary_.forget();
        close_unnamed();
        return final_path_;
      }
      error = errno;
    }
    discard();
    fail(error);
  }
  const int error = take_free_numbered_name(
      [this](const std::string& candidate) { return link_unnamed_file(unnamed_, candidate); }, 0);
  if (error != 0) {
    discard();
    fail(error);
  }
  close_unnamed();
  return final_path_;
}

std::string StagedFile::publish_named() {
  const std::string temporary = temporary_.path();
  int first_error = 0;
  if (options_.replace_existing || (placeholder_.made() && placeholder_.unchanged())) {
    if (::rename(temporary.c_str(), final_path_.c_str()) == 0) {
      // Both names now hold the published file: neither is this object's to remove any more.
      temporary_.forget();
      placeholder_.forget();
      return final_path_;
    }
    first_error = errno;
    if (options_.replace_existing) {
      discard();
      fail(first_error);
    }
  }
  const int error = take_free_numbered_name(
      [&temporary](const std::string& candidate) {
        return rename_without_replacing(temporary, candidate);
      },
      first_error);
  if (error != 0) {
    discard();
    fail(error);
  }
  temporary_.forget();
  placeholder_.remove_if_unchanged();
  return final_path_;
}

int StagedFile::take_free_numbered_name(const NameGiver& give_name, int first_error) {
  for (long n = number_; n <= number_ + kMaxNumberedNames; ++n) {
    std::string candidate = numbered_name(directory_, name_parts_.stem, name_parts_.extension, n);
    const int error = give_name(candidate);
    if (error == 0) {
      final_path_ = std::move(candidate);
      return 0;
    }
    if (first_error == 0) first_error = error;
    if (error != EEXIST) break;
  }
  return first_error;
}

void StagedFile::discard() {
  // The temporary name is this object's own, so whatever is there is removed.
  if (temporary_.made()) ::unlink(temporary_.path().c_str());
  temporary_.forget();
  // An unnamed file goes with its last descriptor.
  close_unnamed();
  // A placeholder is always empty: a non-empty file there is another writer's output.
  placeholder_.remove_if_unchanged();
}

void StagedFile::close_unnamed() {
  if (unnamed_ >= 0) ::close(unnamed_);
  unnamed_ = -1;
}

}  // namespace files
