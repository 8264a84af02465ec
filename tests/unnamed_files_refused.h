#pragma once
// A thread that sees every file system as one without unnamed files: opening one (O_TMPFILE)
// fails with EOPNOTSUPP, as it does on file systems that have none. What runs on the thread, and
// every process started from it, then writes the way those file systems need; the other threads
// of the test go on as before. A seccomp filter does it, so no special mount is needed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <iterator>
#include <thread>
#include <utility>

#if defined(__x86_64__)
inline constexpr unsigned kThisArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
inline constexpr unsigned kThisArchitecture = AUDIT_ARCH_AARCH64;
#endif

// Installs the filter on the calling thread, for good. False when the system refuses it.
inline bool refuse_unnamed_files_in_this_thread() {
  // O_TMPFILE includes O_DIRECTORY; its own bit is the rest.
  constexpr unsigned kUnnamedBit = O_TMPFILE & ~O_DIRECTORY;
  const sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kThisArchitecture, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamedBit, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter{static_cast<unsigned short>(std::size(program)),
                          const_cast<sock_filter*>(program)};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Runs `body` on a thread of its own that refuses unnamed files.
template <typename Body>
void with_unnamed_files_refused(Body&& body) {
  std::thread thread([&] {
    if (!refuse_unnamed_files_in_this_thread()) {
      ADD_FAILURE() << "cannot refuse unnamed files: errno " << errno;
      return;
    }
    std::forward<Body>(body)();
  });
  thread.join();
}
