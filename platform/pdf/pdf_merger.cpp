#include "platform/pdf/pdf_merger.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/files/unnamed_files.h"
#include "platform/files/whole_files.h"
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

// Descriptors left to the rest of the process while a merge holds its inputs open; a merge
// itself needs only a few beyond its inputs (the output, a pipe).
constexpr rlim_t kDescriptorsKeptFree = 64;
constexpr std::size_t kSmallestBatch = 2;
// Fixed wherever the limit allows it (a soft limit of 192 or more): the bytes of a merge through
// intermediate files differ from those of one merge (qpdf writes stream dictionaries with their
// keys in another order), so the batch size, not the limit, decides which a run gets.
constexpr std::size_t kLargestBatch = 128;

// qpdf's C interface writes only to a named file, and leaves the flush and the close of that file
// unchecked: on a full disk the end of the PDF went missing without a word. So qpdf writes into
// a pipe, named to it through /proc, and a thread of our own copies what comes out to the real
// file, checking every write. After a failed write it goes on reading, so that qpdf never waits
// on a full pipe.
class CheckedCopy {
 public:
  explicit CheckedCopy(int destination) : destination_(destination) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      throw PdfError(std::string("cannot write the merged PDF: ") + std::strerror(errno));
    }
    reader_ = ends[0];
    writer_ = ends[1];
    try {
      thread_ = std::thread([this] { copy(); });
    } catch (const std::system_error& error) {
      ::close(reader_);
      ::close(writer_);
      throw PdfError(std::string("cannot write the merged PDF: ") + error.what());
    }
  }
  ~CheckedCopy() { finish(); }
  CheckedCopy(const CheckedCopy&) = delete;
  CheckedCopy& operator=(const CheckedCopy&) = delete;

  // Where qpdf is to write: opening it gives a descriptor of the pipe's writing end.
  std::string writer_path() const { return files::descriptor_path(writer_); }

  // Once qpdf holds the pipe open itself, the copy ends when qpdf closes it.
  void close_writer() {
    if (writer_ >= 0) ::close(std::exchange(writer_, -1));
  }

  // Waits until every writer has closed the pipe and everything is copied; returns 0 or the
  // errno of the first failed write.
  int finish() {
    close_writer();
    if (thread_.joinable()) thread_.join();
    if (reader_ >= 0) ::close(std::exchange(reader_, -1));
    return error_;
  }

 private:
  void copy() {
    std::array<char, 64 * 1024> buffer;
    for (;;) {
      const ::ssize_t count = ::read(reader_, buffer.data(), buffer.size());
      if (count < 0 && errno == EINTR) continue;
      // Reading a pipe fails only on a mistake in this code (a bad descriptor or buffer).
      if (count < 0) {
        if (error_ == 0) error_ = errno;
        return;
      }
      if (count == 0) return;
      if (error_ == 0)
        error_ = files::write_all(destination_, buffer.data(), static_cast<std::size_t>(count));
    }
  }

  int destination_;
  int reader_ = -1;
  int writer_ = -1;
  int error_ = 0;  // written by the copying thread, read after it is joined
  std::thread thread_;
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
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    const int error = errno;
    close();
    throw PdfError("cannot write the merged PDF to " + path.string() + ": " + std::strerror(error));
  }
  try {
    write(descriptor);
  } catch (...) {
    ::close(descriptor);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    throw;
  }
  // Some file systems report a full disk or a lost connection only when the file is closed.
  if (::close(descriptor) != 0) {
    const int error = errno;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    throw PdfError("cannot write the merged PDF to " + path.string() + ": " + std::strerror(error));
  }
}

void PdfMerger::write(std::FILE* file) {
  if (std::fflush(file) != 0) {
    close();
    throw PdfError(std::string("cannot write the merged PDF: ") + std::strerror(errno));
  }
  write(::fileno(file));
}

void PdfMerger::write(int descriptor) {
  // The merger is closed from here on, whatever happens: releasing qpdf's documents also closes
  // the file qpdf writes, which ends the copy.
  std::unique_ptr<Documents> documents = std::move(documents_);
  if (!documents) throw PdfError("the PDF merger is already closed");
  CheckedCopy copy(descriptor);
  try {
    documents->qpdf.init_write(documents->output.get(), copy.writer_path().c_str());
    copy.close_writer();
    documents->write();
  } catch (...) {
    documents.reset();
    copy.finish();
    rethrow_as_pdf_error("cannot write the merged PDF");
  }
  documents.reset();
  if (const int error = copy.finish()) {
    throw PdfError(std::string("cannot write the merged PDF: ") + std::strerror(error));
  }
}

void PdfMerger::close() {
  documents_.reset();
}

std::size_t merge_batch_size() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return kLargestBatch;
  }
  const rlim_t spare =
      limit.rlim_cur > kDescriptorsKeptFree ? limit.rlim_cur - kDescriptorsKeptFree : 0;
  return std::clamp<std::size_t>(static_cast<std::size_t>(spare), kSmallestBatch, kLargestBatch);
}

namespace {

int merge_into(const std::vector<std::filesystem::path>& inputs,
               const std::filesystem::path& output) {
  PdfMerger merger;
  for (const std::filesystem::path& input : inputs) merger.append(input);
  const int pages = merger.page_count();  // before the write, which releases the documents
  merger.write(output);
  return pages;
}

void remove_all_of(const std::vector<std::filesystem::path>& paths) {
  std::error_code ignored;
  for (const std::filesystem::path& path : paths) std::filesystem::remove(path, ignored);
}

}  // namespace

int merge_pdf_files(const std::vector<std::filesystem::path>& inputs,
                    const std::filesystem::path& output,
                    const std::filesystem::path& work_directory, std::size_t batch) {
  batch = std::max(batch, kSmallestBatch);
  std::vector<std::filesystem::path> level_inputs = inputs;
  std::vector<std::filesystem::path> read_intermediates;     // the level being read
  std::vector<std::filesystem::path> written_intermediates;  // the level being written
  int pages = 0;
  try {
    for (int level = 1; level_inputs.size() > batch; ++level) {
      for (std::size_t start = 0; start < level_inputs.size(); start += batch) {
        const std::size_t end = std::min(level_inputs.size(), start + batch);
        written_intermediates.push_back(work_directory /
                                        ("merged-" + std::to_string(level) + "-" +
                                         std::to_string(written_intermediates.size()) + ".pdf"));
        merge_into({level_inputs.begin() + static_cast<std::ptrdiff_t>(start),
                    level_inputs.begin() + static_cast<std::ptrdiff_t>(end)},
                   written_intermediates.back());
      }
      remove_all_of(read_intermediates);
      read_intermediates = std::move(written_intermediates);
      written_intermediates.clear();
      level_inputs = read_intermediates;
    }
    pages = merge_into(level_inputs, output);
  } catch (...) {
    remove_all_of(read_intermediates);
    remove_all_of(written_intermediates);
    throw;
  }
  remove_all_of(read_intermediates);
  return pages;
}

}  // namespace pdf
