#pragma once
// The inline mark-up of paragraph texts: <b>…</b> bold, <i>…</i> italic (nested, both give
// bold italic), <br/> a line break, and the entities &amp; &lt; &gt; for the characters that
// would otherwise start mark-up. Texts from outside must be escaped before they are put in.

#include <string>
#include <string_view>
#include <vector>

namespace pdf {

struct MarkupRun {
  bool line_break = false;  // a <br/>; the other fields are then unused
  std::string text;         // UTF-8, entities replaced
  bool bold = false;
  bool italic = false;
};

// Throws PdfError for an unknown tag or entity, a closing tag without its opening one, or an
// opening tag left unclosed.
std::vector<MarkupRun> parse_markup(std::string_view markup);

// Escapes &, < and > so that a text shows as it is.
std::string escape_markup(std::string_view text);

}  // namespace pdf
