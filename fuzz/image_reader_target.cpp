#include <vector>

#include "fuzz/fuzz_targets.h"
#include "platform/pdf/image_reader.h"
#include "platform/pdf/pdf_error.h"

namespace fuzzing {

// A rejection is a PdfError; an oversized allocation is a finding too.
void fuzz_image_reader(std::span<const std::uint8_t> input) {
  try {
    const pdf::ImageReader reader(std::vector<std::uint8_t>(input.begin(), input.end()));
    const pdf::ImageSource& source = *reader.source();
    // What a document would embed must match the size the reader reports.
    if (source.encoding == pdf::ImageEncoding::raw &&
        source.bytes.size() != static_cast<std::size_t>(source.width) * source.height *
                                   static_cast<std::size_t>(source.components)) {
      __builtin_trap();
    }
  } catch (const pdf::PdfError&) {
  }
}

}  // namespace fuzzing
