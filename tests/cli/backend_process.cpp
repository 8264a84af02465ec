/*
 * Runs the backend executable as a child process for command-line tests and collects its result.
 * The constructor spawns it with standard input from /dev/null and its output and errors written
 * to files in a capture directory, optionally from inside with_unnamed_files_refused. pause and
 * resume stop and continue the child, so a test can inspect it in between, for example with
 * holds_unnamed_file_in, which scans the child's /proc descriptors. finish reaps the child and
 * reads both files into a BackendRun. The destructor kills and reaps a child that finish has not
 * reaped.
 */
#include "tests/cli/backend_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/text_files.h"
#include "tests/unnamed_files_refused.h"

extern char** environ;

std::vector<std::string> BackendRun::output_lines() const {
  // Splits on '\n' with no trailing empty line: "a\nb\n" gives {"a", "b"}, "a\n\nb" keeps the
  // empty middle line, and empty output gives no lines.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < standard_output.size()) {
    std::size_t end = standard_output.find('\n', start);
    if (end == std::string::npos) end = standard_output.size();
    lines.push_back(standard_output.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

BackendProcess::BackendProcess(const std::vector<std::string>& arguments,
                               const std::filesystem::path& working_directory,
                               bool unnamed_files_refused) {
  // The child writes into files rather than pipes: nothing to drain while it runs, no deadlock.
  const std::filesystem::path out_path = capture_.path() / "stdout";
  const std::filesystem::path err_path = capture_.path() / "stderr";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Each run truncates its capture files, which only the owner can read and write.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The child starts in working_directory while the test's own working directory stays unchanged;
  // this action is a non-portable extension.
  posix_spawn_file_actions_addchdir_np(&actions, working_directory.c_str());

  std::vector<std::string> argv_storage = {BACKEND_EXE};
  argv_storage.insert(argv_storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into argv_storage's strings, so argv_storage must stay alive and unchanged until
  // posix_spawn returns.
  for (std::string& argument : argv_storage) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int spawn_error = 0;
  // One lambda, so both branches spawn with the same arguments and actions.
  const auto spawn = [&] {
    spawn_error = posix_spawn(&child_, BACKEND_EXE, &actions, nullptr, argv.data(), environ);
  };
  // The child inherits the refusal from the thread that starts it.
  if (unnamed_files_refused) {
    with_unnamed_files_refused(spawn);
  } else {
    spawn();
  }
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn reports failure through its return value, not errno.
  if (spawn_error != 0) throw std::runtime_error("cannot start " + std::string(BACKEND_EXE));
}

BackendProcess::~BackendProcess() {
  // finish sets child_ to -1, so a child already reaped is not signalled again.
  if (child_ <= 0) return;
  ::kill(child_, SIGKILL);
  int status = 0;
  // Retrying on EINTR makes sure the killed child is reaped and leaves no zombie.
  while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
}

bool BackendProcess::pause() {
  ::kill(child_, SIGSTOP);
  siginfo_t info{};
  // WNOWAIT leaves an ended process to finish().
  while (::waitid(P_PID, static_cast<id_t>(child_), &info, WSTOPPED | WEXITED | WNOWAIT) < 0) {
    if (errno != EINTR) return false;
  }
  // False when the child has already exited or waitid failed, so the caller knows it has no
  // stopped process to inspect.
  return info.si_code == CLD_STOPPED;
}

void BackendProcess::resume() {
  ::kill(child_, SIGCONT);
}

bool BackendProcess::holds_unnamed_file_in(const std::filesystem::path& directory) const {
  std::error_code error;
  // The system names an open unnamed file "{folder}/#{inode} (deleted)".
  const std::string prefix = std::filesystem::canonical(directory, error).string() + "/#";
  if (error) return false;
  const std::filesystem::path descriptors = "/proc/" + std::to_string(child_) + "/fd";
  // With the error_code overloads, a process that has vanished gives an empty scan and false
  // rather than an exception.
  for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.starts_with(prefix) && target.ends_with(" (deleted)")) return true;
  }
  return false;
}

BackendRun BackendProcess::finish() {
  int status = 0;
  // Waits through interruptions; any other failure throws and leaves child_ set for the
  // destructor.
  while (waitpid(child_, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  child_ = -1;
  BackendRun run;
  // exit_status is -1 when a signal ended the child, and end_signal is 0 when it exited normally.
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.end_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.standard_output = test_files::read_text(capture_.path() / "stdout");
  run.standard_error = test_files::read_text(capture_.path() / "stderr");
  return run;
}

BackendRun run_backend_process(const std::vector<std::string>& arguments,
                               const std::filesystem::path& working_directory) {
  // The temporary's destructor runs after finish has set child_ to -1, so it sends no signal.
  return BackendProcess(arguments, working_directory).finish();
}
