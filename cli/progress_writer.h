#pragma once
// Progress lines: "PROGRESS:" followed by a JSON object with current, total, percentage, message.

#include <string>

#include "conversion/progress.h"

namespace cli {

// current / total in double precision, times 100, truncated toward zero; 0 when total is not
// positive. Deliberately unclamped (a current beyond total gives more than 100), and the
// floating-point effects of dividing first show (29 of 100 gives 28).
long long progress_percentage(long long current, long long total);

// The complete progress line without its line end.
std::string progress_line(long long current, long long total, const std::string& message);

// The conversion::ProgressCallback the command line hands to every job: writes one progress line
// and flushes.
void send_progress_to_electron(long long current, long long total, const std::string& message);

}  // namespace cli
