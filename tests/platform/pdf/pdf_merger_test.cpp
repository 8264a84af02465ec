/*
 * Tests PdfMerger and merge_pdf_files on small PDFs built with DocumentTemplate. Each page carries
 * one word naming its document and page, so the merged page order can be read back with pdftotext.
 * The cases cover empty inputs, identical bytes whether output goes to a path or to a FILE*,
 * errors on unreadable input and after close, batched merges through a work directory,
 * merge_batch_size under various open-file limits, and a write failure forced inside a child
 * process.
 */
#include "platform/pdf/pdf_merger.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pdf/document_template.h"
#include "platform/pdf/paragraph.h"
#include "platform/pdf/pdf_error.h"
#include "tests/cli/backend_process.h"
#include "tests/platform/pdf/document_builder.h"
#include "tests/platform/pdf/pdf_inspection.h"

namespace pdf {
namespace {

// The file is read whole as bytes; a file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class PdfMergerTest : public ::testing::Test {
 protected:
  // A document whose pages each show one word: "{name}p{page}".
  std::filesystem::path document(const std::string& name, int pages) {
    // With pages equal to 0 no flowables are added, and the first test shows the built file then
    // has zero pages.
    const StyleSheet styles = sample_style_sheet();
    FlowableList content;
    for (int page = 1; page <= pages; ++page) {
      // A PageBreak before every paragraph but the first puts each word on its own page.
      if (page > 1) content.push_back(std::make_unique<PageBreak>());
      content.push_back(
          std::make_unique<Paragraph>(name + "p" + std::to_string(page), *styles.get("Normal")));
    }
    const auto path = scratch_.path() / (name + ".pdf");
    DocumentTemplate(testing::kSmallPage, testing::kSmallMargins).build(path, std::move(content));
    return path;
  }
  // Tagging each word with its page number, as in "ap2@2", checks order and page placement in one
  // comparison.
  std::vector<std::string> words(const std::filesystem::path& path) {
    std::vector<std::string> texts;
    for (const auto& word : testing::placed_words(path)) {
      texts.push_back(word.text + "@" + std::to_string(word.page));
    }
    return texts;
  }
  ScratchDirectory scratch_;
};

TEST_F(PdfMergerTest, AppendsWholeDocumentsInOrderAndSkipsEmptyOnes) {
  const auto a = document("a", 2);
  const auto empty = document("empty", 0);
  const auto b = document("b", 1);
  ASSERT_EQ(testing::page_count(empty), 0);

  PdfMerger merger;
  merger.append(empty);  // an empty document first is where merges tend to trip
  merger.append(a);
  merger.append(empty);
  merger.append(b);
  // 2 pages from "a" plus 1 from "b"; the empty document adds none, whether it comes first or in
  // the middle.
  EXPECT_EQ(merger.page_count(), 3);
  const auto merged = scratch_.path() / "merged.pdf";
  merger.write(merged);
  merger.close();

  EXPECT_TRUE(testing::qpdf_check(merged));
  EXPECT_EQ(testing::page_count(merged), 3);
  EXPECT_EQ(words(merged), (std::vector<std::string>{"ap1@1", "ap2@2", "bp1@3"}));
  const auto fonts = testing::pdf_fonts(merged);
  ASSERT_FALSE(fonts.empty());
  // The first font reported in the merged file is not embedded.
  EXPECT_FALSE(fonts[0].embedded);
}

TEST_F(PdfMergerTest, OnlyEmptyDocumentsGiveAValidEmptyPdf) {
  PdfMerger merger;
  merger.append(document("empty", 0));
  const auto merged = scratch_.path() / "merged.pdf";
  merger.write(merged);
  EXPECT_TRUE(testing::qpdf_check(merged));
  EXPECT_EQ(testing::page_count(merged), 0);
}

TEST_F(PdfMergerTest, SameInputsGiveTheSameBytesThroughAPathOrAnOpenFile) {
  const auto a = document("a", 2);
  const auto b = document("b", 1);
  const auto merge_to = [&](const std::filesystem::path& out, bool through_open_file) {
    PdfMerger merger;
    merger.append(a);
    // The second input comes from memory; the label is only a name for it.
    merger.append_bytes(read_file(b), "b in memory");
    if (through_open_file) {
      std::FILE* file = std::fopen(out.c_str(), "wb");
      ASSERT_NE(file, nullptr);
      merger.write(file);
      std::fclose(file);
    } else {
      merger.write(out);
    }
    merger.close();
  };
  const auto first = scratch_.path() / "first.pdf";
  const auto second = scratch_.path() / "second.pdf";
  merge_to(first, false);
  merge_to(second, true);
  // Output through a path and output through an open FILE* must match byte for byte.
  EXPECT_EQ(read_file(first), read_file(second));
  EXPECT_EQ(words(second), (std::vector<std::string>{"ap1@1", "ap2@2", "bp1@3"}));
  // The merged file's trailer must carry a document /ID.
  EXPECT_NE(testing::run_command("qpdf --show-object=trailer " + testing::quoted(first))
                .output.find("/ID"),
            std::string::npos);
}

TEST_F(PdfMergerTest, UnreadableInputsAndUseAfterCloseFail) {
  const auto not_pdf = scratch_.path() / "not.pdf";
  std::ofstream(not_pdf) << "plain text";
  PdfMerger merger;
  EXPECT_THROW(merger.append(not_pdf), PdfError);
  EXPECT_THROW(merger.append(scratch_.path() / "missing.pdf"), PdfError);
  // Each failed append throws and adds no pages, so the count stays 0.
  EXPECT_THROW(merger.append_bytes({}, "nothing"), PdfError);
  EXPECT_EQ(merger.page_count(), 0);
  const auto unwritable = scratch_.path() / "no" / "such" / "dir.pdf";
  // Writing into a directory that does not exist throws. After close, both append and write throw.
  EXPECT_THROW(merger.write(unwritable), PdfError);
  merger.close();
  EXPECT_THROW(merger.append(document("a", 1)), PdfError);
  EXPECT_THROW(merger.write(scratch_.path() / "late.pdf"), PdfError);
}

// Merged in runs of a few files, through intermediate files that go again, any number of files
// gives the same pages in the same order as one merge of them all.
TEST_F(PdfMergerTest, BatchesGiveThePagesOfOneMergeAndLeaveNoIntermediates) {
  std::vector<std::filesystem::path> inputs;
  std::vector<std::string> expected;
  for (int index = 0; index < 11; ++index) {
    const std::string name = "d" + std::to_string(index);
    // There are 11 documents: d4 is empty, odd indices have 2 pages and the others 1, so expected
    // lists every page in input order.
    inputs.push_back(document(name, index == 4 ? 0 : 1 + index % 2));
    for (int page = 1; page <= (index == 4 ? 0 : 1 + index % 2); ++page)
      expected.push_back(name + "p" + std::to_string(page));
  }
  const auto work = scratch_.path() / "work";
  std::filesystem::create_directory(work);
  // Batches of 2 and 3 force several rounds of intermediate files; 11 equals the input count and
  // 64 exceeds it.
  for (const std::size_t batch : {2, 3, 11, 64}) {
    SCOPED_TRACE(batch);
    const auto merged = scratch_.path() / ("merged-" + std::to_string(batch) + ".pdf");
    merge_pdf_files(inputs, merged, work, batch);
    EXPECT_TRUE(testing::qpdf_check(merged));
    std::vector<std::string> texts;
    for (const auto& word : testing::placed_words(merged)) texts.push_back(word.text);
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(std::filesystem::is_empty(work));
  }
  // A missing file in the middle fails the whole merge, leaves nothing in the work directory and
  // writes no output.
  EXPECT_THROW(merge_pdf_files({inputs[0], scratch_.path() / "missing.pdf", inputs[1]},
                               scratch_.path() / "failed.pdf", work, 2),
               PdfError);
  EXPECT_TRUE(std::filesystem::is_empty(work));
  EXPECT_FALSE(std::filesystem::exists(scratch_.path() / "failed.pdf"));
}

// One merge and a merge through intermediate files give the same pages in different bytes, so
// which one a run gets must not depend on the open-file limit wherever the limit leaves room.
TEST(MergeBatchSize, IsTheSameUnderEveryUsualLimitAndSmallerUnderALowOne) {
  rlimit original{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
  // Each call lowers only the soft open-file limit, capped at the hard limit, and restores the
  // original limit afterwards.
  const auto batch_under = [&original](rlim_t soft) {
    rlimit limit = original;
    limit.rlim_cur = std::min(soft, original.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    const std::size_t batch = merge_batch_size();
    ::setrlimit(RLIMIT_NOFILE, &original);
    return batch;
  };
  // Limits of 192, 256 and 1024 all give 128. Limits of 80 and 20 shrink the batch to 16 and 2.
  EXPECT_EQ(batch_under(192), 128u);
  EXPECT_EQ(batch_under(256), 128u);
  EXPECT_EQ(batch_under(1024), batch_under(192));
  EXPECT_EQ(batch_under(80), 16u);
  EXPECT_EQ(batch_under(20), 2u);
}

// qpdf writes through a copy of ours that checks every write: one that fails (here past the
// file-size limit of a child process) fails the merge with its cause, and no file is left.
TEST_F(PdfMergerTest, AWriteThatFailsFailsTheMergeWithItsCause) {
  const auto a = document("a", 3);
  const auto merged = scratch_.path() / "merged.pdf";
  // The file-size limit is set only in a forked child so it cannot affect the test process. The
  // exit code carries the outcome: 0 means the PdfError text held EFBIG's message, 1 means another
  // message, and 2 means nothing was thrown.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{512, 512};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      PdfMerger merger;
      merger.append(a);
      merger.write(merged);
    } catch (const PdfError& error) {
      const std::string message = error.what();
      ::_exit(message.find(std::strerror(EFBIG)) != std::string::npos ? 0 : 1);
    }
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The failed write must leave no partial merged file behind.
  EXPECT_FALSE(std::filesystem::exists(merged));
}

}  // namespace
}  // namespace pdf
