/*
 * Checks how spec-sheet PDF names are built and kept in bounds. separate_pdf_path fills a filename
 * pattern with a design's stem and joins it to a folder. choose_pdf_name numbers a staged file's
 * name when the wanted file exists and overwriting is off. check_filename_pattern and
 * is_plain_file_name keep names inside the output folder, and check_combined_output_path refuses a
 * combined path that names no file. MergeDirectory is tested for how it names its temporary folder
 * and pages, and for removing itself only when empty.
 */
#include "generation/pdf_file_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "generation/merge_directory.h"
#include "generation/pdf_output.h"
#include "tests/scratch_directory.h"

namespace generation {
namespace {

TEST(PdfFileNames, SeparatePdfTakesTheDesignStemIntoThePattern) {
  struct Case {
    const char* directory;
    const char* design;
    const char* pattern;
    const char* expected;
  };
  // Only the last extension is dropped, so rose.tar.pes gives rose.tar. A leading-dot name is kept
  // whole. Every {original_name} is replaced, a pattern without it is used as it stands, {format}
  // stays literal, and an empty directory gives a bare name.
  const Case cases[] = {
      {"out", "designs/rose.pes", "{original_name}_spec.pdf", "out/rose_spec.pdf"},
      {"out", "designs/rose.tar.pes", "{original_name}.pdf", "out/rose.tar.pdf"},
      {"out", "designs/.hidden", "{original_name}-{original_name}.pdf", "out/.hidden-.hidden.pdf"},
      {"out", "designs/rose.pes", "sheet.pdf", "out/sheet.pdf"},
      {"out", "rose.pes", "{format}_{original_name}", "out/{format}_rose"},
      {"", "rose.pes", "{original_name}.pdf", "rose.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.design);
    EXPECT_EQ(separate_pdf_path(c.directory, c.design, c.pattern), c.expected);
  }
}

TEST(PdfFileNames, UniqueNameNumbersTheStemBesideTakenFiles) {
  ScratchDirectory scratch;
  const std::string wanted = scratch.file("rose_spec.pdf");
  // Each call builds a fresh StagedFile, so the result reflects the folder as it is at that
  // moment; overwrite true keeps the wanted name.
  const auto chosen = [&wanted](bool overwrite) {
    files::StagedFile pdf(wanted, pdf_output_options(overwrite));
    choose_pdf_name(pdf);
    return pdf.final_path();
  };
  EXPECT_EQ(chosen(false), wanted);
  scratch.write_file("rose_spec.pdf", "x");
  // The number goes before the extension: rose_spec (1).pdf while rose_spec.pdf is taken, then (2)
  // once (1) is taken too.
  EXPECT_EQ(chosen(false), scratch.file("rose_spec (1).pdf"));
  scratch.write_file("rose_spec (1).pdf", "x");
  EXPECT_EQ(chosen(false), scratch.file("rose_spec (2).pdf"));
  EXPECT_EQ(chosen(true), wanted);
  // Only looked for, not held: nothing new is in the folder.
  EXPECT_EQ(scratch.listing(), (std::vector<std::string>{"rose_spec (1).pdf", "rose_spec.pdf"}));
}

// A name made from the pattern stays inside the output folder: a pattern that would leave it, or
// make no name at all, is refused whole; a design whose own name leaves nothing usable is caught
// by the name check.
TEST(PdfFileNames, NamesNeverLeaveTheOutputFolder) {
  // The two leading dots of ..{original_name}.pdf are only part of a name, since no separator
  // follows them.
  for (const char* pattern : {"{original_name}_spec.pdf", "sheet.pdf", "..{original_name}.pdf"}) {
    SCOPED_TRACE(pattern);
    EXPECT_NO_THROW(check_filename_pattern(pattern));
  }
  // Refused: the empty pattern and any pattern holding a separator, whether as a parent step, a
  // subfolder, a root or a trailing slash.
  for (const char* pattern : {"", "../x_{original_name}.pdf", "sub/{original_name}.pdf", "/abs.pdf",
                              "{original_name}/"}) {
    SCOPED_TRACE(pattern);
    EXPECT_THROW(check_filename_pattern(pattern), UnusableOutputName);
  }
  EXPECT_TRUE(is_plain_file_name("rose_spec.pdf"));
  EXPECT_TRUE(is_plain_file_name("..."));
  for (const char* name : {"", ".", "..", "a/b"}) EXPECT_FALSE(is_plain_file_name(name)) << name;
  // The pattern check cannot see the design's own name: a design called .. yields .. itself, which
  // is_plain_file_name rejects above.
  EXPECT_EQ(separate_pdf_name("designs/..", "{original_name}"), "..");
}

TEST(PdfFileNames, ACombinedOutputMustNameAFileThatFitsItsFolder) {
  ScratchDirectory scratch;
  std::filesystem::create_directory(scratch.file("sheets"));
  // Each of these names a folder or nothing: an existing directory, a trailing slash, root, empty,
  // the current folder and a parent step.
  for (const std::string& path : {scratch.file("sheets"), scratch.file("new/"), std::string("/"),
                                  std::string(""), std::string("."), scratch.file("sheets/..")}) {
    SCOPED_TRACE(path);
    EXPECT_THROW(check_combined_output_path(path), UnusableOutputName);
  }
  try {
    // A 300-character name is refused as std::system_error with filename_too_long, not as
    // UnusableOutputName.
    check_combined_output_path(scratch.file(std::string(300, 'n') + ".pdf"));
    ADD_FAILURE() << "no failure";
  } catch (const std::system_error& failure) {
    EXPECT_EQ(failure.code(), std::errc::filename_too_long);
  }
  EXPECT_NO_THROW(check_combined_output_path(scratch.file("sheets.pdf")));
  // A parent folder that does not exist yet is not refused by this check.
  EXPECT_NO_THROW(check_combined_output_path(scratch.file("absent/sheets.pdf")));
}

TEST(MergeDirectory, NamesPagesByInputPlaceAndGoesWhenEmpty) {
  MergeDirectory directory;
  const std::filesystem::path path(directory.path());
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(path.filename().string().rfind("qlw_merge_", 0), 0u);
  // Page numbers are zero-padded to six digits and wider numbers keep all their digits: 7 becomes
  // 000007.pdf, while 1234567 stays 1234567.pdf.
  EXPECT_EQ(std::filesystem::path(directory.page_path(7)).filename(), "000007.pdf");
  EXPECT_EQ(std::filesystem::path(directory.page_path(1234567)).filename(), "1234567.pdf");
  // In plain name order, 999999_summary.pdf follows every six-digit page name.
  EXPECT_EQ(std::filesystem::path(directory.summary_path()).filename(), "999999_summary.pdf");
  // While any file is left in the folder, remove_if_empty keeps the folder and returns false.
  std::ofstream(directory.page_path(0)) << "x";
  EXPECT_FALSE(directory.remove_if_empty());
  std::filesystem::remove(directory.page_path(0));
  EXPECT_TRUE(directory.remove_if_empty());
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace generation
