#pragma once
// A new file that appears under its final name only once it is complete. It is written under a
// temporary name of its own beside the final name (created exclusively, so that no other writer
// shares it, and removed should the process be ended by a termination signal meanwhile), then
// renamed into place in one step. Without replacing, it never takes the place of a file that is
// not its own, also not of one that appeared while it was being written: it takes the next free
// numbered name, "{stem} (n){extension}", instead.

#include <string>

#include "platform/files/owned_files.h"
#include "platform/files/path_names.h"

namespace files {

class StagedFile {
 public:
  struct Options {
    bool replace_existing = false;  // publish over a file already at the final name
    // Hold the final name with an empty placeholder from the moment it is chosen, so that other
    // writers pass it by (without replacing only).
    bool reserve_name = false;
  };

  // How many numbered names beside the wanted name are tried before giving up on a crowded
  // directory.
  static constexpr long kMaxNumberedNames = 5000;

  StagedFile(std::string wanted_path, Options options);
  // Whatever was not published goes: the temporary file, and the placeholder while unchanged.
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Fixes the final name: when replacing, the wanted name; otherwise the first of the wanted name
  // and its numbered names that is free (reserved when asked). A directory that refuses new files
  // gets a free-looking name without a placeholder; writing there then fails and says why.
  // Answers false when the name and all its numbered names are taken.
  bool choose_final_name();
  const std::string& final_path() const { return final_path_; }

  // Creates the temporary file beside the final name and answers its path. Throws
  // std::system_error: ENAMETOOLONG when the final name is longer than its directory allows, else
  // the reason the file cannot be created.
  const std::string& create_temporary();
  const std::string& temporary_path() const { return temporary_.path(); }

  // Gives the finished temporary file its final name in one step and answers that name: over
  // whatever is there when replacing, otherwise over this object's own unchanged placeholder or
  // where no file is, taking the next free numbered name when the name is taken. Throws
  // std::system_error with the first failure's errno; the temporary file is then removed.
  std::string publish();

  // Removes the temporary file and the unchanged placeholder now, as the destructor would.
  void discard();

 private:
  std::string wanted_path_;
  Options options_;
  std::string directory_;
  NameParts name_parts_;
  long number_ = 0;  // of the final name among the numbered names of the wanted one
  std::string final_path_;
  OwnedFile placeholder_;
  OwnedFile temporary_;
};

}  // namespace files
