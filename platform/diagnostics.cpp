/*
 * Builds each message as one string and writes it to standard error with a single fwrite followed
 * by a flush.
 */
#include "platform/diagnostics.h"

#include <cstdio>
#include <string>

#include "platform/failure_chain.h"

namespace platform {

namespace {

void write_whole(const std::string& text) {
  // stdio locks the stream for the length of one call.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void write_diagnostic(std::string_view line) {
  std::string text(line);
  text += '\n';
  write_whole(text);
}

void write_diagnostic_with_trace(std::string_view headline, const std::exception_ptr& failure) {
  std::string text(headline);
  text += "\nTrace:\n  ";
  for (const char c : describe_failure(failure).details) {
    text += c;
    // Indents every line of the failure details by two spaces, e.g. "a\nb" becomes "  a\n  b".
    if (c == '\n') text += "  ";
  }
  text += '\n';
  write_whole(text);
}

}  // namespace platform
