// Documents built on several threads at once, all drawing the same image readers, come out
// byte for byte as one thread alone builds them. Run under ThreadSanitizer to catch races
// (cmake -DSTITCH_SANITIZE=thread).

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/pdf/document_template.h"
#include "platform/pdf/image_reader.h"
#include "platform/pdf/paragraph.h"
#include "platform/pdf/table.h"
#include "tests/platform/pdf/test_images.h"

namespace pdf {
namespace {

// Eight threads each build four documents at once, which makes 32 builds sharing the same readers
// and style sheet.
constexpr int kThreads = 8;
constexpr int kDocumentsPerThread = 4;

class Picture : public Flowable {
 public:
  // Picture keeps a reference to the reader, so the reader must outlive every build. The test's
  // readers live until all threads have joined.
  explicit Picture(const ImageReader& image) : image_(image) {}
  // It takes the whole offered width and a fixed height of 200 pt, and draw places a 300 x 200
  // image at the element's origin.
  Size wrap(double available_width, double) override { return {available_width, 200}; }
  void draw() override { canvas().draw_image(image_, 0, 0, 300, 200); }

 private:
  const ImageReader& image_;
};

std::vector<std::uint8_t> build(const ImageReader& photo, const ImageReader& logo,
                                const StyleSheet& styles, int index) {
  FlowableList content;
  // The heading carries the index, so the four documents differ. Each one must match the
  // single-thread build that has the same index.
  content.push_back(std::make_unique<Paragraph>("<b>Design " + std::to_string(index) + "</b>",
                                                *styles.get("Heading2")));
  content.push_back(std::make_unique<Picture>(photo));
  content.push_back(std::make_unique<PageBreak>());
  content.push_back(std::make_unique<Table>(
      std::vector<TableRow>{
          {"#", "Name"}, {"1", std::make_shared<Paragraph>("Red thread", *styles.get("Normal"))}},
      std::vector<double>{50, 200}));
  // The same header is passed for the first page and for later pages, so the shared logo reader is
  // drawn on both pages of each document.
  const auto header = [&](Canvas& canvas, const DocumentTemplate& document) {
    canvas.set_font("Helvetica", 8);
    canvas.draw_string(document.left_margin(), document.page_size().height - 20, "\xC2\xA9 Studio");
    canvas.draw_image(logo, document.page_size().width - document.right_margin() - 50,
                      document.page_size().height - 60, 50, 50);
  };
  return DocumentTemplate(kA4Landscape, {28.8, 28.8, 57.6, 36})
      .build_bytes(std::move(content), header, header);
}

TEST(ConcurrentBuild, ThreadsSharingImageReadersMatchASingleThread) {
  const ImageReader photo(testing::solid_jpeg(720, 360, {200, 30, 30, 255}));
  const ImageReader logo(testing::half_transparent_png(150, 50, {0, 0, 200, 255}));
  const StyleSheet styles = sample_style_sheet();

  // The reference bytes are built on one thread before any other thread starts.
  std::vector<std::vector<std::uint8_t>> expected;
  for (int index = 0; index < kDocumentsPerThread; ++index) {
    expected.push_back(build(photo, logo, styles, index));
  }

  // The outer vector is sized before the threads start and is indexed by thread. Each thread
  // appends only to its own inner vector, and the outer vector is never resized.
  std::vector<std::vector<std::vector<std::uint8_t>>> built(kThreads);
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    // thread is captured by value, so each lambda keeps its own index while the loop moves on.
    threads.emplace_back([&, thread] {
      for (int index = 0; index < kDocumentsPerThread; ++index) {
        built[thread].push_back(build(photo, logo, styles, index));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int thread = 0; thread < kThreads; ++thread) {
    // ASSERT stops the check for a thread that built the wrong number of documents, before the
    // loop indexes past the end.
    ASSERT_EQ(built[thread].size(), expected.size());
    for (int index = 0; index < kDocumentsPerThread; ++index) {
      EXPECT_EQ(built[thread][index], expected[index]) << "thread " << thread << " doc " << index;
    }
  }
}

}  // namespace
}  // namespace pdf
