// Time from starting the backend to reading its result line, for an empty convert_batch run:
// the fixed cost the desktop front-end pays on every job. Prints the median and the 95th
// percentile over many runs, and the same for /bin/true: the floor any program pays here.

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

// Starts `argv[0]` with its standard output on a pipe, reads the pipe until the result line (the
// first line without the progress prefix) has arrived, or until the end for a program that
// prints none, and answers the milliseconds that took. The wait for the exit comes after the
// clock stops.
double time_one_run(char* const argv[], bool expect_result) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);

  const Clock::time_point start = Clock::now();
  pid_t child = 0;
  const int spawn_error = posix_spawn(&child, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  if (spawn_error != 0) throw std::runtime_error("cannot start " + std::string(argv[0]));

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
  if (result_seen != expect_result || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(std::string(argv[0]) + " did not answer as expected");
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

struct Timing {
  double median;
  double p95;
};

Timing time_runs(char* const argv[], bool expect_result, int runs) {
  for (int i = 0; i < kWarmUpRuns; ++i) time_one_run(argv, expect_result);
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(runs));
  for (int i = 0; i < runs; ++i) times.push_back(time_one_run(argv, expect_result));
  std::sort(times.begin(), times.end());
  const auto p95_index =
      std::min(times.size() - 1, static_cast<std::size_t>(kPercentile95 * times.size()));
  return {times[times.size() / 2], times[p95_index]};
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
  char program[] = BACKEND_EXE;
  char action_option[] = "--action";
  char action[] = "convert_batch";
  char format_option[] = "--target_format";
  char format[] = "DST";
  char* const backend[] = {program, action_option, action, format_option, format, nullptr};
  // What starting any program costs on this machine: the floor under the backend's figure.
  char nothing_program[] = "/bin/true";
  char* const nothing[] = {nothing_program, nullptr};
  try {
    const Timing timing = time_runs(backend, true, runs);
    std::printf(
        "startup to result line, empty convert_batch, %d runs: median %.2f ms, p95 %.2f ms "
        "(target under %.1f ms)\n",
        runs, timing.median, timing.p95, kTargetMilliseconds);
    const Timing floor = time_runs(nothing, false, runs);
    std::printf("start to exit of /bin/true, the same way, %d runs: median %.2f ms, p95 %.2f ms\n",
                runs, floor.median, floor.p95);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "startup_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
