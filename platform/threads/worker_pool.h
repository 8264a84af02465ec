#pragma once
// A fixed pool of worker threads that runs submitted tasks and hands back their outcomes in the
// order in which they finish. Every submitted task runs to its end, with a result or a failure,
// before the pool is destroyed.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

// max(1, min(limit, processors)); processors that cannot be counted count as `unknown`.
inline std::size_t worker_count(std::size_t limit = 8, std::size_t unknown = 4) {
  const unsigned processors = std::thread::hardware_concurrency();
  const std::size_t count = processors == 0 ? unknown : processors;
  return std::max<std::size_t>(1, std::min(limit, count));
}

template <typename Result>
class WorkerPool {
 public:
  struct Completion {
    std::size_t index = 0;         // the task's place in the order of submission
    std::optional<Result> result;  // set when the task succeeded
    std::exception_ptr failure;    // set when it failed
  };

  explicit WorkerPool(std::size_t workers) {
    for (std::size_t i = 0; i < std::max<std::size_t>(workers, 1); ++i) {
      threads_.emplace_back([this] { work(); });
    }
  }

  ~WorkerPool() { shutdown(); }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues the task and answers its index.
  std::size_t submit(std::function<Result()> task) {
    const std::lock_guard lock(mutex_);
    const std::size_t index = submitted_++;
    jobs_.push_back({index, std::move(task)});
    job_ready_.notify_one();
    return index;
  }

  // The next task to finish, waiting for it; none when every submitted task was taken already.
  std::optional<Completion> next_completed() {
    std::unique_lock lock(mutex_);
    if (taken_ == submitted_) return std::nullopt;
    done_ready_.wait(lock, [this] { return !done_.empty(); });
    Completion completion = std::move(done_.front());
    done_.pop_front();
    ++taken_;
    return completion;
  }

  // Lets the queued tasks run to their end, then stops the workers.
  void shutdown() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    job_ready_.notify_all();
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

 private:
  struct Job {
    std::size_t index = 0;
    std::function<Result()> task;
  };

  void work() {
    while (true) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        job_ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      Completion completion{job.index, std::nullopt, nullptr};
      try {
        completion.result.emplace(job.task());
      } catch (...) {
        completion.failure = std::current_exception();
      }
      const std::lock_guard lock(mutex_);
      done_.push_back(std::move(completion));
      done_ready_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable job_ready_;
  std::condition_variable done_ready_;
  std::deque<Job> jobs_;
  std::deque<Completion> done_;
  std::size_t submitted_ = 0;
  std::size_t taken_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace platform
