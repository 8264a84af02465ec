// libFuzzer target for the image readers of the PDF layer, which take logo files as they come.
// A rejection is a PdfError; crashes, hangs, leaks, oversized allocations and undefined
// behaviour are what the fuzzer looks for.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pdf/image_reader.h"
#include "platform/pdf/pdf_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const pdf::ImageReader reader(std::vector<std::uint8_t>(data, data + size));
    const pdf::ImageSource& source = *reader.source();
    // What a document would embed must match the size the reader reports.
    if (source.encoding == pdf::ImageEncoding::raw &&
        source.bytes.size() != static_cast<std::size_t>(source.width) * source.height *
                                   static_cast<std::size_t>(source.components)) {
      __builtin_trap();
    }
  } catch (const pdf::PdfError&) {
  }
  return 0;
}
