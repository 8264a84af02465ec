#pragma once
// Failures that reach the command line are wrapped, level by level, with the operation that was
// running (std::throw_with_nested), so the result line can say where a failure arose.

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

// A level of context: "the operation named here failed because of the nested exception".
class OperationFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs the step; a failure leaves it wrapped in an OperationFailure naming the operation.
template <typename Step>
decltype(auto) while_doing(const std::string& operation, Step&& step) {
  try {
    return std::forward<Step>(step)();
  } catch (...) {
    std::throw_with_nested(OperationFailure(operation));
  }
}

struct FailureDescription {
  // The text of the failure itself: the outermost level that is not an operation.
  std::string message;
  // One line per level, outermost first, each nested one indented further: "while {operation}"
  // for the operations, "{exception type}: {text}" for the failures.
  std::string details;
};

FailureDescription describe_failure(const std::exception_ptr& failure);

}  // namespace platform
