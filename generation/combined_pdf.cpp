#include "generation/combined_pdf.h"

#include <filesystem>

#include "generation/merge_directory.h"
#include "generation/pdf_file_names.h"
#include "generation/pdf_output.h"
#include "generation/progress_reporter.h"
#include "platform/diagnostics.h"
#include "platform/failure_chain.h"
#include "platform/pdf/pdf_merger.h"
#include "platform/threads/worker_pool.h"

namespace generation {
namespace {

std::string failure_text(const std::exception_ptr& failure) {
  return platform::describe_failure(failure).message;
}

// Lays every design out into its temporary page on the render pool; answers the pages of the
// tasks that succeeded. A task that fails is reported and leaves its design out.
std::vector<std::string> render_pages(const PageRenderer& render_page,
                                      const std::vector<std::string>& files,
                                      const MergeDirectory& merge_directory,
                                      const ProgressReporter& progress) {
  std::vector<std::string> produced;
  platform::WorkerPool<std::string> pool(platform::worker_count());
  for (std::size_t index = 0; index < files.size(); ++index) {
    pool.submit([&render_page, &files, &merge_directory, index] {
      const std::string page = merge_directory.page_path(index);
      render_page(files[index], page);
      return page;
    });
  }
  long long finished = 0;
  const long long n = static_cast<long long>(files.size());
  while (auto completion = pool.next_completed()) {
    if (completion->result) {
      produced.push_back(*completion->result);
    } else {
      platform::write_diagnostic("Parallel render failed for " + files[completion->index] + ": " +
                                 failure_text(completion->failure));
    }
    ++finished;
    progress(finished,
             "Rendered " + std::to_string(finished) + "/" + std::to_string(n) + " pages...");
  }
  pool.shutdown();
  return produced;
}

bool file_exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// Builds the summary PDF from the cached designs; answers whether there is one to append. A
// failure is reported and leaves the combined PDF without a summary.
bool build_summary(SpecSheetJob& job, const std::vector<std::string>& files,
                   const std::string& summary_path) {
  try {
    pdf::FlowableList summary = job.summary_only_content(files);
    if (summary.empty()) return false;
    job.build_document(summary_path, std::move(summary));
    return true;
  } catch (...) {
    platform::write_diagnostic("Failed to build/append summary page: " +
                               failure_text(std::current_exception()));
    return false;
  }
}

// The first file that cannot be removed ends the clean-up; whatever is left stays.
void clean_up_merge(const std::vector<std::string>& produced, bool summary_planned,
                    MergeDirectory& merge_directory) {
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

}  // namespace

PageRenderer design_page_renderer(SpecSheetJob& job) {
  return [&job](const std::string& design_path, const std::string& page_path) {
    job.build_document(page_path, job.content({design_path}));
  };
}

void generate_combined_pdf(SpecSheetJob& job, const std::vector<std::string>& files,
                           const std::optional<std::string>& output_path,
                           const conversion::ProgressCallback& progress_callback,
                           const PageRenderer& render_page) {
  const std::size_t count = files.size();
  const long long n = static_cast<long long>(count);
  const ProgressReporter progress(progress_callback, n);
  if (!output_path && !job.settings().overwrite_files) throw MissingOutputPath();
  // The output's name is settled before any page is laid out: a name that cannot take the PDF
  // costs no rendering.
  if (output_path) check_combined_output_path(*output_path);
  files::StagedFile output(output_path.value_or(""),
                           pdf_output_options(job.settings().overwrite_files));
  if (output_path) choose_pdf_name(output);
  progress(0, "Rendering pages in parallel...");
  MergeDirectory merge_directory;
  try {
    const std::vector<std::string> produced =
        render_pages(render_page, files, merge_directory, progress);
    progress(n - 1, "Merging pages...");
    std::vector<std::filesystem::path> documents;
    for (std::size_t index = 0; index < count; ++index) {
      if (file_exists(merge_directory.page_path(index)))
        documents.emplace_back(merge_directory.page_path(index));
    }
    const bool summary_planned = job.settings().include_summary_page && count > 1;
    if (summary_planned && build_summary(job, files, merge_directory.summary_path()))
      documents.emplace_back(merge_directory.summary_path());
    if (!output_path) throw MissingOutputPath();
    if (documents.empty()) {
      progress(0, "Rendering pages sequentially (fallback)...");
      build_and_publish(
          output, [&](const std::string& path) { job.build_document(path, job.content(files)); });
    } else {
      build_and_publish(output, [&](const std::string& path) {
        // A combined PDF without a single page is refused by viewers and printers: when none of
        // the designs could be read, each gets the page that says why, as in separate mode.
        if (pdf::merge_pdf_files(documents, path, merge_directory.path()) == 0)
          job.build_document(path, job.unreadable_content(files));
      });
    }
    clean_up_merge(produced, summary_planned, merge_directory);
  } catch (...) {
    // A failed run takes its temporary files with it.
    merge_directory.remove_with_files();
    throw;
  }
  progress(n, "Combined PDF generated.");
}

}  // namespace generation
