#pragma once
// The one failure type of the PDF layer: drawing, layout, image reading and merging all report
// through it, with a message that says what failed.

#include <stdexcept>

namespace pdf {

class PdfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pdf
