// Time from starting the backend to reading its result line, for an empty convert_batch run:
// the fixed cost the desktop front-end pays on every job. Prints the median and the 95th
// percentile over many runs.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kDefaultRuns = 300;
constexpr int kWarmUpRuns = 10;
constexpr double kTargetMilliseconds = 1.5;
constexpr double kPercentile95 = 0.95;
constexpr const char* kProgressPrefix = "PROGRESS:";

using Clock = std::chrono::steady_clock;

// Starts the backend, reads standard output until the result line (the first line without the
// progress prefix) has arrived, and answers the milliseconds that took. The wait for the exit
// comes after the clock stops.
double time_one_run() {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  char program[] = BACKEND_EXE;
  char action_option[] = "--action";
  char action[] = "convert_batch";
  char format_option[] = "--target_format";
  char format[] = "DST";
  char* argv[] = {program, action_option, action, format_option, format, nullptr};

  const Clock::time_point start = Clock::now();
  pid_t child = 0;
  const int spawn_error = posix_spawn(&child, BACKEND_EXE, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  if (spawn_error != 0) throw std::runtime_error("cannot start " + std::string(BACKEND_EXE));

  std::string pending;
  bool result_seen = false;
  char buffer[4096];
  while (!result_seen) {
    const ssize_t count = read(pipe_ends[0], buffer, sizeof buffer);
    if (count <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(count));
    std::size_t line_end = 0;
    while ((line_end = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, line_end);
      pending.erase(0, line_end + 1);
      if (!line.starts_with(kProgressPrefix)) result_seen = true;
    }
  }
  const Clock::time_point end = Clock::now();
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!result_seen || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the backend did not answer an empty batch as expected");
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
  try {
    for (int i = 0; i < kWarmUpRuns; ++i) time_one_run();
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) times.push_back(time_one_run());
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const auto p95_index =
        std::min(times.size() - 1, static_cast<std::size_t>(kPercentile95 * times.size()));
    const double p95 = times[p95_index];
    std::printf(
        "startup to result line, empty convert_batch, %d runs: median %.2f ms, p95 %.2f ms "
        "(target under %.0f ms)\n",
        runs, median, p95, kTargetMilliseconds);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "startup_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
