#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/pec_block.h"
#include "platform/embroidery/codecs/pes_header.h"
#include "platform/embroidery/format_table.h"

namespace embroidery {
namespace {

constexpr std::string_view kPesMagic = "#PES";
constexpr std::size_t kSmallestHeader = 12;

std::optional<int> decimal_value(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The thread list index of each colour block, or nothing where no thread fits. The rules follow
// the evidence of real files, strongest first.
std::vector<std::optional<std::size_t>> match_threads(const PesHeader& header,
                                                      const std::vector<std::uint8_t>& indices) {
  const std::size_t threads = header.threads.size();
  std::vector<std::optional<std::size_t>> matched(indices.size());
  // The colour logs of the stitch objects name one thread per colour block.
  bool log_fits = header.objects_read && header.color_log.size() == indices.size();
  for (std::size_t block = 0; log_fits && block < indices.size(); ++block) {
    log_fits = header.color_log[block] < threads;
  }
  if (log_fits) {
    for (std::size_t block = 0; block < indices.size(); ++block)
      matched[block] = header.color_log[block];
    return matched;
  }
  if (threads == indices.size()) {
    for (std::size_t block = 0; block < indices.size(); ++block) matched[block] = block;
    return matched;
  }
  if (threads < indices.size()) {
    // Fewer threads than blocks: each new palette index takes the next thread, repeats reuse it.
    std::vector<std::optional<std::size_t>> by_index(256);
    std::size_t next = 0;
    for (std::size_t block = 0; block < indices.size(); ++block) {
      auto& thread = by_index[indices[block]];
      if (!thread && next < threads) thread = next++;
      matched[block] = thread;
    }
    return matched;
  }
  // Unused threads in the list: the vendor's records name their palette index in the description.
  for (std::size_t block = 0; block < indices.size(); ++block) {
    for (std::size_t thread = 0; thread < threads; ++thread) {
      if (decimal_value(header.threads[thread].description) == indices[block]) {
        matched[block] = thread;
        break;
      }
    }
  }
  return matched;
}

std::vector<PatternThread> block_threads(const PesHeader& header,
                                         const std::vector<std::uint8_t>& indices) {
  std::vector<PatternThread> threads;
  threads.reserve(indices.size());
  if (!header.threads_read || header.threads.empty()) {
    for (const std::uint8_t index : indices) threads.push_back(pec_palette_thread(index));
    return threads;
  }
  const auto matched = match_threads(header, indices);
  for (std::size_t block = 0; block < indices.size(); ++block) {
    threads.push_back(matched[block] ? header.threads[*matched[block]]
                                     : pec_palette_thread(indices[block]));
  }
  return threads;
}

}  // namespace

Pattern read_pes(std::span<const std::uint8_t> data) {
  ByteCursor file(data);
  const std::string magic = file.text(kPecSignature.size());
  // Some files named .pes are PEC files.
  if (magic == kPecSignature) return read_pec(data);
  if (magic.substr(0, kPesMagic.size()) != kPesMagic) {
    throw DesignReadError("not a PES file: it does not start with '#PES'");
  }
  file.seek(kPesPecOffsetField);
  const std::size_t pec_offset = file.u32le();
  if (!file.ok()) throw DesignReadError("PES file ends inside its header");
  if (pec_offset < kSmallestHeader || pec_offset >= data.size()) {
    throw DesignReadError("PES file points to a PEC block outside the file");
  }

  Pattern pattern;
  const PecBlockContent block = read_pec_block(file.slice(pec_offset, data.size()), pattern);
  // Everything beyond the PEC block is optional: the header is read only as far as it is known.
  const PesHeader header = read_pes_header(data.first(pec_offset));
  apply_block_threads(pattern, block.changes, block_threads(header, block.color_indices));
  for (const auto& [key, text] : header.texts) pattern.metadata[key] = text;
  if (!pattern.metadata.contains("name") && !block.label.empty())
    pattern.metadata["name"] = block.label;
  return pattern;
}

}  // namespace embroidery
