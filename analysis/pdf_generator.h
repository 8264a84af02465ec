#pragma once
// The spec-sheet generator. Its settings are fixed at construction for the whole run; every
// design it reads goes through its pattern cache. The operations whose names begin with an
// underscore are the steps of the spec-sheet job that its other parts (and the tests) call;
// each is defined in the folder of the subsystem it belongs to.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/command_set.h"
#include "analysis/design_details.h"
#include "analysis/hoop.h"
#include "analysis/notes_map.h"
#include "analysis/pattern_cache.h"
#include "analysis/pattern_metrics.h"
#include "formats/progress.h"
#include "platform/pdf/canvas.h"
#include "platform/pdf/document_template.h"
#include "platform/pdf/flowable.h"
#include "platform/pdf/image_reader.h"
#include "platform/pdf/paragraph_style.h"

// The largest bobbin ratio a sheet shows: its label "Bobbin Thread (x100.00):" still fits beside
// the other labels, and the bobbin length of even a very large design stays a number a reader
// takes in at a glance. Beyond it, a ratio is no longer an estimate of anything.
inline constexpr double kLargestBobbinRatio = 100;

// A design path with its details, in the order of the document.
using DesignEntry = std::pair<std::string, analysis::DesignDetails>;

class PDFGenerator {
 public:
  PDFGenerator(std::string layout = "landscape", bool include_color_charts = true,
               std::string filename_pattern = "{original_name}_spec.pdf",
               bool overwrite_files = false,
               std::optional<std::string> copyright_message = std::nullopt,
               std::optional<std::string> logo_path = std::nullopt,
               long long machine_speed_spm = 700, double bobbin_ratio = 1.0,
               bool include_summary_page = true);

  // Builds one PDF per design (separate_files) or one combined PDF at output_path; answers
  // whether the job succeeded.
  bool generate_pdf(const std::vector<std::string>& files,
                    const std::optional<std::string>& output_path, bool separate_files,
                    const ProgressCallback& progress_callback, const NotesMap& notes_map);

  // --- settings -----------------------------------------------------------------------------
  const std::string layout;  // exactly "landscape" selects landscape; anything else portrait
  const bool include_color_charts;
  const std::string filename_pattern;
  const bool overwrite_files;
  const std::string copyright_message;  // empty: no copyright line
  const std::string logo_path;          // empty: no logo
  const long long machine_speed_spm;    // never below 1
  const double bobbin_thread_ratio;     // from 0 to kLargestBobbinRatio, never negative zero
  const bool include_summary_page;

  // --- value formatting and hoops -------------------------------------------------------------
  static std::string _format_length_m(double length_mm);
  static std::string _format_duration_minutes(double minutes);
  static std::string _format_position(const std::optional<analysis::PointMm>& point);
  static const std::array<analysis::Hoop, 10> HOOP_LIBRARY;
  // The hoop text, or none when no hoop holds the design with its margin.
  static std::optional<std::string> _recommend_hoop(double width, double height,
                                                    double margin = 5.0);

  // --- designs ----------------------------------------------------------------------------------
  std::optional<std::string> _resolve_note_for_file(const std::string& file_path) const;
  analysis::PatternMetrics _calculate_pattern_metrics(const embroidery::Pattern& pattern) const;
  // Null when the reader found no design; reader failures pass to the caller.
  analysis::SharedPattern _get_pattern(const std::string& file_path);
  // None when the design cannot be analysed: the reason goes to standard error, and into
  // `failure` when one is given.
  std::optional<analysis::DesignDetails> _get_embroidery_details(const std::string& file_path,
                                                                 std::string* failure = nullptr);

  // --- preview ----------------------------------------------------------------------------------
  // The JPEG preview at `width` points, or none (no design, no extent, or a failure, which is
  // written to standard error with a trace).
  std::optional<analysis::JpegBytes> _create_preview_image(const std::string& file_path,
                                                           double width, bool schematic = false);
  // The preview's width in points for the current layout and page geometry.
  double _preview_target_width() const;

  // --- pages ------------------------------------------------------------------------------------
  void _setup_custom_styles();
  // Fixes the page size, margins and usable width for the layout setting.
  void _set_page_geometry();
  void _prepare_logo();
  void _draw_header(pdf::Canvas& canvas, const pdf::DocumentTemplate& document) const;
  bool _is_landscape() const { return layout == "landscape"; }
  pdf::FlowableList _build_design_section(const std::string& file_path,
                                          const analysis::DesignDetails& details);
  // The page of a design that cannot be read, saying why: the heading and one sentence.
  pdf::FlowableList _build_unreadable_section(const std::string& file_path,
                                              const std::string& failure) const;
  // `left_out` names the designs of the run that could not be read, under the table.
  pdf::FlowableList _build_summary_section(const std::vector<DesignEntry>& entries,
                                           const std::vector<std::string>& left_out = {}) const;
  pdf::FlowableList _build_summary_only_content(const std::vector<std::string>& files);

  // --- documents ------------------------------------------------------------------------------
  // A section per readable design, in input order. A design that cannot be read gets its own
  // page in separate mode and is named under the summary in combined mode.
  pdf::FlowableList _build_pdf_content(const std::vector<std::string>& files);
  // The pages of the designs among `files` that cannot be read, for a combined document that
  // would otherwise have no page at all.
  pdf::FlowableList _build_unreadable_content(const std::vector<std::string>& files);
  // Builds one document from the content at `path`, with the page header on every page.
  void _build_document(const std::string& path, pdf::FlowableList content) const;

  // --- run state ----------------------------------------------------------------------------
  pdf::StyleSheet styles;
  pdf::PageSize _page_size;
  pdf::Margins _margins;
  double _usable_width = 0;
  std::optional<pdf::ImageReader> _logo_reader;
  NotesMap notes_map;
  bool _separate_mode = false;
  // The commands after which the next thread is sewn.
  const analysis::CommandSet _change_commands{embroidery::COLOR_CHANGE, embroidery::NEEDLE_SET,
                                              embroidery::STOP};

 private:
  analysis::PatternCache _pattern_cache;
};
