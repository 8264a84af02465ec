/*
 * Derives a percentage from the counts, puts the counts, percentage and message into an ordered
 * JSON object behind the prefix, and hands the line to the protocol writer, which flushes it.
 */
#include "cli/progress_writer.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "cli/json_writer.h"
#include "cli/protocol_line.h"

namespace cli {

namespace {

constexpr double kPercent = 100.0;
constexpr const char* kProgressPrefix = "PROGRESS:";

}  // namespace

long long progress_percentage(long long current, long long total) {
  // A zero total would divide by zero; negative totals also give 0.
  if (total <= 0) return 0;
  const double percentage = static_cast<double>(current) / static_cast<double>(total) * kPercent;
  // Counts near the limits of long long would overflow the conversion; saturate instead.
  constexpr auto kLargest = static_cast<double>(std::numeric_limits<long long>::max());
  // Converting a double at or beyond the long long range is undefined, so such results saturate
  // first.
  if (percentage >= kLargest) return std::numeric_limits<long long>::max();
  if (percentage <= -kLargest) return std::numeric_limits<long long>::min();
  return static_cast<long long>(percentage);
}

std::string progress_line(long long current, long long total, const std::string& message) {
  // Ordered JSON keeps insertion order, so the keys always appear as assigned.
  nlohmann::ordered_json document;
  document["current"] = current;
  document["total"] = total;
  document["percentage"] = progress_percentage(current, total);
  document["message"] = message;
  return kProgressPrefix + write_json(document);
}

void send_progress_to_electron(long long current, long long total, const std::string& message) {
  write_protocol_line(progress_line(current, total, message));
}

}  // namespace cli
