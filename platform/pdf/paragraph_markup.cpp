/*
 * Parses paragraph mark-up into text runs flagged bold or italic plus line-break runs, and escapes
 * plain text for it. MarkupParser scans left to right, collecting plain characters in pending_ and
 * flushing them as a run before each tag and at the end. Bold and italic are depth counters, so
 * nested tags of one kind stay in effect until the last one closes. Every error throws through
 * fail, which quotes the whole mark-up.
 */
#include "platform/pdf/paragraph_markup.h"

#include <string>

#include "platform/pdf/pdf_error.h"

namespace pdf {
namespace {

constexpr std::size_t kLongestEntity = 8;

class MarkupParser {
 public:
  explicit MarkupParser(std::string_view markup) : markup_(markup) {}

  std::vector<MarkupRun> parse() {
    while (position_ < markup_.size()) {
      const char next = markup_[position_];
      if (next == '<') {
        read_tag();
      } else if (next == '&') {
        read_entity();
      } else {
        pending_.push_back(next);
        ++position_;
      }
    }
    finish_run();
    if (bold_depth_ != 0 || italic_depth_ != 0) fail("unclosed <b> or <i>");
    return std::move(runs_);
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw PdfError("paragraph mark-up: " + what + " in \"" + std::string(markup_) + "\"");
  }

  void finish_run() {
    if (pending_.empty()) return;
    // The style is sampled at flush time. read_tag flushes before it changes a depth, so each run
    // carries the style that was in force while its text was read.
    runs_.push_back({false, std::move(pending_), bold_depth_ > 0, italic_depth_ > 0});
    pending_.clear();
  }

  void read_tag() {
    const std::size_t end = markup_.find('>', position_);
    if (end == std::string_view::npos) fail("a '<' without '>'");
    // The tag text is compared exactly, so "<B>" or "< b>" is unsupported.
    const std::string_view tag = markup_.substr(position_ + 1, end - position_ - 1);
    position_ = end + 1;
    finish_run();
    if (tag == "b") {
      ++bold_depth_;
    } else if (tag == "/b") {
      close(bold_depth_, tag);
    } else if (tag == "i") {
      ++italic_depth_;
    } else if (tag == "/i") {
      close(italic_depth_, tag);
    } else if (tag == "br/" || tag == "br /" || tag == "br") {
      // The break is pushed after the flush, so it lands between the runs it separates.
      runs_.push_back({true});
    } else {
      fail("unsupported tag <" + std::string(tag) + ">");
    }
  }

  void close(int& depth, std::string_view tag) {
    // Closing tags are matched per kind only, so "<b><i></b></i>" is accepted.
    if (depth == 0) fail("<" + std::string(tag) + "> without its opening tag");
    --depth;
  }

  void read_entity() {
    const std::size_t end = markup_.find(';', position_);
    // The ';' must lie within kLongestEntity characters of the '&', so a stray '&' far from a
    // later ';' is reported as bare.
    if (end == std::string_view::npos || end - position_ > kLongestEntity) fail("a bare '&'");
    const std::string_view entity = markup_.substr(position_, end - position_ + 1);
    if (entity == "&amp;") {
      pending_.push_back('&');
    } else if (entity == "&lt;") {
      pending_.push_back('<');
    } else if (entity == "&gt;") {
      pending_.push_back('>');
    } else {
      fail("unknown entity " + std::string(entity));
    }
    position_ = end + 1;
  }

  std::string_view markup_;
  std::size_t position_ = 0;
  std::string pending_;
  int bold_depth_ = 0;
  int italic_depth_ = 0;
  std::vector<MarkupRun> runs_;
};

}  // namespace

std::vector<MarkupRun> parse_markup(std::string_view markup) {
  return MarkupParser(markup).parse();
}

// The inverse of read_entity's decoding: parsing the result gives back the text unchanged as plain
// characters.
std::string escape_markup(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char character : text) {
    switch (character) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped.push_back(character);
    }
  }
  return escaped;
}

}  // namespace pdf
