// Combined spec sheets: merge order, failing render tasks, the summary, the fallback, output
// names and what a failed run leaves behind.

#include "generation/combined_pdf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/generation/spec_sheet_run.h"

namespace {

namespace fs = std::filesystem;
using generation::design_page_renderer;
using generation::generate_combined_pdf;
using generation::PageRenderer;
using generation::SpecSheetJob;
using generation::testing::Progress;
using generation::testing::SpecSheetRun;
using pages::testing::contains;
using pdf::testing::page_count;
using pdf::testing::pdf_text;
using pdf::testing::qpdf_check;

// The job's own renderer, except that the designs at `failing` throw and the earlier
// designs finish later than the later ones.
PageRenderer renderer_failing_at(SpecSheetJob& job, const std::vector<std::string>& files,
                                 const std::vector<std::size_t>& failing) {
  // The job is captured by reference and must outlive the renderer; files and failing are copied,
  // and own is the job's real page renderer.
  return [&job, files, failing, own = design_page_renderer(job)](const std::string& design,
                                                                 const std::string& page) {
    const std::size_t index =
        static_cast<std::size_t>(std::find(files.begin(), files.end(), design) - files.begin());
    // Earlier designs sleep longer: with three files the first waits 60 ms, the second 40 and the
    // third 20, so parallel tasks finish in reverse input order.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 * (files.size() - index)));
    // The throw comes before own runs, so the failing design gets no page.
    if (std::find(failing.begin(), failing.end(), index) != failing.end())
      throw std::runtime_error("render refused");
    own(design, page);
  };
}

// Runs the combined driver as generate_pdf does, with a renderer of the test's choosing.
bool run_combined(SpecSheetRun& run, SpecSheetJob& job, const std::vector<std::string>& files,
                  const std::string& output, const PageRenderer& renderer) {
  // Cleared so each run's progress is compared on its own.
  run.progress.clear();
  ::testing::internal::CaptureStderr();
  bool answer = true;
  // Any exception from generate_combined_pdf becomes false; the stderr capture is read after the
  // try, so it is always ended.
  try {
    generate_combined_pdf(
        job, files, output,
        [&run](long long current, long long total, const std::string& message) {
          run.progress.emplace_back(current, total, message);
        },
        renderer);
  } catch (...) {
    answer = false;
  }
  run.standard_error = ::testing::internal::GetCapturedStderr();
  return answer;
}

// Drops the counts, for tests that check only which messages appear and in what order.
std::vector<std::string> messages(const std::vector<Progress>& progress) {
  std::vector<std::string> texts;
  for (const auto& [current, total, message] : progress) texts.push_back(message);
  return texts;
}

TEST(CombinedPdf, PagesMergeInInputOrderWhateverOrderTheyFinishIn) {
  SpecSheetRun run;
  const auto files = run.designs({"first", "second", "third"});
  SpecSheetJob job({}, {}, false);
  const std::string output = run.path("all.pdf");
  ASSERT_TRUE(run_combined(run, job, files, output, renderer_failing_at(job, files, {})));
  EXPECT_TRUE(qpdf_check(output));
  const std::string text = pdf_text(output);
  const auto first = text.find("File: first.dst");
  const auto second = text.find("File: second.dst");
  const auto third = text.find("File: third.dst");
  const auto summary = text.find("Run Sheet Summary");
  ASSERT_NE(third, std::string::npos) << text;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_LT(third, summary);
  // After the third render the merge step reports 2 of 3, and the finished run 3 of 3.
  const std::vector<Progress> expected = {{0, 3, "Rendering pages in parallel..."},
                                          {1, 3, "Rendered 1/3 pages..."},
                                          {2, 3, "Rendered 2/3 pages..."},
                                          {3, 3, "Rendered 3/3 pages..."},
                                          {2, 3, "Merging pages..."},
                                          {3, 3, "Combined PDF generated."}};
  EXPECT_EQ(run.progress, expected);
  // A successful run removes its temporary pages and leaves no ".partial" file beside the output.
  EXPECT_TRUE(run.temporary_leftovers().empty());
  EXPECT_FALSE(fs::exists(output + ".partial"));
}

TEST(CombinedPdf, AFailedRenderTaskLeavesItsDesignOutAndIsNamed) {
  SpecSheetRun run;
  const auto files = run.designs({"first", "second", "third"});
  SpecSheetJob job({}, {}, false);
  const std::string output = run.path("all.pdf");
  ASSERT_TRUE(run_combined(run, job, files, output, renderer_failing_at(job, files, {1})));
  const std::string text = pdf_text(output);
  EXPECT_TRUE(contains(text, "File: first.dst"));
  EXPECT_FALSE(contains(text, "File: second.dst"));
  EXPECT_TRUE(contains(text, "File: third.dst"));
  EXPECT_TRUE(contains(text, "Run Sheet Summary"));  // all three designs are readable
  EXPECT_TRUE(
      contains(run.standard_error, "Parallel render failed for " + files[1] + ": render refused"))
      << run.standard_error;
  EXPECT_TRUE(run.temporary_leftovers().empty());
}

TEST(CombinedPdf, EveryTaskFailingLeavesTheSummaryAloneWithoutFallback) {
  SpecSheetRun run;
  const auto files = run.designs({"first", "second"});
  SpecSheetJob job({}, {}, false);
  const std::string output = run.path("all.pdf");
  ASSERT_TRUE(run_combined(run, job, files, output, renderer_failing_at(job, files, {0, 1})));
  const std::string text = pdf_text(output);
  EXPECT_TRUE(contains(text, "Run Sheet Summary"));
  EXPECT_FALSE(contains(text, "File: first.dst"));
  // The summary is the only page, and because that page exists the fallback is not taken.
  EXPECT_EQ(page_count(output), 1);
  for (const std::string& message : messages(run.progress))
    EXPECT_NE(message, "Rendering pages sequentially (fallback)...");
}

TEST(CombinedPdf, EveryTaskFailingWithoutSummaryTakesTheFallback) {
  SpecSheetRun run;
  const auto files = run.designs({"first", "second"});
  // With the summary off and every task failing, the merge has no page at all, which is what
  // starts the sequential fallback.
  SpecSheetJob job({.include_summary_page = false}, {}, false);
  const std::string output = run.path("all.pdf");
  ASSERT_TRUE(run_combined(run, job, files, output, renderer_failing_at(job, files, {0, 1})));
  const std::vector<std::string> expected = {"Rendering pages in parallel...",
                                             "Rendered 1/2 pages...",
                                             "Rendered 2/2 pages...",
                                             "Merging pages...",
                                             "Rendering pages sequentially (fallback)...",
                                             "Combined PDF generated."};
  EXPECT_EQ(messages(run.progress), expected);
  // The fallback lays every design out in one pass.
  const std::string text = pdf_text(output);
  EXPECT_TRUE(contains(text, "File: first.dst"));
  EXPECT_TRUE(contains(text, "File: second.dst"));
  EXPECT_FALSE(contains(text, "Run Sheet Summary"));
  EXPECT_TRUE(qpdf_check(output));
  EXPECT_FALSE(fs::exists(output + ".partial"));
  EXPECT_TRUE(run.temporary_leftovers().empty());
}

TEST(CombinedPdf, OneDesignAndSummaryOffGiveNoSummaryPage) {
  struct Case {
    int designs;
    bool summary;
  };
  // Two ways to get no summary page: a single design with the summary on, or two designs with it
  // off.
  for (const Case& test : {Case{1, true}, Case{2, false}}) {
    SCOPED_TRACE(test.designs);
    SpecSheetRun run;
    std::vector<std::string> names = {"first", "second"};
    // resize keeps the first test.designs names.
    names.resize(static_cast<std::size_t>(test.designs));
    const auto files = run.designs(names);
    const analysis::SpecSheetSettings settings{.include_summary_page = test.summary};
    const std::string output = run.path("all.pdf");
    ASSERT_TRUE(run.generate(settings, files, output, false)) << run.standard_error;
    EXPECT_FALSE(contains(pdf_text(output), "Run Sheet Summary"));
  }
}

TEST(CombinedPdf, AnUnreadableDesignIsNamedUnderTheSummaryOnly) {
  SpecSheetRun run;
  auto files = run.designs({"first"});
  // A path that is never created, so this design cannot be read.
  files.push_back(run.path("absent.dst"));
  const std::string output = run.path("all.pdf");
  ASSERT_TRUE(run.generate({}, files, output, false)) << run.standard_error;
  const std::string text = pdf_text(output);
  EXPECT_TRUE(contains(text, "Run Sheet Summary"));
  EXPECT_TRUE(contains(text, "first.dst"));
  EXPECT_FALSE(contains(text, "File: absent.dst"));
  EXPECT_TRUE(contains(text, "Left out, as they could not be read: absent.dst")) << text;
  EXPECT_TRUE(qpdf_check(output));
}

TEST(CombinedPdf, EmptyListBuildsAnEmptyDocument) {
  SpecSheetRun run;
  const std::string output = run.path("all.pdf");
  ASSERT_TRUE(run.generate({}, {}, output, false)) << run.standard_error;
  // With no designs the merge step reports a current of -1 of 0, and the fallback still runs and
  // writes a document.
  const std::vector<Progress> expected = {{0, 0, "Rendering pages in parallel..."},
                                          {-1, 0, "Merging pages..."},
                                          {0, 0, "Rendering pages sequentially (fallback)..."},
                                          {0, 0, "Combined PDF generated."}};
  EXPECT_EQ(run.progress, expected);
  EXPECT_TRUE(fs::exists(output));
  EXPECT_TRUE(run.temporary_leftovers().empty());
}

TEST(CombinedPdf, AnExistingOutputIsKeptOrReplacedAsOverwritingSays) {
  for (const bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite);
    SpecSheetRun run;
    const auto files = run.designs({"first"});
    const std::string output = run.path("all.pdf");
    // Takes the output name before the run starts.
    std::ofstream(output) << "the user's earlier sheet";
    ASSERT_TRUE(run.generate({.overwrite_files = overwrite}, files, output, false))
        << run.standard_error;
    // With overwriting off the sheet goes to the first free numbered name and the earlier file is
    // kept.
    const std::string written = overwrite ? output : run.path("all (1).pdf");
    EXPECT_TRUE(qpdf_check(written));
    if (!overwrite) {
      std::ifstream earlier(output);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}),
                "the user's earlier sheet");
    }
    EXPECT_EQ(fs::exists(run.path("all (1).pdf")), !overwrite);
    EXPECT_FALSE(fs::exists(written + ".partial"));
  }
}

// With overwriting off, a file that takes the output's name while the pages are laid out (another
// job's sheet, say) is kept: this run's PDF takes the next free number instead.
TEST(CombinedPdf, AFileThatTakesTheNameDuringTheRunIsKept) {
  SpecSheetRun run;
  const auto files = run.designs({"first", "second"});
  const std::string output = run.path("all.pdf");
  SpecSheetJob job({}, {}, false);
  const PageRenderer renderer = [&output, own = design_page_renderer(job)](
                                    const std::string& design, const std::string& page) {
    // Runs in every render call, so the output name is taken after generation has begun.
    std::ofstream(output) << "another job's sheet";
    own(design, page);
  };
  ASSERT_TRUE(run_combined(run, job, files, output, renderer)) << run.standard_error;
  std::ifstream theirs(output);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(theirs), {}), "another job's sheet");
  EXPECT_TRUE(qpdf_check(run.path("all (1).pdf")));
  EXPECT_TRUE(contains(pdf_text(run.path("all (1).pdf")), "File: second.dst"));
}

// A run that fails writes the error and a trace, answers false, and takes its temporary pages and
// partial file with it; nothing appears at the output path.
TEST(CombinedPdf, FailedRunsLeaveNothingBehind) {
  struct Case {
    const char* name;
    bool overwrite;
    bool give_output;
  };
  // Each reason for failing is tried with overwriting both on and off.
  for (const Case& test :
       {Case{"missing folder", false, true}, Case{"missing folder", true, true},
        Case{"no output path", true, false}, Case{"no output path", false, false}}) {
    SCOPED_TRACE(std::string(test.name) + (test.overwrite ? ", overwriting" : ""));
    SpecSheetRun run;
    const auto files = run.designs({"first", "second"});
    const std::string output = run.path("absent/all.pdf");
    EXPECT_FALSE(run.generate({.overwrite_files = test.overwrite}, files,
                              test.give_output ? std::optional<std::string>(output) : std::nullopt,
                              false));
    EXPECT_TRUE(contains(run.standard_error, "Error during PDF generation: "))
        << run.standard_error;
    // The missing folder is not created by a failed run.
    EXPECT_FALSE(fs::exists(run.path("absent")));
    EXPECT_TRUE(run.temporary_leftovers().empty());
    // back() is taken only when progress has messages, since a run may fail before reporting any.
    EXPECT_NE(messages(run.progress).empty() ? "" : messages(run.progress).back(),
              "Combined PDF generated.");
  }
}

TEST(CombinedPdf, AnUnreadableLogoIsReportedAndTheSheetStillBuilt) {
  SpecSheetRun run;
  const auto files = run.designs({"first"});
  const std::string logo = run.path("logo.png");
  // The ".png" name is given content that is not an image, so preparing the logo fails while the
  // rest of the sheet is built.
  std::ofstream(logo) << "not an image";
  const std::string output = run.path("all.pdf");
  ASSERT_TRUE(
      run.generate({.copyright_message = "Studio", .logo_path = logo}, files, output, false))
      << run.standard_error;
  EXPECT_TRUE(qpdf_check(output));
  EXPECT_TRUE(contains(pdf_text(output), "Studio"));
  EXPECT_TRUE(contains(run.standard_error, "Error preparing logo: ")) << run.standard_error;
}

}  // namespace
