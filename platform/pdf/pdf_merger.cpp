#include "platform/pdf/pdf_merger.h"

#include <exception>
#include <stdexcept>
#include <system_error>

#include "platform/pdf/pdf_error.h"
#include "platform/pdf/qpdf_functions.h"

namespace pdf {

namespace {

// One qpdf document, released with this object. qpdf keeps its errors to be asked for; check()
// turns the last one into an exception.
class QpdfDocument {
 public:
  QpdfDocument() : qpdf_(qpdf_functions()), data_(qpdf_.init()) {
    if (data_ == nullptr) throw std::runtime_error("qpdf cannot start a document");
    qpdf_.silence_errors(data_);
    // Recoverable damage is repaired silently; what cannot be read is still an error.
    qpdf_.set_suppress_warnings(data_, QPDF_TRUE);
  }
  ~QpdfDocument() { qpdf_.cleanup(&data_); }
  QpdfDocument(const QpdfDocument&) = delete;
  QpdfDocument& operator=(const QpdfDocument&) = delete;

  qpdf_data get() const { return data_; }

  void check() const {
    if (qpdf_.has_error(data_) == QPDF_FALSE) return;
    const char* text = qpdf_.get_error_full_text(data_, qpdf_.get_error(data_));
    throw std::runtime_error(text != nullptr && *text != '\0' ? text : "qpdf failed");
  }

 private:
  const QpdfFunctions& qpdf_;
  qpdf_data data_;
};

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

struct PdfMerger::Documents {
  const QpdfFunctions& qpdf = qpdf_functions();
  QpdfDocument output;
  // Inputs held in memory; qpdf reads them in place. Declared before the documents reading them,
  // so that they go after them.
  std::vector<std::unique_ptr<std::vector<std::uint8_t>>> buffers;
  // Pages copied into the output refer to their source's streams until the output is written.
  std::vector<std::unique_ptr<QpdfDocument>> sources;
  int page_count = 0;

  Documents() {
    qpdf.empty_pdf(output.get());
    output.check();
  }

  void append_pages(QpdfDocument& source) {
    const int pages = qpdf.get_num_pages(source.get());
    source.check();
    for (int index = 0; index < pages; ++index) {
      const qpdf_oh page = qpdf.get_page_n(source.get(), static_cast<std::size_t>(index));
      source.check();
      qpdf.add_page(output.get(), source.get(), page, QPDF_FALSE);
      output.check();
      ++page_count;
    }
  }

  // Writes to wherever init_write or init_write_memory pointed the output.
  void write() {
    output.check();
    qpdf.set_deterministic_id(output.get(), QPDF_TRUE);
    qpdf.write(output.get());
    output.check();
  }
};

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
    auto source = std::make_unique<QpdfDocument>();
    documents.qpdf.read(source->get(), path.c_str(), nullptr);
    source->check();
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
    auto source = std::make_unique<QpdfDocument>();
    documents.qpdf.read_memory(source->get(), name.c_str(),
                               reinterpret_cast<const char*>(buffer->data()), buffer->size(),
                               nullptr);
    source->check();
    documents.append_pages(*source);
    documents.buffers.push_back(std::move(buffer));
    documents.sources.push_back(std::move(source));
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
    documents.qpdf.init_write(documents.output.get(), path.c_str());
    documents.write();
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    rethrow_as_pdf_error("cannot write the merged PDF to " + path.string());
  }
}

void PdfMerger::write(std::FILE* file) {
  Documents& documents = open_documents();
  try {
    // qpdf's C interface writes to a path or to memory; the caller's file gets the memory.
    documents.qpdf.init_write_memory(documents.output.get());
    documents.write();
    const std::size_t length = documents.qpdf.get_buffer_length(documents.output.get());
    const unsigned char* bytes = documents.qpdf.get_buffer(documents.output.get());
    if (length > 0 && (bytes == nullptr || std::fwrite(bytes, 1, length, file) != length)) {
      throw PdfError("cannot write the merged PDF: write failed");
    }
    if (std::fflush(file) != 0) throw PdfError("cannot write the merged PDF: flush failed");
  } catch (...) {
    rethrow_as_pdf_error("cannot write the merged PDF");
  }
}

void PdfMerger::close() {
  documents_.reset();
}

}  // namespace pdf
