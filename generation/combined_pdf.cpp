#include "generation/combined_pdf.h"

#include <filesystem>

#include "generation/file_placement.h"
#include "generation/merge_directory.h"
#include "generation/pdf_file_names.h"
#include "generation/progress_reporter.h"
#include "platform/diagnostics.h"
#include "platform/failure_chain.h"
#include "platform/pdf/pdf_merger.h"
#include "platform/threads/worker_pool.h"

namespace {

constexpr const char* kPartialSuffix = ".partial";

std::string failure_text(const std::exception_ptr& failure) {
  return describe_failure(failure).message;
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

// A combined PDF without a single page is refused by viewers and printers; when none of the
// designs could be read, each gets the page that says why, as in separate mode.
void append_unreadable_pages(PDFGenerator& generator, const std::vector<std::string>& files,
                             pdf::PdfMerger& merger) {
  pdf::FlowableList content = generator._build_unreadable_content(files);
  if (content.empty()) return;
  merger.append_bytes(generator._build_document_bytes(std::move(content)), "unreadable designs");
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

}  // namespace

PageRenderer design_page_renderer(PDFGenerator& generator) {
  return [&generator](const std::string& design_path, const std::string& page_path) {
    generator._build_document(page_path, generator._build_pdf_content({design_path}));
  };
}

void generate_combined_pdf(PDFGenerator& generator, const std::vector<std::string>& files,
                           const std::optional<std::string>& output_path,
                           const ProgressCallback& progress_callback,
                           const PageRenderer& render_page) {
  const std::size_t count = files.size();
  const long long n = static_cast<long long>(count);
  const ProgressReporter progress(progress_callback, n);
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
        render_pages(render_page, files, merge_directory, progress);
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
    if (appended > 0 && merger.page_count() == 0) append_unreadable_pages(generator, files, merger);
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
