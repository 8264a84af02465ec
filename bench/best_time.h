#pragma once
// The shortest wall-clock time of several runs of the same work: the figure least disturbed by
// whatever else the machine does.

#include <algorithm>
#include <chrono>

template <typename Work>
double best_seconds(int repeats, Work&& work) {
  double best = 1e9;
  for (int repeat = 0; repeat < repeats; ++repeat) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    best = std::min(best, elapsed.count());
  }
  return best;
}
