#include "platform/embroidery/codecs/dst_reader.h"

#include <charconv>
#include <string>
#include <vector>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/dst_header.h"
#include "platform/embroidery/codecs/dst_record.h"
#include "platform/embroidery/codecs/relative_pen.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace {

// Real headers carry all twelve standard fields; two are enough to tell a DST header from the
// start of another format, which the probing of unknown files relies on.
constexpr int kMinimumKnownLabels = 2;

// Decodes the records after the header into the pattern, turning the trim marks the options
// name into TRIM records. Stops at the end record, at the end of the data, or before a
// truncated last record.
class DstBodyReader {
 public:
  DstBodyReader(ByteCursor body, const DstReadOptions& options, Pattern& pattern)
      : cursor_(body), options_(options), pattern_(pattern) {
    if (options_.trim_after_jump_run > 0)
      held_.reserve(static_cast<std::size_t>(options_.trim_after_jump_run));
  }

  // Returns the number of whole records before the end record, or before the end of the data
  // when the end record never came.
  std::size_t read() {
    while (cursor_.has(kDstRecordSize)) {
      const DstRecord record = next_record();
      if (record.kind == DstRecordKind::End) {
        release_held_jumps();
        return cursor_.position() / kDstRecordSize - 1;
      }
      switch (record.kind) {
        case DstRecordKind::Stitch:
          release_held_jumps();
          move(record, STITCH);
          sewn_ = true;
          follows_stitch_ = true;
          break;
        case DstRecordKind::Jump:
          jump(record);
          break;
        case DstRecordKind::ColorChange:
          // The same code means "stop"; the file cannot tell which was meant.
          release_held_jumps();
          pen_.mark(COLOR_CHANGE);
          sewn_ = false;
          follows_stitch_ = false;
          if (record.dx != 0 || record.dy != 0) move(record, JUMP);
          break;
        case DstRecordKind::SequinMode:
          // Without sequin support the toggle is dropped and ejects read as jumps.
          follows_stitch_ = false;
          if (record.dx != 0 || record.dy != 0) jump(record);
          break;
        case DstRecordKind::End:
          break;
      }
    }
    release_held_jumps();
    pattern_.damage = ReadDamage{ReadDamage::Kind::kNoEndRecord};
    return cursor_.position() / kDstRecordSize;
  }

 private:
  DstRecord next_record() {
    const std::uint8_t byte0 = cursor_.u8();
    const std::uint8_t byte1 = cursor_.u8();
    const std::uint8_t byte2 = cursor_.u8();
    return decode_dst_record(byte0, byte1, byte2);
  }

  void move(const DstRecord& record, int command) { pen_.move(record.dx, record.dy, command); }

  // The cancelling pair marks a trim only as the first two jumps after a stitch: further into a
  // jump run the same two moves are just moves.
  void jump(const DstRecord& record) {
    const bool follows_stitch = follows_stitch_;
    follows_stitch_ = false;
    if (options_.trim_at_cancelling_jumps && follows_stitch && next_cancels(record)) {
      cursor_.skip(kDstRecordSize);
      release_held_jumps();
      trim();
      return;
    }
    if (sewn_ && options_.trim_after_jump_run > 0) {
      held_.push_back(record);
      if (held_.size() >= static_cast<std::size_t>(options_.trim_after_jump_run)) {
        trim();
        release_held_jumps();
      }
      return;
    }
    move(record, JUMP);
  }

  bool next_cancels(const DstRecord& record) const {
    if (record.dx == 0 && record.dy == 0) return false;
    if (!cursor_.has(kDstRecordSize)) return false;
    const DstRecord next = decode_dst_record(cursor_.peek(0), cursor_.peek(1), cursor_.peek(2));
    return next.kind == DstRecordKind::Jump && next.dx == -record.dx && next.dy == -record.dy;
  }

  void trim() {
    pen_.mark(TRIM);
    sewn_ = false;
  }

  void release_held_jumps() {
    if (held_.empty()) return;
    for (const DstRecord& record : held_) move(record, JUMP);
    held_.clear();
  }

  ByteCursor cursor_;
  const DstReadOptions& options_;
  Pattern& pattern_;
  RelativePen pen_{pattern_, YAxis::up};  // the file's y grows north
  bool sewn_ = false;  // a stitch since the start, the last trim or the last colour change
  bool follows_stitch_ = false;  // the last record read was a stitch
  std::vector<DstRecord> held_;  // jumps after sewing, until the run is long enough to be a trim
};

// A file without its end record: the ST field counts the records with the end record, so where
// it promises more than the data holds it tells how many are missing. It is often a few records
// short in whole files, so it says nothing where it promises no more.
ReadDamage missing_records(const DstHeader& header, std::size_t records_read) {
  const auto field = header.fields.find("ST");
  std::size_t promised = 0;
  if (field != header.fields.end()) {
    const std::string& text = field->second;
    std::from_chars(text.data(), text.data() + text.size(), promised);
  }
  if (promised > records_read + 1)
    return {ReadDamage::Kind::kRecordsMissing, promised - 1 - records_read};
  return {ReadDamage::Kind::kNoEndRecord};
}

}  // namespace

Pattern read_dst(std::span<const std::uint8_t> data, const DstReadOptions& options) {
  ByteCursor cursor(data);
  if (!cursor.has(kDstHeaderSize))
    throw DesignReadError("DST file is shorter than its 512-byte header");
  const DstHeader header = parse_dst_header(cursor.slice(0, kDstHeaderSize));
  if (header.known_labels < kMinimumKnownLabels)
    throw DesignReadError("not a DST file: no DST header fields");
  cursor.seek(kDstHeaderSize);
  if (!cursor.has(kDstRecordSize))
    throw DesignReadError("DST file ends after its header, before any stitch");

  Pattern pattern;
  reserve_large(pattern.stitches, cursor.remaining() / kDstRecordSize + 1);
  const std::size_t records =
      read_dst_records(cursor.slice(kDstHeaderSize, cursor.remaining()), options, pattern);
  if (pattern.damage) pattern.damage = missing_records(header, records);
  pattern.end();
  pattern.threadlist = header.threads;
  if (!header.name.empty()) pattern.metadata["name"] = header.name;
  return pattern;
}

std::size_t read_dst_records(ByteCursor records, const DstReadOptions& options, Pattern& pattern) {
  return DstBodyReader(records, options, pattern).read();
}

Pattern read_dst(std::span<const std::uint8_t> data) {
  return read_dst(data, DstReadOptions{});
}

}  // namespace embroidery
