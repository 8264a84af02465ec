/*
 * Writes one protocol line to standard output, then flushes immediately.
 */
#include "cli/protocol_line.h"

#include <cstdio>

namespace cli {

void write_protocol_line(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace cli
