/*
 * Checks that a byte buffer is a JPEG a PDF can embed as it is, and reads its size and colour
 * component count. read_jpeg_header checks the start-of-image marker, then walks the marker
 * segments through a ByteCursor, skipping each by its length until it meets an accepted frame
 * marker. read_frame then decodes and validates that frame's fields. Every failure is a PdfError.
 */
#include "platform/pdf/jpeg_header.h"

#include "platform/embroidery/byte_cursor.h"
#include "platform/pdf/pdf_error.h"

namespace pdf {
namespace {

constexpr std::uint16_t kStartOfImage = 0xFFD8;
// Every marker has 0xFF as its high byte, and the walk tests this mask before it skips a segment.
constexpr std::uint16_t kMarkerPrefix = 0xFF00;
// The frame headers libharu accepts: baseline, extended sequential, progressive and
// arithmetic-coded sequential.
constexpr std::uint16_t kFrameMarkers[] = {0xFFC0, 0xFFC1, 0xFFC2, 0xFFC9};
constexpr std::uint16_t kSegmentLengthSize = 2;
constexpr int kPrecision = 8;

bool is_frame_marker(std::uint16_t marker) {
  for (const std::uint16_t frame : kFrameMarkers) {
    if (marker == frame) return true;
  }
  return false;
}

// Reads the fields in their stored order: precision, height, width, component count. cursor.ok()
// is checked once, after all four reads and before any value is judged.
JpegHeader read_frame(embroidery::ByteCursor& cursor) {
  const int precision = cursor.u8();
  JpegHeader header;
  header.height = cursor.u16be();
  header.width = cursor.u16be();
  header.components = cursor.u8();
  if (!cursor.ok()) throw PdfError("JPEG frame header is cut short");
  if (precision != kPrecision) throw PdfError("JPEG is not 8 bits per sample");
  if (header.width == 0 || header.height == 0) throw PdfError("JPEG has no pixels");
  if (header.components != 1 && header.components != 3 && header.components != 4) {
    throw PdfError("JPEG has an unsupported number of colour components");
  }
  return header;
}

}  // namespace

bool looks_like_jpeg(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

JpegHeader read_jpeg_header(std::span<const std::uint8_t> bytes) {
  embroidery::ByteCursor cursor(bytes);
  if (cursor.u16be() != kStartOfImage) throw PdfError("not a JPEG file");
  // Every segment before the frame header has a length; each step moves forward by at least
  // the length field, so the walk ends.
  while (true) {
    const std::uint16_t marker = cursor.u16be();
    const std::uint16_t length = cursor.u16be();
    if (!cursor.ok()) throw PdfError("JPEG ends before its frame header");
    if (is_frame_marker(marker)) return read_frame(cursor);
    // A marker without the 0xFF high byte stops the walk, and so does a length below the two bytes
    // of the length field itself; a length of 1 would otherwise give a skip of -1.
    if ((marker & kMarkerPrefix) != kMarkerPrefix || length < kSegmentLengthSize) {
      throw PdfError("JPEG has a malformed or unsupported segment before its frame header");
    }
    // The length counts its own two bytes, so a segment with length 16 leaves 14 bytes to skip.
    cursor.skip(length - kSegmentLengthSize);
  }
}

}  // namespace pdf
