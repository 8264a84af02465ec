// The spec-sheet job: one PDF per design, or one combined PDF whose designs are laid out in
// parallel, each into a temporary PDF of its own, then merged in input order with the run sheet
// summary appended. A PDF appears under its final name only once it is complete.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/pdf_generator.h"
#include "formats/output_naming.h"
#include "formats/path_names.h"
#include "generation/file_placement.h"
#include "generation/merge_directory.h"
#include "generation/pdf_file_names.h"
#include "platform/diagnostics.h"
#include "platform/failure_chain.h"
#include "platform/pdf/pdf_merger.h"
#include "platform/threads/worker_pool.h"

namespace {

constexpr const char* kPartialSuffix = ".partial";

class MissingOutputPath : public std::invalid_argument {
 public:
  MissingOutputPath() : std::invalid_argument("no output path was given (--output_path)") {}
};

bool file_exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

std::string failure_text(const std::exception_ptr& failure) {
  return describe_failure(failure).message;
}

// Reports progress when the caller asked for it.
class Progress {
 public:
  Progress(const ProgressCallback& callback, long long total)
      : callback_(callback), total_(total) {}
  void operator()(long long current, const std::string& message) const {
    if (callback_) callback_(current, total_, message);
  }

 private:
  const ProgressCallback& callback_;
  long long total_;
};

// Builds a document into a temporary file beside `final_path` and moves it into place in one
// step, so a failure part-way never leaves a broken PDF under the final name nor destroys the
// file that was there.
template <typename Build>
void build_into_place(const std::string& building_path, const std::string& final_path,
                      Build&& build) {
  try {
    build(building_path);
    move_into_place(building_path, final_path);
  } catch (...) {
    remove_quietly(building_path);
    throw;
  }
}

void generate_separate_pdfs(PDFGenerator& generator, const std::vector<std::string>& files,
                            const std::optional<std::string>& output_directory,
                            const ProgressCallback& progress_callback) {
  const Progress progress(progress_callback, static_cast<long long>(files.size()));
  for (std::size_t index = 0; index < files.size(); ++index) {
    const std::string& design = files[index];
    progress(static_cast<long long>(index),
             "Generating PDF for " + formats::last_path_component(design) + "...");
    if (!output_directory) throw MissingOutputPath();
    std::string pdf_path = separate_pdf_path(*output_directory, design, generator.filename_pattern);
    if (!generator.overwrite_files && file_exists(pdf_path))
      pdf_path = generate_unique_pdf_filename(pdf_path);
    build_into_place(formats::temporary_path_for(pdf_path), pdf_path, [&](const std::string& path) {
      generator._build_document(path, generator._build_pdf_content({design}));
    });
  }
  progress(static_cast<long long>(files.size()), "Finished generating all PDFs.");
}

// Lays every design out into its temporary page on the render pool; answers the pages of the
// tasks that succeeded. A task that fails is reported and leaves its design out.
std::vector<std::string> render_pages(PDFGenerator& generator,
                                      const std::vector<std::string>& files,
                                      const MergeDirectory& merge_directory,
                                      const Progress& progress) {
  std::vector<std::string> produced;
  platform::WorkerPool<std::string> pool(platform::worker_count());
  for (std::size_t index = 0; index < files.size(); ++index) {
    pool.submit([&generator, &files, &merge_directory, index] {
      const std::string page = merge_directory.page_path(index);
      generator._build_document(page, generator._build_pdf_content({files[index]}));
      return page;
    });
  }
  long long finished = 0;
  const long long n = static_cast<long long>(files.size());
  while (auto completion = pool.next_completed()) {
    if (completion->result) {
      produced.push_back(*completion->result);
    } else {
      write_diagnostic("Parallel render failed for " + files[completion->index] + ": " +
                       failure_text(completion->failure));
    }
    ++finished;
    progress(finished,
             "Rendered " + std::to_string(finished) + "/" + std::to_string(n) + " pages...");
  }
  pool.shutdown();
  return produced;
}

// Builds the summary PDF from the cached designs and appends it; answers how many documents it
// appended. A failure is reported and leaves the combined PDF without a summary.
int append_summary(PDFGenerator& generator, const std::vector<std::string>& files,
                   const std::string& summary_path, pdf::PdfMerger& merger) {
  try {
    pdf::FlowableList summary = generator._build_summary_only_content(files);
    if (summary.empty()) return 0;
    generator._build_document(summary_path, std::move(summary));
    merger.append(summary_path);
    return 1;
  } catch (...) {
    write_diagnostic("Failed to build/append summary page: " +
                     failure_text(std::current_exception()));
    return 0;
  }
}

// The first file that cannot be removed ends the clean-up; whatever is left stays.
void clean_up_merge(const std::vector<std::string>& produced, bool summary_planned,
                    const MergeDirectory& merge_directory) {
  std::error_code error;
  for (const std::string& page : produced) {
    if (std::filesystem::exists(page, error) && !std::filesystem::remove(page, error)) return;
    if (error) return;
  }
  if (summary_planned && std::filesystem::exists(merge_directory.summary_path(), error)) {
    if (!std::filesystem::remove(merge_directory.summary_path(), error) || error) return;
  }
  merge_directory.remove_if_empty();
}

void generate_combined_pdf(PDFGenerator& generator, const std::vector<std::string>& files,
                           const std::optional<std::string>& output_path,
                           const ProgressCallback& progress_callback) {
  const std::size_t count = files.size();
  const long long n = static_cast<long long>(count);
  const Progress progress(progress_callback, n);
  if (!output_path && !generator.overwrite_files) throw MissingOutputPath();
  std::string final_path = output_path.value_or("");
  if (output_path && !generator.overwrite_files && file_exists(final_path)) {
    final_path = generate_unique_pdf_filename(final_path);
  }
  progress(0, "Rendering pages in parallel...");
  const MergeDirectory merge_directory;
  const std::string partial_path = final_path + kPartialSuffix;
  // A failed run takes its temporary files with it.
  const auto remove_temporary_files = [&] {
    for (std::size_t index = 0; index < count; ++index)
      remove_quietly(merge_directory.page_path(index));
    remove_quietly(merge_directory.summary_path());
    merge_directory.remove_if_empty();
    if (output_path) remove_quietly(partial_path);
  };
  try {
    const std::vector<std::string> produced =
        render_pages(generator, files, merge_directory, progress);
    progress(n - 1, "Merging pages...");
    pdf::PdfMerger merger;
    int appended = 0;
    for (std::size_t index = 0; index < count; ++index) {
      if (!file_exists(merge_directory.page_path(index))) continue;
      merger.append(merge_directory.page_path(index));
      ++appended;
    }
    const bool summary_planned = generator.include_summary_page && count > 1;
    if (summary_planned)
      appended += append_summary(generator, files, merge_directory.summary_path(), merger);
    if (!output_path) throw MissingOutputPath();
    merger.write(partial_path);
    merger.close();
    if (appended == 0) {
      remove_quietly(partial_path);
      progress(0, "Rendering pages sequentially (fallback)...");
      build_into_place(partial_path, final_path, [&](const std::string& path) {
        generator._build_document(path, generator._build_pdf_content(files));
      });
    } else {
      move_into_place(partial_path, final_path);
    }
    clean_up_merge(produced, summary_planned, merge_directory);
  } catch (...) {
    remove_temporary_files();
    throw;
  }
  progress(n, "Combined PDF generated.");
}

}  // namespace

bool PDFGenerator::generate_pdf(const std::vector<std::string>& files,
                                const std::optional<std::string>& output_path, bool separate_files,
                                const ProgressCallback& progress_callback,
                                const NotesMap& notes_map) {
  try {
    _set_page_geometry();
    _separate_mode = separate_files;
    this->notes_map = notes_map;
    _prepare_logo();
    if (separate_files) {
      generate_separate_pdfs(*this, files, output_path, progress_callback);
    } else {
      generate_combined_pdf(*this, files, output_path, progress_callback);
    }
    return true;
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    write_diagnostic_with_trace("Error during PDF generation: " + failure_text(failure), failure);
    return false;
  }
}
