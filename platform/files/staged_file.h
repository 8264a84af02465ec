#pragma once
// A new file that appears under its final name only once it is complete. Where the file system
// offers unnamed files, it is written as one in the final name's folder and given its name with a
// link that fails on a taken name; nothing of it shows before that, and a process that ends
// before then, even killed, leaves nothing behind. Elsewhere it is written under a temporary name
// of its own beside the final name (created exclusively, so that no other writer shares it, and
// removed should the process be ended by a termination signal meanwhile), then renamed into
// place. Without replacing, it never takes the place of a file that is not its own, also not of
// one that appeared while it was being written: it takes the next free numbered name,
// "{stem} (n){extension}", instead.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/files/owned_files.h"
#include "platform/files/path_names.h"

namespace files {

class StagedFile {
 public:
  struct Options {
    bool replace_existing = false;  // publish over a file already at the final name
    // Hold the final name with an empty placeholder from the moment it is chosen, so that other
    // writers pass it by (without replacing, and only where the file is written under a
    // temporary name: an unnamed file takes its name in one step and needs no placeholder).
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

  // Creates the file to write and answers a path that opens it: the unnamed file's descriptor
  // path (see unnamed_files.h), or the temporary file beside the final name. Throws
  // std::system_error: ENAMETOOLONG when the final name is longer than its directory allows, else
  // the reason the file cannot be created.
  const std::string& create_temporary();
  const std::string& temporary_path() const;
  // The size of the file written so far (of the unnamed file through its descriptor); throws
  // std::system_error when it cannot be asked, and answers 0 when the file is gone.
  std::uint64_t written_size() const;

  // Gives the finished file its final name in one step and answers that name: over whatever is
  // there when replacing (an unnamed file is first linked under a temporary name, then renamed),
  // otherwise over this object's own unchanged placeholder or where no file is, taking the next
  // free numbered name when the name is taken. Throws std::system_error with the first failure's
  // errno; the file written is then removed.
  std::string publish();

  // Removes the file written and the unchanged placeholder now, as the destructor would.
  void discard();

 private:
  // How the file is written; settled when the file is made, or when the name is reserved.
  enum class Way { kUndecided, kUnnamed, kNamed };

  // Makes the unnamed file; false, with the way settled as named, where that is not possible.
  bool open_unnamed();
  std::string publish_unnamed();
  std::string publish_named();
  // Gives the file the first numbered name from number_ on that `give_name` can give it (0, or
  // the errno: EEXIST for a name taken) and makes it the final name. Returns 0, or `first_error`
  // when set, else the first failure.
  using NameGiver = std::function<int(const std::string& name)>;
  int take_free_numbered_name(const NameGiver& give_name, int first_error);
  void close_unnamed();

  std::string wanted_path_;
  Options options_;
  std::string directory_;
  NameParts name_parts_;
  long number_ = 0;  // of the final name among the numbered names of the wanted one
  std::string final_path_;
  Way way_ = Way::kUndecided;
  int unnamed_ = -1;  // the unnamed file's descriptor
  std::string unnamed_path_;
  std::size_t longest_name_ = 0;  // in the final name's folder, once asked
  OwnedFile placeholder_;
  OwnedFile temporary_;  // the temporary name: written under, or linked to before a replace
};

}  // namespace files
