// Separate spec sheets: one PDF per design under the pattern's name, numbered when a name is
// taken and overwriting is off.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/generation/spec_sheet_run.h"

namespace {

namespace fs = std::filesystem;
using generation::testing::Progress;
using generation::testing::SpecSheetRun;
using pages::testing::contains;
using pdf::testing::pdf_text;
using pdf::testing::qpdf_check;

TEST(SeparatePdfs, EachDesignGetsItsSheetAndTakenNamesAreNumbered) {
  SpecSheetRun run;
  const auto files = run.designs({"rose", "tulip"});
  const std::string out = run.path("out");
  fs::create_directory(out);
  // Both rose_spec.pdf and rose_spec (1).pdf are taken, so rose's sheet must land at (2) while
  // tulip keeps its plain name.
  std::ofstream(out + "/rose_spec.pdf") << "earlier";
  std::ofstream(out + "/rose_spec (1).pdf") << "earlier";
  // With default settings each sheet is named stem_spec.pdf and existing files are left alone, as
  // the expectations below show; the last argument asks for one PDF per design.
  ASSERT_TRUE(run.generate({}, files, out, true)) << run.standard_error;
  EXPECT_TRUE(contains(pdf_text(out + "/rose_spec (2).pdf"), "File: rose.dst"));
  EXPECT_TRUE(contains(pdf_text(out + "/tulip_spec.pdf"), "File: tulip.dst"));
  // Progress counts the designs already started out of the total, and ends with current equal to
  // total.
  const std::vector<Progress> expected = {{0, 2, "Generating PDF for rose.dst..."},
                                          {1, 2, "Generating PDF for tulip.dst..."},
                                          {2, 2, "Finished generating all PDFs."}};
  EXPECT_EQ(run.progress, expected);
  // The earlier file's content is untouched by the numbered write beside it.
  std::ifstream earlier(out + "/rose_spec.pdf");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "earlier");
  // Four entries means the two earlier files plus the two new sheets, with nothing else left
  // behind in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 4);
}

TEST(SeparatePdfs, APatternWithoutTheNameNumbersOrReplaces) {
  for (const bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite);
    SpecSheetRun run;
    const auto files = run.designs({"rose", "tulip", "lily"});
    const std::string out = run.path("out");
    fs::create_directory(out);
    // A pattern without {original_name} gives all three designs the same wanted name.
    const analysis::SpecSheetSettings settings{.filename_pattern = "sheet.pdf",
                                               .overwrite_files = overwrite};
    ASSERT_TRUE(run.generate(settings, files, out, true)) << run.standard_error;
    if (overwrite) {
      // With overwriting on, each design replaces the sheet before it, so only the last one, lily,
      // remains.
      EXPECT_TRUE(contains(pdf_text(out + "/sheet.pdf"), "File: lily.dst"));
      EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
    } else {
      // Without overwriting, numbers follow input order: the first design gets the plain name, and
      // later ones get (1) and (2).
      EXPECT_TRUE(contains(pdf_text(out + "/sheet.pdf"), "File: rose.dst"));
      EXPECT_TRUE(contains(pdf_text(out + "/sheet (1).pdf"), "File: tulip.dst"));
      EXPECT_TRUE(contains(pdf_text(out + "/sheet (2).pdf"), "File: lily.dst"));
    }
  }
}

TEST(SeparatePdfs, AnUnreadableDesignGetsAPageSayingWhy) {
  SpecSheetRun run;
  const std::string out = run.path("out");
  fs::create_directory(out);
  // A design that cannot be read does not fail the run; its sheet is still named from the path's
  // stem.
  ASSERT_TRUE(run.generate({}, {run.path("absent.pes")}, out, true)) << run.standard_error;
  EXPECT_TRUE(qpdf_check(out + "/absent_spec.pdf"));
  EXPECT_EQ(pdf::testing::page_count(out + "/absent_spec.pdf"), 1);
  const std::string text = pdf_text(out + "/absent_spec.pdf");
  EXPECT_TRUE(contains(text, "File: absent.pes")) << text;
  EXPECT_TRUE(contains(text, "This design could not be read: file not found")) << text;
}

TEST(SeparatePdfs, EmptyListWritesNothingAndSucceeds) {
  SpecSheetRun run;
  // No output path is needed when there are no designs, and progress reports 0 of 0 before
  // finishing.
  ASSERT_TRUE(run.generate({}, {}, std::nullopt, true));
  const std::vector<Progress> expected = {{0, 0, "Finished generating all PDFs."}};
  EXPECT_EQ(run.progress, expected);
}

// The sheets before the failing design stay; nothing half-written appears under a final name.
TEST(SeparatePdfs, AMissingFolderFailsTheRunCleanly) {
  SpecSheetRun run;
  const auto files = run.designs({"rose"});
  // The output folder does not exist, so the run returns false and reports the error on standard
  // error.
  EXPECT_FALSE(run.generate({}, files, run.path("absent"), true));
  EXPECT_TRUE(contains(run.standard_error, "Error during PDF generation: ")) << run.standard_error;
  // The run does not create the missing folder.
  EXPECT_FALSE(fs::exists(run.path("absent")));
  // Progress stops after rose is started: no finishing message follows a failure.
  const std::vector<Progress> expected = {{0, 1, "Generating PDF for rose.dst..."}};
  EXPECT_EQ(run.progress, expected);
}

}  // namespace
