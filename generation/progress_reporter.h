#pragma once
// Progress of a spec-sheet run as (current, total, message), sent only when the caller asked for
// it.

#include <string>

#include "conversion/progress.h"

namespace generation {

class ProgressReporter {
 public:
  ProgressReporter(const conversion::ProgressCallback& callback, long long total)
      : callback_(callback), total_(total) {}

  void operator()(long long current, const std::string& message) const {
    if (callback_) callback_(current, total_, message);
  }

 private:
  const conversion::ProgressCallback& callback_;
  long long total_;
};

}  // namespace generation
