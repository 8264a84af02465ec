/*
 * Turns a nested exception chain into a one-line message and an indented trace. levels_of rethrows
 * each exception in turn to read it and follows std::rethrow_if_nested to the next inner one.
 * describe_failure then formats the levels outermost first, taking the message from the first
 * level that is not an OperationFailure.
 */
#include "platform/failure_chain.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

namespace platform {

namespace {

// Each level is indented two spaces deeper than the one before: the third level gets 4 spaces.
constexpr std::size_t kIndentPerLevel = 2;

std::string readable_type_name(const std::type_info* type) {
  if (type == nullptr) return "unknown exception";
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so std::free releases it; a nonzero status
  // falls back to the mangled name.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type->name());
}

struct Level {
  bool is_operation = false;
  std::string type_name;
  std::string text;
};

// Unwinds the nested chain into its levels, outermost first.
std::vector<Level> levels_of(std::exception_ptr failure) {
  std::vector<Level> levels;
  while (failure) {
    std::exception_ptr next;
    // OperationFailure derives from std::runtime_error, so its handler must come before the
    // std::exception one or operation levels would be reported as plain failures.
    try {
      std::rethrow_exception(failure);
    } catch (const OperationFailure& operation) {
      levels.push_back({true, "", operation.what()});
      try {
        std::rethrow_if_nested(operation);
      } catch (...) {
        next = std::current_exception();
      }
    } catch (const std::exception& error) {
      levels.push_back({false, readable_type_name(&typeid(error)), error.what()});
      try {
        std::rethrow_if_nested(error);
      } catch (...) {
        next = std::current_exception();
      }
    } catch (...) {
      // An exception not derived from std::exception has no readable text and no nested link, so
      // the chain ends here and its type comes from the ABI.
      levels.push_back({false, readable_type_name(abi::__cxa_current_exception_type()),
                        "a failure without a description"});
    }
    // next stays empty when the current level holds no nested exception, which ends the loop.
    failure = next;
  }
  return levels;
}

}  // namespace

FailureDescription describe_failure(const std::exception_ptr& failure) {
  FailureDescription description;
  bool message_found = false;
  std::size_t depth = 0;
  for (const Level& level : levels_of(failure)) {
    if (!description.details.empty()) description.details += '\n';
    description.details += std::string(depth * kIndentPerLevel, ' ');
    if (level.is_operation) {
      description.details += "while " + level.text;
    } else {
      description.details += level.type_name + ": " + level.text;
      // Only the first non-operation level sets the message: in "while writing" over a
      // runtime_error "disk full", the message is "disk full".
      if (!message_found) description.message = level.text;
      message_found = true;
    }
    ++depth;
  }
  // Reached when the chain is empty or holds only operation levels.
  if (!message_found) description.message = "unknown failure";
  return description;
}

}  // namespace platform
