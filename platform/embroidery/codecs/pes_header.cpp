#include "platform/embroidery/codecs/pes_header.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/pes_text.h"

namespace embroidery {
namespace {

constexpr std::size_t kVersionOffset = 4;
constexpr std::size_t kVersionDigits = 4;
constexpr std::size_t kBodyOffset = 12;

// Versions by the number their four digits make.
constexpr int kVersion4 = 40;
constexpr int kVersion5 = 50;
constexpr int kVersion6 = 60;
constexpr int kVersion8 = 80;
constexpr int kVersion9 = 90;
constexpr int kVersion10 = 100;
constexpr int kVersion11 = 110;
constexpr int kLatestVersion = 111;

// The smallest thread record: five empty strings, RGB, one byte and the u32 type.
constexpr std::size_t kSmallestThreadRecord = 12;
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassReferenceBit = 0x8000;
constexpr std::size_t kLongestClassName = 64;
constexpr std::uint8_t kUnicodeMark[] = {0xFF, 0xFE, 0xFF};
// Bounds, bounds, transform, then seven words and eight zero bytes up to the segment list.
constexpr std::size_t kStitchObjectFields = 8 + 8 + 24 + 2 + 2 + 2 + 2 + 2 + 8 + 2;
constexpr std::size_t kPointBytes = 4;
constexpr std::size_t kLogEntryBytes = 4;
// Every thread record seen has the byte 0 after its colour and type 0x0A; one source maps types
// 0x0A..0x0F to the letters A..F. Anything else is not a thread record.
constexpr std::uint8_t kThreadColorPad = 0x00;
constexpr std::uint32_t kFirstThreadType = 0x0A;
constexpr std::uint32_t kLastThreadType = 0x0F;

std::optional<int> parse_version(ByteCursor& file) {
  file.seek(kVersionOffset);
  const std::string digits = file.text(kVersionDigits);
  if (!file.ok()) return std::nullopt;
  int version = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return std::nullopt;
    version = version * 10 + (digit - '0');
  }
  return version;
}

// Reading stops at the first failure: a read past the end or a layout this reader does not know.
class HeaderParser {
 public:
  HeaderParser(std::span<const std::uint8_t> data, PesHeader& header)
      : file_(data), header_(header) {}

  void parse() {
    const std::optional<int> version = parse_version(file_);
    if (!version) return;
    header_.version = *version;
    // Versions before 4 hold neither texts nor threads; their colours are PEC indices.
    if (header_.version < kVersion4 || header_.version > kLatestVersion) return;
    file_.seek(kBodyOffset);
    file_.skip(4);  // a word and two ASCII digits
    if (!read_texts() || header_.version < kVersion5) return;
    if (!skip_to_counts() || !read_threads()) return;
    header_.threads_read = true;
    header_.objects_read = read_objects();
  }

 private:
  bool unicode() const { return header_.version >= kVersion11; }

  std::optional<std::string> short_string() {
    const std::uint8_t length = file_.u8();
    const auto raw = file_.bytes(length);
    if (!file_.ok()) return std::nullopt;
    return latin1_to_utf8(raw);
  }

  std::optional<std::string> unicode_string() {
    const auto mark = file_.bytes(std::size(kUnicodeMark));
    if (!file_.ok() || !std::equal(mark.begin(), mark.end(), std::begin(kUnicodeMark))) {
      return std::nullopt;
    }
    const std::uint8_t characters = file_.u8();
    const auto raw = file_.bytes(std::size_t{characters} * 2);
    if (!file_.ok()) return std::nullopt;
    return utf16le_to_utf8(raw);
  }

  // A text of a thread record. Control characters mean the record is not where it was expected
  // (a count that claims more records than there are runs into the object section's bytes).
  std::optional<std::string> thread_string() {
    std::optional<std::string> text = unicode() ? unicode_string() : short_string();
    if (text && std::any_of(text->begin(), text->end(), [](char c) {
          const auto byte = static_cast<unsigned char>(c);
          return byte < 0x20 || byte == 0x7F;
        })) {
      return std::nullopt;
    }
    return text;
  }

  bool read_texts() {
    for (const char* name : kPesTextNames) {
      const std::optional<std::string> text = short_string();
      if (!text) return false;
      if (!text->empty()) header_.texts[name] = *text;
    }
    return true;
  }

  bool skip_string() { return short_string().has_value(); }

  // Page and hoop settings, the hoop and image names and the image transform: nothing a
  // converter needs, and laid out differently in every version.
  bool skip_to_counts() {
    const int version = header_.version;
    if (version >= kVersion11) {
      file_.skip(96);
    } else if (version >= kVersion9) {
      file_.skip(14);
      if (!skip_string()) return false;
      file_.skip(version >= kVersion10 ? 38 : 30);
      if (!skip_string()) return false;
      file_.skip(34);
    } else {
      file_.skip(version >= kVersion8 ? 38 : version >= kVersion6 ? 36 : 24);
      if (!skip_string()) return false;
      file_.skip(version >= kVersion8 ? 26 : 24);
    }
    return file_.ok();
  }

  bool read_threads() {
    const std::uint16_t fills = file_.u16le();
    const std::uint16_t motifs = file_.u16le();
    const std::uint16_t feathers = file_.u16le();
    const std::uint16_t count = file_.u16le();
    // Pattern sections have no known layout, so nothing after them can be found.
    if (!file_.ok() || fills != 0 || motifs != 0 || feathers != 0) return false;
    if (count > file_.remaining() / kSmallestThreadRecord) return false;
    header_.threads.reserve(count);
    for (std::uint16_t index = 0; index < count; ++index) {
      if (read_thread()) continue;
      // One record that is not as expected puts every other in doubt: the colours then come
      // from the PEC block alone.
      header_.threads.clear();
      return false;
    }
    return true;
  }

  bool read_thread() {
    PatternThread thread;
    const std::optional<std::string> catalog = thread_string();
    const std::uint8_t red = file_.u8();
    const std::uint8_t green = file_.u8();
    const std::uint8_t blue = file_.u8();
    const std::uint8_t pad = file_.u8();
    const std::uint32_t type = file_.u32le();
    if (!catalog || !file_.ok() || pad != kThreadColorPad || type < kFirstThreadType ||
        type > kLastThreadType) {
      return false;
    }
    const std::optional<std::string> description = thread_string();
    if (!description) return false;
    const std::optional<std::string> brand = thread_string();
    if (!brand) return false;
    const std::optional<std::string> chart = thread_string();
    if (!chart) return false;
    thread.color = std::uint32_t{red} << 16 | std::uint32_t{green} << 8 | blue;
    thread.catalog_number = *catalog;
    thread.description = *description;
    thread.brand = *brand;
    thread.chart = *chart;
    header_.threads.push_back(std::move(thread));
    return true;
  }

  // An object is introduced by its class: a new class by 0xFFFF, a schema word and the class
  // name; a known class by 0x8000 plus its number. Classes and objects share one numbering.
  std::optional<std::string> read_class() {
    const std::uint16_t tag = file_.u16le();
    if (!file_.ok()) return std::nullopt;
    if (tag == kNewClassTag) {
      file_.skip(2);  // schema
      const std::uint16_t length = file_.u16le();
      if (!file_.ok() || length > kLongestClassName) return std::nullopt;
      const std::string name = file_.text(length);
      if (!file_.ok()) return std::nullopt;
      numbering_.push_back(name);
      numbering_.emplace_back();  // the object itself
      return name;
    }
    const std::size_t number = tag & ~kClassReferenceBit;
    if ((tag & kClassReferenceBit) == 0 || number >= numbering_.size() ||
        numbering_[number].empty()) {
      return std::nullopt;
    }
    numbering_.emplace_back();
    return numbering_[number];
  }

  bool is_reference_to(std::uint16_t tag, std::string_view name) const {
    const std::size_t number = tag & ~kClassReferenceBit;
    return (tag & kClassReferenceBit) != 0 && number < numbering_.size() &&
           numbering_[number] == name;
  }

  bool read_objects() {
    const std::uint16_t count = file_.u16le();
    if (!file_.ok()) return false;
    for (std::uint16_t object = 0; object < count; ++object) {
      // Other classes (circles, text, ...) have no known layout.
      if (read_class() != "CEmbOne") return false;
      file_.skip(kStitchObjectFields);
      if (read_class() != "CSewSeg" || !read_segments() || !read_color_log()) return false;
    }
    return true;
  }

  // Each segment after the first starts with a reference to the segment class.
  bool read_segments() {
    while (true) {
      file_.skip(4);  // type and colour
      std::size_t points = 0;
      if (unicode()) {
        file_.skip(2);
        points = file_.u32le();
      } else {
        points = file_.u16le();
      }
      if (!file_.ok() || points > file_.remaining() / kPointBytes) return false;
      file_.skip(points * kPointBytes);
      const std::uint16_t next = static_cast<std::uint16_t>(file_.peek() | file_.peek(1) << 8);
      if (!is_reference_to(next, "CSewSeg")) return file_.ok();
      read_class();
    }
  }

  bool read_color_log() {
    const std::uint16_t entries = file_.u16le();
    if (!file_.ok() || entries > file_.remaining() / kLogEntryBytes) return false;
    for (std::uint16_t entry = 0; entry < entries; ++entry) {
      file_.skip(2);  // the segment where the colour takes effect
      header_.color_log.push_back(file_.u16le());
    }
    return file_.ok();
  }

  ByteCursor file_;
  PesHeader& header_;
  std::vector<std::string> numbering_{std::string()};  // number 0 is never used
};

}  // namespace

PesHeader read_pes_header(std::span<const std::uint8_t> data) {
  PesHeader header;
  HeaderParser(data, header).parse();
  return header;
}

}  // namespace embroidery
