// The content of one spec-sheet document: a section per readable design, in input order, with
// the previews of all designs rendered ahead on a pool of workers, and the run sheet summary at
// the end of a combined document of several designs. A design that cannot be read still gets a
// page saying so where it stands alone (separate mode); in a combined document it is named under
// the summary instead.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "analysis/design_details.h"
#include "generation/spec_sheet_job.h"
#include "pages/design_section.h"
#include "pages/run_sheet_summary.h"
#include "platform/threads/worker_pool.h"
#include "preview/design_preview.h"

namespace generation {
namespace {

using analysis::DesignEntry;

// From this many designs on, previews were meant to run in worker processes, which only pays
// where an interpreter lock keeps threads from running at once. Native threads already run in
// parallel and share the pattern cache without copies, while processes would add start-up and
// copying cost and fork hazards; so both sides of the threshold use the same thread pool, and
// the threshold is kept only to say where nothing changes.
[[maybe_unused]] constexpr std::size_t kProcessPoolThreshold = 50;

struct PreviewResult {
  std::string path;
  std::optional<analysis::JpegBytes> preview;
  std::optional<std::string> message;
};

PreviewResult compute_preview(SpecSheetJob& job, const DesignEntry& entry) {
  const auto& [path, details] = entry;
  preview::DesignPreview shown =
      preview::design_preview(job.patterns(), path, details, job.layout().preview_width());
  return {path, std::move(shown.image), std::move(shown.message)};
}

// Stores each result on the first record of its path, in the order of the collected list. A
// failure of the pool or of a task ends the storing there, silently: the records without a
// preview get theirs rendered when their sections are composed.
void precompute_previews(SpecSheetJob& job, std::vector<DesignEntry>& collected) {
  if (collected.empty()) return;
  std::vector<std::optional<platform::WorkerPool<PreviewResult>::Completion>> outcomes(
      collected.size());
  try {
    platform::WorkerPool<PreviewResult> pool(std::min(platform::worker_count(), collected.size()));
    for (const DesignEntry& entry : collected) {
      pool.submit([&job, &entry] { return compute_preview(job, entry); });
    }
    while (auto completion = pool.next_completed())
      outcomes[completion->index] = std::move(completion);
  } catch (const std::exception&) {
  }
  for (auto& outcome : outcomes) {
    if (!outcome || !outcome->result) return;
    PreviewResult& result = *outcome->result;
    for (auto& [path, details] : collected) {
      if (path != result.path) continue;
      details.preview_image_bytes = std::move(result.preview);
      if (result.message && !result.message->empty()) details.image_alt_message = result.message;
      break;
    }
  }
}

void append(pdf::FlowableList& content, pdf::FlowableList elements) {
  for (auto& element : elements) content.push_back(std::move(element));
}

}  // namespace

pdf::FlowableList SpecSheetJob::content(const std::vector<std::string>& files) {
  std::vector<DesignEntry> collected;
  // Per input design: its place in `collected`, or why it cannot be read.
  std::vector<std::variant<std::size_t, std::string>> readings;
  std::vector<std::string> left_out;
  for (const std::string& path : files) {
    std::string failure;
    std::optional<analysis::DesignDetails> details =
        analysis::read_design_details(patterns_, path, settings(), &failure);
    if (!details) {
      readings.emplace_back(std::move(failure));
      left_out.push_back(path);
      continue;
    }
    if (auto note = analysis::note_for_design(notes_, path); note && !note->empty())
      details->note = std::move(note);
    readings.emplace_back(collected.size());
    collected.emplace_back(path, std::move(*details));
  }
  precompute_previews(*this, collected);
  pdf::FlowableList content;
  for (std::size_t index = 0; index < files.size(); ++index) {
    if (const auto* design = std::get_if<std::size_t>(&readings[index])) {
      append(content, pages::design_section(layout_, patterns_, collected[*design].first,
                                            collected[*design].second));
    } else if (separate_mode_) {
      append(content, pages::unreadable_section(layout_, files[index],
                                                std::get<std::string>(readings[index])));
    }
  }
  if (settings().include_summary_page && !separate_mode_ && collected.size() > 1) {
    append(content, pages::summary_section(layout_, collected, left_out));
  }
  return content;
}

pdf::FlowableList SpecSheetJob::unreadable_content(const std::vector<std::string>& files) {
  pdf::FlowableList content;
  for (const std::string& path : files) {
    std::string failure;
    if (!analysis::read_design_details(patterns_, path, settings(), &failure))
      append(content, pages::unreadable_section(layout_, path, failure));
  }
  return content;
}

pdf::FlowableList SpecSheetJob::summary_only_content(const std::vector<std::string>& files) {
  std::vector<DesignEntry> entries;
  std::vector<std::string> left_out;
  for (const std::string& path : files) {
    if (auto details = analysis::read_design_details(patterns_, path, settings())) {
      entries.emplace_back(path, std::move(*details));
    } else {
      left_out.push_back(path);
    }
  }
  if (entries.empty()) return {};
  return pages::summary_section(layout_, entries, left_out);
}

}  // namespace generation
