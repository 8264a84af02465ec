#pragma once
// Files and directories this process has made and must not leave behind when it is ended by a
// signal. A front-end cancels a job by ending the process (SIGTERM, SIGINT, SIGHUP); the handler
// installed here then removes every file still recorded, but only while it is still the file
// this process made (same device and inode, and still empty where it was made to stay empty),
// and every directory still recorded with the files in it, and ends the process with the
// signal's default action, so the parent sees it killed by that signal.
//
// The handler reads a fixed table of records and makes only system calls (lstat, unlink, open,
// getdents64, unlinkat, rmdir, close, raise): it never allocates, locks or touches stdio. SIGKILL
// cannot be caught; what it leaves is bounded by the writers' own rules (a final name never holds
// a partial file).

#include <sys/types.h>

#include <string>

namespace files {

// One file recorded for removal on a termination signal. While recorded, the file stays open, so
// its inode number cannot pass to a file put in its place: device and inode tell the two apart.
// Moving hands the record on; the destructor forgets the record but leaves the file, which the
// owner has renamed or removed by then, or keeps on purpose.
class OwnedFile {
 public:
  enum class Kind {
    kTemporary,    // removed while it is still the file made
    kPlaceholder,  // removed while it is still the file made and still empty
  };

  OwnedFile() = default;
  ~OwnedFile();
  OwnedFile(OwnedFile&& other) noexcept;
  OwnedFile& operator=(OwnedFile&& other) noexcept;
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;

  // Creates a new, empty file at `path` (failing when any file has that name) and records it.
  // Termination signals wait while the file exists unrecorded. Returns 0, or the errno of the
  // failed creation, in which case nothing exists and nothing is recorded. A file created while
  // every record is in use is still created, only not removed on a signal.
  int create(const std::string& path, Kind kind);

  // Gives the unnamed file open as `descriptor` the name `path` (failing when any file has that
  // name) and records it as a temporary file, with termination signals waiting in between as
  // for create. Returns 0, or the errno of the failed link.
  int link_unnamed(int descriptor, const std::string& path);

  const std::string& path() const { return path_; }
  bool made() const { return !path_.empty(); }

  // Whether the file at the path is still the one made (and still empty for a placeholder).
  bool unchanged() const;

  // Removes the file when it is still the one made (and empty for a placeholder), then forgets
  // it. Returns true when it removed it.
  bool remove_if_unchanged();

  // Forgets the file without touching it: it was renamed into place or removed.
  void forget();

 private:
  // Records the file just made at `path` and open as `descriptor`, which it keeps; on failure
  // closes the descriptor, removes the file and returns the errno.
  int record(const std::string& path, Kind kind, int descriptor);

  std::string path_;
  Kind kind_ = Kind::kTemporary;
  int descriptor_ = -1;  // held open while the file is owned
  int slot_ = -1;        // the handler's record, or -1 when none could be taken
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// A new directory of this process's own, recorded for removal, with every file directly inside
// it, on a termination signal. Everything in it is this process's: its name is new and unique.
// The destructor forgets the record and leaves the directory.
class OwnedDirectory {
 public:
  OwnedDirectory() = default;
  ~OwnedDirectory();
  OwnedDirectory(const OwnedDirectory&) = delete;
  OwnedDirectory& operator=(const OwnedDirectory&) = delete;

  // Creates a new directory from `pattern`, whose name ends in "XXXXXX" (as mkdtemp takes it),
  // and records it. Returns 0, or the errno of the failed creation.
  int create_unique(const std::string& pattern);

  const std::string& path() const { return path_; }

  // Removes the directory when it is empty; then forgets it. Returns true when it is gone.
  bool remove_if_empty();

 private:
  std::string path_;
  int descriptor_ = -1;  // held open while recorded, so that its inode number stays its own
  int slot_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// Installs the removing handler for SIGTERM, SIGINT and SIGHUP. A signal the process was started
// with ignored (nohup) stays ignored.
void remove_owned_files_on_termination_signals();

}  // namespace files
