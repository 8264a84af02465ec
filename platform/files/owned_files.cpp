#include "platform/files/owned_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/files/unnamed_files.h"

namespace files {
namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A record goes free -> filling -> recorded -> free; a handler that takes a recorded one marks it
// removing, and the process ends before anything else can use it.
enum RecordState : int { kFree, kFilling, kRecorded, kRemoving };

enum class RecordKind { kFile, kEmptyFile, kDirectory };

// What the handler needs about one file or directory, in storage it can read without allocating.
struct Record {
  std::atomic<int> state{kFree};
  RecordKind kind = RecordKind::kFile;
  dev_t device = 0;
  ino_t inode = 0;
  char path[PATH_MAX] = {};
};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

// The backend writes one output at a time (a placeholder and a temporary file) and keeps at most
// one directory of temporary files; the rest leaves room for callers that write from several
// threads.
constexpr std::size_t kRecords = 32;

// Process-wide because a signal handler can reach nothing else; only OwnedFile writes it.
Record records[kRecords];

bool still_as_made(const char* path, dev_t device, ino_t inode, bool must_stay_empty) {
  struct stat info {};
  if (::lstat(path, &info) != 0) return false;
  return info.st_dev == device && info.st_ino == inode && (!must_stay_empty || info.st_size == 0);
}

// Threads of the process go on while the handler runs and may add a file after the directory
// was read; each pass removes what it finds, and the directory goes once a pass leaves it empty.
constexpr int kDirectoryPasses = 64;

// The files directly inside the directory, then the directory itself, while it is still the one
// made. Only system calls: the handler may not allocate.
void remove_directory_and_files(const Record& record) {
  const int directory = ::open(record.path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (directory < 0) return;
  struct stat info {};
  if (::fstat(directory, &info) != 0 || info.st_dev != record.device ||
      info.st_ino != record.inode) {
    ::close(directory);
    return;
  }
  alignas(struct dirent64) char entries[4096];
  for (int pass = 0; pass < kDirectoryPasses; ++pass) {
    ::lseek(directory, 0, SEEK_SET);
    for (;;) {
      const ssize_t length = ::getdents64(directory, entries, sizeof entries);
      if (length <= 0) break;
      for (ssize_t at = 0; at < length;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        ::unlinkat(directory, name, 0);
      }
    }
    if (::rmdir(record.path) == 0 || errno != ENOTEMPTY) break;
  }
  ::close(directory);
}

void remove_owned_files_and_end(int signal_number) {
  for (Record& record : records) {
    int recorded = kRecorded;
    if (!record.state.compare_exchange_strong(recorded, kRemoving)) continue;
    if (record.kind == RecordKind::kDirectory) {
      remove_directory_and_files(record);
    } else if (still_as_made(record.path, record.device, record.inode,
                             record.kind == RecordKind::kEmptyFile)) {
      ::unlink(record.path);
    }
  }
  // SA_RESETHAND has restored the default action. The signal stays blocked while this handler
  // runs and ends the process as soon as it returns.
  ::raise(signal_number);
}

sigset_t termination_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kTerminationSignals) sigaddset(&set, signal_number);
  return set;
}

// Between creating a file and recording it a signal would leave the file behind.
class TerminationSignalsHeld {
 public:
  TerminationSignalsHeld() {
    const sigset_t held = termination_signals();
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~TerminationSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  TerminationSignalsHeld(const TerminationSignalsHeld&) = delete;
  TerminationSignalsHeld& operator=(const TerminationSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// A free record filled in and published, or -1 when every record is in use.
int record_file(const std::string& path, dev_t device, ino_t inode, RecordKind kind) {
  if (path.size() >= PATH_MAX) return -1;  // no system call would have taken it anyway
  for (std::size_t index = 0; index < kRecords; ++index) {
    Record& record = records[index];
    int free = kFree;
    if (!record.state.compare_exchange_strong(free, kFilling)) continue;
    record.kind = kind;
    record.device = device;
    record.inode = inode;
    std::memcpy(record.path, path.c_str(), path.size() + 1);
    record.state.store(kRecorded);
    return static_cast<int>(index);
  }
  return -1;
}

void release_record(int index) {
  if (index < 0) return;
  int recorded = kRecorded;
  // A handler that took the record is ending the process; the record stays its.
  records[index].state.compare_exchange_strong(recorded, kFree);
}

}  // namespace

OwnedFile::~OwnedFile() {
  forget();
}

OwnedFile::OwnedFile(OwnedFile&& other) noexcept
    : path_(std::exchange(other.path_, {})),
      kind_(other.kind_),
      descriptor_(std::exchange(other.descriptor_, -1)),
      slot_(std::exchange(other.slot_, -1)),
      device_(other.device_),
      inode_(other.inode_) {}

OwnedFile& OwnedFile::operator=(OwnedFile&& other) noexcept {
  if (this != &other) {
    forget();
    path_ = std::exchange(other.path_, {});
    kind_ = other.kind_;
    descriptor_ = std::exchange(other.descriptor_, -1);
    slot_ = std::exchange(other.slot_, -1);
    device_ = other.device_;
    inode_ = other.inode_;
  }
  return *this;
}

int OwnedFile::create(const std::string& path, Kind kind) {
  forget();
  // A name cut short at a NUL would create some other file.
  if (path.empty() || path.find('\0') != std::string::npos) return EINVAL;
  const TerminationSignalsHeld held;
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) return errno;
  return record(path, kind, descriptor);
}

int OwnedFile::link_unnamed(int descriptor, const std::string& path) {
  forget();
  const TerminationSignalsHeld held;
  if (const int error = link_unnamed_file(descriptor, path)) return error;
  // A descriptor of its own keeps the inode number this file's while the record lasts.
  const int own = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (own < 0) {
    const int error = errno;
    ::unlink(path.c_str());
    return error;
  }
  return record(path, Kind::kTemporary, own);
}

int OwnedFile::record(const std::string& path, Kind kind, int descriptor) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) {
    const int error = errno;
    ::close(descriptor);
    ::unlink(path.c_str());
    return error;
  }
  path_ = path;
  kind_ = kind;
  descriptor_ = descriptor;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  slot_ = record_file(path, device_, inode_,
                      kind == Kind::kPlaceholder ? RecordKind::kEmptyFile : RecordKind::kFile);
  return 0;
}

bool OwnedFile::unchanged() const {
  return made() && still_as_made(path_.c_str(), device_, inode_, kind_ == Kind::kPlaceholder);
}

bool OwnedFile::remove_if_unchanged() {
  if (!made()) return false;
  const bool removed = unchanged() && ::unlink(path_.c_str()) == 0;
  forget();
  return removed;
}

void OwnedFile::forget() {
  release_record(slot_);
  slot_ = -1;
  // Closed only now: until the record is gone, the inode number must stay this file's.
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  path_.clear();
}

OwnedDirectory::~OwnedDirectory() {
  release_record(slot_);
  if (descriptor_ >= 0) ::close(descriptor_);
}

int OwnedDirectory::create_unique(const std::string& pattern) {
  if (!path_.empty()) return EEXIST;
  std::string path = pattern;
  const TerminationSignalsHeld held;
  if (::mkdtemp(path.data()) == nullptr) return errno;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat info {};
  if (descriptor < 0 || ::fstat(descriptor, &info) != 0) {
    const int error = errno;
    if (descriptor >= 0) ::close(descriptor);
    ::rmdir(path.c_str());
    return error;
  }
  path_ = path;
  descriptor_ = descriptor;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  slot_ = record_file(path_, device_, inode_, RecordKind::kDirectory);
  return 0;
}

bool OwnedDirectory::remove_if_empty() {
  if (path_.empty()) return true;
  if (::rmdir(path_.c_str()) != 0) return false;
  release_record(slot_);
  slot_ = -1;
  ::close(descriptor_);
  descriptor_ = -1;
  path_.clear();
  return true;
}

void remove_owned_files_on_termination_signals() {
  struct sigaction action {};
  action.sa_handler = remove_owned_files_and_end;
  action.sa_mask = termination_signals();
  action.sa_flags = SA_RESETHAND;
  for (const int signal_number : kTerminationSignals) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
      continue;
    }
    ::sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace files
