#include "platform/pdf/pdf_merger.h"

#include <exception>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <system_error>

#include "platform/pdf/pdf_error.h"

namespace pdf {

struct PdfMerger::Documents {
  QPDF output;
  QPDFPageDocumentHelper output_pages{output};
  // Pages copied into the output refer to their source's streams until the output is written.
  std::vector<std::unique_ptr<QPDF>> sources;
  std::vector<std::unique_ptr<std::vector<std::uint8_t>>> buffers;
  int page_count = 0;

  Documents() { output.emptyPDF(); }

  void append_pages(QPDF& source) {
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(source).getAllPages()) {
      output_pages.addPage(page, false);
      ++page_count;
    }
  }

  void write(QPDFWriter& writer) {
    writer.setDeterministicID(true);
    writer.write();
  }
};

namespace {

std::unique_ptr<QPDF> new_source() {
  auto source = std::make_unique<QPDF>();
  // Recoverable damage is repaired silently; what cannot be read still throws.
  source->setSuppressWarnings(true);
  return source;
}

[[noreturn]] void rethrow_as_pdf_error(const std::string& action) {
  try {
    throw;
  } catch (const PdfError&) {
    throw;
  } catch (const std::exception& error) {
    throw PdfError(action + ": " + error.what());
  }
}

}  // namespace

PdfMerger::PdfMerger() {
  try {
    documents_ = std::make_unique<Documents>();
  } catch (...) {
    rethrow_as_pdf_error("cannot start a PDF merge");
  }
}

PdfMerger::~PdfMerger() = default;

PdfMerger::Documents& PdfMerger::open_documents() {
  if (!documents_) throw PdfError("the PDF merger is already closed");
  return *documents_;
}

void PdfMerger::append(const std::filesystem::path& path) {
  Documents& documents = open_documents();
  try {
    auto source = new_source();
    source->processFile(path.c_str());
    documents.append_pages(*source);
    documents.sources.push_back(std::move(source));
  } catch (...) {
    rethrow_as_pdf_error("cannot append " + path.string());
  }
}

void PdfMerger::append_bytes(std::vector<std::uint8_t> bytes, const std::string& name) {
  Documents& documents = open_documents();
  try {
    auto buffer = std::make_unique<std::vector<std::uint8_t>>(std::move(bytes));
    auto source = new_source();
    source->processMemoryFile(name.c_str(), reinterpret_cast<const char*>(buffer->data()),
                              buffer->size());
    documents.append_pages(*source);
    documents.sources.push_back(std::move(source));
    documents.buffers.push_back(std::move(buffer));
  } catch (...) {
    rethrow_as_pdf_error("cannot append " + name);
  }
}

int PdfMerger::page_count() const {
  return documents_ ? documents_->page_count : 0;
}

void PdfMerger::write(const std::filesystem::path& path) {
  Documents& documents = open_documents();
  try {
    QPDFWriter writer(documents.output, path.c_str());
    documents.write(writer);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    rethrow_as_pdf_error("cannot write the merged PDF to " + path.string());
  }
}

void PdfMerger::write(std::FILE* file) {
  Documents& documents = open_documents();
  try {
    QPDFWriter writer(documents.output, "merged PDF", file, false);
    documents.write(writer);
    if (std::fflush(file) != 0) throw PdfError("cannot write the merged PDF: flush failed");
  } catch (...) {
    rethrow_as_pdf_error("cannot write the merged PDF");
  }
}

void PdfMerger::close() {
  documents_.reset();
}

}  // namespace pdf
