#pragma once
// How a job reports its progress: (current, total, message). Jobs given none report nothing.

#include <functional>
#include <string>

namespace conversion {

using ProgressCallback =
    std::function<void(long long current, long long total, const std::string& message)>;

}  // namespace conversion
