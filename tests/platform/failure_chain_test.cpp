/*
 * Checks that while_doing passes results through and tags failures with the name of each operation
 * they cross. describe_failure turns a caught failure into a message, the text of the failure
 * first thrown, and into details. The details name each operation outermost first, indented two
 * spaces a level, then the failure's type and text, then any nested cause.
 */
#include "platform/failure_chain.h"

#include <gtest/gtest.h>

namespace failure_chain_test {

// A type of its own, so the details show its namespace-qualified name.
class DiskFull : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

TEST(FailureChain, NamesEachOperationOutermostFirstAndTheFailureItRaised) {
  std::exception_ptr failure;
  try {
    platform::while_doing("running the job", [] {
      platform::while_doing("writing the output", [] { throw DiskFull("no space left"); });
    });
  } catch (...) {
    failure = std::current_exception();
  }
  const platform::FailureDescription description = platform::describe_failure(failure);
  EXPECT_EQ(description.message, "no space left");
  EXPECT_EQ(description.details,
            "while running the job\n"
            "  while writing the output\n"
            "    failure_chain_test::DiskFull: no space left");
}

TEST(FailureChain, AFailureWithItsOwnCauseShowsBothAndItsOwnTextIsTheMessage) {
  std::exception_ptr failure;
  try {
    try {
      throw std::out_of_range("index 7");
    } catch (...) {
      std::throw_with_nested(std::runtime_error("cannot read the list"));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  const platform::FailureDescription description = platform::describe_failure(failure);
  EXPECT_EQ(description.message, "cannot read the list");
  // The details name the thrown object's dynamic type as the standard library reports it, so the
  // outer failure appears under the library's nested-exception wrapper.
  EXPECT_EQ(description.details,
            "std::_Nested_exception<std::runtime_error>: cannot read the list\n"
            "  std::out_of_range: index 7");
}

TEST(FailureChain, ValuesReturnUnchangedAndNonStandardFailuresAreStillDescribed) {
  EXPECT_EQ(platform::while_doing("adding", [] { return 2 + 3; }), 5);
  std::exception_ptr failure;
  try {
    platform::while_doing("throwing a number", [] { throw 42; });
  } catch (...) {
    failure = std::current_exception();
  }
  const platform::FailureDescription description = platform::describe_failure(failure);
  // A thrown int carries no text, so describe_failure uses a fixed phrase for both the message and
  // the detail line.
  EXPECT_EQ(description.message, "a failure without a description");
  EXPECT_EQ(description.details, "while throwing a number\n  int: a failure without a description");
}

}  // namespace failure_chain_test
