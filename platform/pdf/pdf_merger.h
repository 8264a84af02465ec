#pragma once
// Joins whole PDF files, in the order appended, into one PDF. The appended documents are read
// lazily, so they stay open until the merger is closed; the written file carries an ID derived
// from its content, so the same inputs always give the same bytes. A PDF without pages is
// accepted and adds nothing.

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

  // Writes the joined PDF; throws PdfError on failure (and leaves no file behind at `path`).
  void write(const std::filesystem::path& path);
  // Writes into a file the caller opened and will close.
  void write(std::FILE* file);

  // Releases the appended documents; the merger cannot be used afterwards.
  void close();

 private:
  struct Documents;
  Documents& open_documents();

  std::unique_ptr<Documents> documents_;
};

}  // namespace pdf
