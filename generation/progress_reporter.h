#pragma once
// Progress of a spec-sheet run as (current, total, message), sent only when the caller asked for
// it.

#include <string>

#include "formats/progress.h"

namespace generation {

class ProgressReporter {
 public:
  ProgressReporter(const ProgressCallback& callback, long long total)
      : callback_(callback), total_(total) {}

  void operator()(long long current, const std::string& message) const {
    if (callback_) callback_(current, total_, message);
  }

 private:
  const ProgressCallback& callback_;
  long long total_;
};

}  // namespace generation
