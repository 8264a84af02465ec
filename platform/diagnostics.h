#pragma once
// Diagnostics on standard error. Each call writes whole lines in one piece, so lines from
// different threads never interleave within a line.

#include <exception>
#include <string_view>

namespace platform {

// One line; the line feed is added here.
void write_diagnostic(std::string_view line);

// The headline, then a trace of the failure: the chain of operations it passed through and the
// failure itself, one level per line, indented under "Trace:".
void write_diagnostic_with_trace(std::string_view headline, const std::exception_ptr& failure);

}  // namespace platform
