#pragma once
// Joins whole PDF files, in the order appended, into one PDF. The appended documents are read
// lazily, so they stay open until the merger is closed; the written file carries an ID derived
// from its content, so the same inputs always give the same bytes. A PDF without pages is
// accepted and adds nothing. merge_pdf_files joins any number of files with a bounded number
// of them open at once.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pdf {

class PdfMerger {
 public:
  PdfMerger();
  ~PdfMerger();
  PdfMerger(const PdfMerger&) = delete;
  PdfMerger& operator=(const PdfMerger&) = delete;

  // Appends every page of the file; throws PdfError when it cannot be read as a PDF.
  void append(const std::filesystem::path& path);
  // The same for a PDF held in memory; `name` only appears in error messages.
  void append_bytes(std::vector<std::uint8_t> bytes, const std::string& name);

  int page_count() const;

  // Writes the joined PDF, created or emptied, and closes the merger. Every write and the close
  // are checked; throws PdfError naming the cause (and leaves no file behind at `path`).
  void write(const std::filesystem::path& path);
  // Writes into a file the caller opened and will close, and closes the merger; throws PdfError
  // naming the cause when a write fails.
  void write(std::FILE* file);
  void write(int descriptor);

  // Releases the appended documents; the merger cannot be used afterwards.
  void close();

 private:
  struct Documents;
  Documents& open_documents();

  std::unique_ptr<Documents> documents_;
};

// How many files one merge of merge_pdf_files keeps open: 128, or fewer where the process's limit
// on open files is low (at least 2).
std::size_t merge_batch_size();

// Joins the files, in order, into `output` as PdfMerger does, with at most `batch` of them open
// at once: more are first joined in runs of `batch` into intermediate files in `work_directory`
// (named "merged-{level}-{n}.pdf"), which are joined in turn and removed again. Answers the number
// of pages written. Throws PdfError.
int merge_pdf_files(const std::vector<std::filesystem::path>& inputs,
                    const std::filesystem::path& output,
                    const std::filesystem::path& work_directory,
                    std::size_t batch = merge_batch_size());

}  // namespace pdf
