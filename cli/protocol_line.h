#pragma once
// Standard output carries only protocol lines; each leaves at once so the front-end sees progress
// as it happens and the result line even if the process is killed right after.

#include <string>

namespace cli {

// Writes the text and a line feed to standard output and flushes it.
void write_protocol_line(const std::string& text);

}  // namespace cli
