// The content of one spec-sheet document: a section per readable design, in input order, with
// the previews of all designs rendered ahead on a pool of workers, and the run sheet summary at
// the end of a combined document of several designs. A design that cannot be read still gets a
// page saying so where it stands alone (separate mode); in a combined document it is named under
// the summary instead.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "analysis/pdf_generator.h"
#include "platform/threads/worker_pool.h"
#include "preview/design_preview.h"

namespace {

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

PreviewResult compute_preview(PDFGenerator& generator, const DesignEntry& entry) {
  const auto& [path, details] = entry;
  preview::DesignPreview shown = preview::design_preview(generator, path, details);
  return {path, std::move(shown.image), std::move(shown.message)};
}

// Stores each result on the first record of its path, in the order of the collected list. A
// failure of the pool or of a task ends the storing there, silently: the records without a
// preview get theirs rendered when their sections are composed.
void precompute_previews(PDFGenerator& generator, std::vector<DesignEntry>& collected) {
  if (collected.empty()) return;
  std::vector<std::optional<platform::WorkerPool<PreviewResult>::Completion>> outcomes(
      collected.size());
  try {
    platform::WorkerPool<PreviewResult> pool(std::min(platform::worker_count(), collected.size()));
    for (const DesignEntry& entry : collected) {
      pool.submit([&generator, &entry] { return compute_preview(generator, entry); });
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

pdf::FlowableList PDFGenerator::_build_pdf_content(const std::vector<std::string>& files) {
  std::vector<DesignEntry> collected;
  // Per input design: its place in `collected`, or why it cannot be read.
  std::vector<std::variant<std::size_t, std::string>> readings;
  std::vector<std::string> left_out;
  for (const std::string& path : files) {
    std::string failure;
    std::optional<analysis::DesignDetails> details = _get_embroidery_details(path, &failure);
    if (!details) {
      readings.emplace_back(std::move(failure));
      left_out.push_back(path);
      continue;
    }
    if (auto note = _resolve_note_for_file(path); note && !note->empty())
      details->note = std::move(note);
    readings.emplace_back(collected.size());
    collected.emplace_back(path, std::move(*details));
  }
  precompute_previews(*this, collected);
  pdf::FlowableList content;
  for (std::size_t index = 0; index < files.size(); ++index) {
    if (const auto* design = std::get_if<std::size_t>(&readings[index])) {
      append(content, _build_design_section(collected[*design].first, collected[*design].second));
    } else if (_separate_mode) {
      append(content,
             _build_unreadable_section(files[index], std::get<std::string>(readings[index])));
    }
  }
  if (include_summary_page && !_separate_mode && collected.size() > 1) {
    append(content, _build_summary_section(collected, left_out));
  }
  return content;
}

pdf::FlowableList PDFGenerator::_build_unreadable_content(const std::vector<std::string>& files) {
  pdf::FlowableList content;
  for (const std::string& path : files) {
    std::string failure;
    if (!_get_embroidery_details(path, &failure))
      append(content, _build_unreadable_section(path, failure));
  }
  return content;
}
