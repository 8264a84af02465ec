// Lays out and writes 100 two-page documents shaped like one design's spec-sheet section (a bold
// heading, a custom element with 15 label/value lines and a 720 x 360 JPEG, an italic footnote,
// a page break, a six-row table with a paragraph column, a page break), each page with a header
// of a copyright line and a logo, and prints pages per second with the time of each phase.
//
// Usage: pdf_layout_bench [documents] [rounds] [directory to keep the documents in]

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// jpeglib.h uses size_t and FILE without declaring them.
#include <jpeglib.h>

#include "platform/pdf/document_template.h"
#include "platform/pdf/image_reader.h"
#include "platform/pdf/paragraph.h"
#include "platform/pdf/table.h"
#include "platform/pdf/text_metrics.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultDocuments = 100;
constexpr int kDefaultRounds = 5;
// The page rates in main multiply the document count by this number; they do not count the pages
// in each built PDF.
constexpr int kPagesPerDocument = 2;
constexpr int kQuality = 88;
// The details block's width and the table's column widths both derive from this one width, and the
// column fractions sum to 1.0, so the table spans exactly the block's width.
constexpr double kUsableWidth = 784.2898;
// Enough stitch runs for a preview JPEG of about 60 KB, the size of the previews measured when
// the stack was chosen (a 2-page document of about 73 KB).
constexpr int kStitchRuns = 100;

// A preview-like picture: runs of 3 px stitches in a few thread colours on white.
std::vector<std::uint8_t> preview_jpeg(int width, int height) {
  // Three bytes per pixel in RGB order, all set to 255, so the picture starts white.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3, 255);
  unsigned seed = 12345;
  // A fixed seed makes every run draw the same picture, so the JPEG's size and content stay
  // constant between runs; unsigned arithmetic wraps modulo 2^32.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  // Paints a 3 x 3 square centred on (x, y), with each coordinate clamped to the image so that
  // dots on the border never write outside the pixel buffer.
  auto dot = [&](int x, int y, const std::uint8_t* colour) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = std::clamp(x + dx, 0, width - 1);
        const int py = std::clamp(y + dy, 0, height - 1);
        std::copy(colour, colour + 3, &pixels[(static_cast<std::size_t>(py) * width + px) * 3]);
      }
    }
  };
  const std::uint8_t threads[6][3] = {{200, 30, 40},  {30, 120, 60}, {20, 40, 160},
                                      {230, 200, 40}, {90, 50, 20},  {20, 20, 20}};
  for (int run = 0; run < kStitchRuns; ++run) {
    const std::uint8_t* colour = threads[run % 6];
    double x = next() % width;
    double y = next() % height;
    for (int stitch = 0; stitch < 30; ++stitch) {
      // next() % 31 gives 0..30, and subtracting 15 gives a move of -15..15 px on each axis,
      // clamped to stay inside the image.
      const double to_x = std::clamp(x + static_cast<int>(next() % 31) - 15.0, 0.0, width - 1.0);
      const double to_y = std::clamp(y + static_cast<int>(next() % 31) - 15.0, 0.0, height - 1.0);
      // Seventeen dots from step 0 to step 16; the longest move, about 21.2 px diagonally, leaves
      // them about 1.3 px apart, so the 3 px dots overlap into a continuous line.
      for (int step = 0; step <= 16; ++step) {
        dot(static_cast<int>(x + (to_x - x) * step / 16),
            static_cast<int>(y + (to_y - y) * step / 16), colour);
      }
      x = to_x;
      y = to_y;
    }
  }
  jpeg_compress_struct compressor{};
  jpeg_error_mgr errors{};
  compressor.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compressor);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer, libjpeg allocates the output itself and sets size when compression
  // finishes; the caller must free that memory afterwards.
  jpeg_mem_dest(&compressor, &buffer, &size);
  compressor.image_width = static_cast<JDIMENSION>(width);
  compressor.image_height = static_cast<JDIMENSION>(height);
  compressor.input_components = 3;
  compressor.in_color_space = JCS_RGB;
  jpeg_set_defaults(&compressor);
  // TRUE forces baseline-compatible quantisation tables.
  jpeg_set_quality(&compressor, kQuality, TRUE);
  jpeg_start_compress(&compressor, TRUE);
  // jpeg_write_scanlines advances next_scanline, so each call takes the next row of the buffer,
  // which is width * 3 bytes long.
  while (compressor.next_scanline < compressor.image_height) {
    JSAMPROW row = &pixels[static_cast<std::size_t>(compressor.next_scanline) * width * 3];
    jpeg_write_scanlines(&compressor, &row, 1);
  }
  jpeg_finish_compress(&compressor);
  jpeg_destroy_compress(&compressor);
  // The bytes are copied out first so that the library's buffer can be freed on the next line.
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// The side-by-side block's shape: labels and values on the left, the preview on the right.
class DetailsBlock : public pdf::Flowable {
 public:
  // Keeps only a reference, so the reader must outlive the block; in main the preview lives until
  // the program ends.
  explicit DetailsBlock(const pdf::ImageReader& preview) : preview_(preview) {}

  // Reports a fixed size whatever space is offered: 15 rows of 18 points plus 40 for the heading
  // and margin, giving a height of 310.
  pdf::Size wrap(double, double) override { return {kUsableWidth, 15 * 18 + 40}; }

  void draw() override {
    pdf::Canvas& canvas = this->canvas();
    // This must equal the height returned by wrap, because every position below is measured down
    // from it.
    const double height = 15 * 18 + 40;
    // Saving and restoring the state keeps this block's font changes from carrying into the
    // flowables drawn after it.
    canvas.save_state();
    canvas.set_font("Helvetica-Bold", 9);
    canvas.draw_string(0, height - 20, "File Details");
    // The heading sits 20 points below the top and the first row 40 below it; the 15th row lands
    // at 310 - 40 - 14 * 18 = 18.
    double y = height - 40;
    for (int row = 0; row < 15; ++row) {
      canvas.set_font("Helvetica-Bold", 9);
      canvas.draw_string(0, y, "Label number " + std::to_string(row) + ":");
      canvas.set_font("Helvetica", 9);
      const std::string value = "12,345 value " + std::to_string(row * 7);
      // Each value's width is measured before drawing, and any value 200 points or wider is not
      // drawn.
      if (pdf::string_width(value, pdf::StandardFont::helvetica, 9) < 200) {
        canvas.draw_string(130, y, value);
      }
      y -= 18;
    }
    canvas.set_font("Helvetica-Bold", 9);
    canvas.draw_string(529, height - 20, "Preview Image");
    // The image sits to the right of the divider at 362.93 and fills the block's height minus 40
    // points at top and bottom, which is 230 points.
    canvas.draw_image(preview_, 392.93, 40, 352.14, height - 80);
    canvas.draw_line(362.93, 0, 362.93, height);
    canvas.restore_state();
  }

 private:
  const pdf::ImageReader& preview_;
};

// Builds a new set of flowables on every call, because building a document consumes its content;
// only the preview image is shared between calls.
pdf::FlowableList section(const pdf::StyleSheet& styles, const pdf::ImageReader& preview,
                          int index) {
  pdf::FlowableList content;
  content.push_back(std::make_unique<pdf::Paragraph>(
      "<b>File: design_" + std::to_string(index) + ".pes</b>", *styles.get("CustomHeading")));
  content.push_back(std::make_unique<pdf::Spacer>(6));
  content.push_back(std::make_unique<DetailsBlock>(preview));
  content.push_back(std::make_unique<pdf::Spacer>(10));
  content.push_back(std::make_unique<pdf::Paragraph>(
      "*Preview is simulated; stitch rendering, thread usage, and timing are approximate.",
      *styles.get("Footnote")));
  content.push_back(std::make_unique<pdf::PageBreak>());

  // A header row plus five rows; the second column is a Paragraph, so its mark-up (the &amp;
  // entity) is parsed and the text can wrap inside the cell.
  std::vector<pdf::TableRow> rows = {{"#", "Color Name", "Catalog #", "Brand", "Stitches"}};
  for (int row = 1; row <= 5; ++row) {
    rows.push_back(
        {std::to_string(row),
         std::make_shared<pdf::Paragraph>("Thread colour &amp; name " + std::to_string(row),
                                          *styles.get("CustomBody")),
         "1" + std::to_string(row) + "05", "Madeira", std::to_string(row * 1234)});
  }
  pdf::TableStyle style;
  // Cells are addressed as {column, row}: the last call right-aligns column 4, the Stitches
  // numbers, from row 1 down.
  style.font({0, 0}, {-1, -1}, "Helvetica")
      .font_size({0, 0}, {-1, -1}, 10)
      .background({0, 0}, {-1, 0}, pdf::kLightGrey)
      .grid({0, 0}, {-1, -1}, 0.5, pdf::kBlack)
      .vertical_alignment({0, 0}, {-1, -1}, pdf::VerticalAlignment::middle)
      .horizontal_alignment({4, 1}, {4, -1}, pdf::HorizontalAlignment::right);
  for (int row = 1; row <= 5; ++row) {
    // Colours the "#" cell of each row, from rgb(40, 20, 170) in row 1 to rgb(200, 20, 50) in row
    // 5, with white text.
    style.background({0, row}, {0, row}, pdf::rgb8(40 * row, 20, 200 - 30 * row))
        .text_color({0, row}, {0, row}, pdf::kWhite);
  }
  const double widths[] = {0.10, 0.35, 0.20, 0.20, 0.15};
  std::vector<double> columns;
  for (const double fraction : widths) columns.push_back(kUsableWidth * fraction);
  content.push_back(std::make_unique<pdf::Table>(std::move(rows), std::move(columns), style));
  content.push_back(std::make_unique<pdf::PageBreak>());
  return content;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU time of this thread: on a machine shared with other work, wall time mostly measures the
// others.
double cpu_seconds() {
  // CLOCK_THREAD_CPUTIME_ID counts only this thread, and all the layout work here runs on it.
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  // A non-numeric argument makes atoi return 0.
  const int documents = argc > 1 ? std::atoi(argv[1]) : kDefaultDocuments;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : kDefaultRounds;

  pdf::StyleSheet styles = pdf::sample_style_sheet();
  styles.add({.name = "CustomHeading",
              .parent = styles.get("Heading2"),
              .font_size = 14,
              .space_after = 8});
  styles.add({.name = "CustomBody",
              .parent = styles.get("Normal"),
              .font_size = 10,
              .leading = 12,
              .space_after = 4});
  styles.add({.name = "Footnote", .parent = styles.get("Italic"), .font_size = 8, .leading = 10});
  const pdf::ImageReader preview(preview_jpeg(720, 360));
  // Encoded at 150 x 50 but drawn into a 50 x 50 box by the header.
  const pdf::ImageReader logo(preview_jpeg(150, 50));
  const pdf::DocumentTemplate document(pdf::kA4Landscape, {28.8, 28.8, 57.6, 36});
  // The same header is passed for both the first page and the later pages, so both pages of a
  // document get it.
  const auto header = [&](pdf::Canvas& canvas, const pdf::DocumentTemplate& page) {
    canvas.set_font("Helvetica", 8);
    canvas.draw_string(page.left_margin(), page.page_size().height - 20, "\xC2\xA9 Studio 2025");
    canvas.draw_image(logo, page.page_size().width - page.right_margin() - 50,
                      page.page_size().height - 60, 50, 50);
  };

  // mkdtemp rewrites the XXXXXX in place, which is why the pattern is a writable array rather than
  // a string literal.
  char pattern[] = "/tmp/pdf_layout_bench_XXXXXX";
  const bool keep = argc > 3;
  // With a third argument no temporary directory is made; that directory must already exist, and
  // its files are kept afterwards.
  if (!keep && ::mkdtemp(pattern) == nullptr) return 1;
  const std::filesystem::path directory = keep ? argv[3] : pattern;

  std::vector<double> totals, cpu_totals, contents, builds, writes;
  std::size_t bytes_written = 0;
  for (int round = 0; round < rounds; ++round) {
    double content_time = 0, build_time = 0, write_time = 0;
    const Clock::time_point round_start = Clock::now();
    const double cpu_start = cpu_seconds();
    for (int index = 0; index < documents; ++index) {
      // Each phase is timed on its own, so the three phase sums leave out loop overhead and can
      // add up to slightly less than the round total.
      Clock::time_point start = Clock::now();
      pdf::FlowableList content = section(styles, preview, index);
      content_time += seconds_since(start);
      start = Clock::now();
      const std::vector<std::uint8_t> pdf =
          document.build_bytes(std::move(content), header, header);
      build_time += seconds_since(start);
      start = Clock::now();
      const std::filesystem::path path =
          directory / (std::to_string(round) + "_" + std::to_string(index) + ".pdf");
      std::FILE* file = std::fopen(path.c_str(), "wb");
      // On an open or write failure the program exits with 1 at once and leaves the directory in
      // place.
      if (file == nullptr || std::fwrite(pdf.data(), 1, pdf.size(), file) != pdf.size()) return 1;
      std::fclose(file);
      write_time += seconds_since(start);
      // Overwritten on every document, so it reports the size of the last one written, not a
      // total.
      bytes_written = pdf.size();
    }
    totals.push_back(seconds_since(round_start));
    cpu_totals.push_back(cpu_seconds() - cpu_start);
    contents.push_back(content_time);
    builds.push_back(build_time);
    writes.push_back(write_time);
  }
  if (!keep) std::filesystem::remove_all(directory);

  // Takes the vector by value, so sorting leaves the recorded times untouched; with an even count
  // it picks the upper middle value, index 2 of 4.
  auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  // Each series takes its own median, so the phase figures may come from different rounds and need
  // not sum to this total.
  const double total = median(totals);
  const int pages = documents * kPagesPerDocument;
  std::printf("%d documents, %d pages, median of %d rounds: %.1f ms\n", documents, pages, rounds,
              total * 1000);
  const double cpu_total = median(cpu_totals);
  std::printf("pages per second: %.0f (wall clock), %.0f (CPU time: %.1f ms)\n", pages / total,
              pages / cpu_total, cpu_total * 1000);
  std::printf("wall clock by phase:\n");
  std::printf("  building content (parsing mark-up, words):    %6.1f ms\n",
              median(contents) * 1000);
  std::printf("  layout, drawing and PDF serialisation:        %6.1f ms\n", median(builds) * 1000);
  std::printf("  writing files:                                %6.1f ms\n", median(writes) * 1000);
  std::printf("document size: %zu bytes\n", bytes_written);
  return 0;
}
