/*
 * Turns a read-damage record into the clause and the warning text shown to users. The wording is
 * chosen by the damage kind, and the count goes in with thousands separators and a plural "s"
 * unless it is 1.
 */
#include "conversion/damaged_design.h"

#include "platform/text/digit_groups.h"

namespace conversion {
namespace {

using Kind = embroidery::ReadDamage::Kind;

// "1 record", "1,204 records".
std::string counted(std::uint64_t count, const std::string& noun) {
  // Only a count of exactly 1 drops the "s", so 0 reads "0 records".
  return text::with_thousands_separators(static_cast<std::int64_t>(count)) + " " + noun +
         (count == 1 ? "" : "s");
}

}  // namespace

std::string damage_description(const embroidery::ReadDamage& damage) {
  switch (damage.kind) {
    case Kind::kRecordsMissing:
      return "the stitch data ends " + counted(damage.missing, "record") + " before its end record";
    case Kind::kBytesMissing:
      return "the stitch data ends " + counted(damage.missing, "byte") +
             " short of the length its header gives";
    case Kind::kUnknownRecord:
      return "reading stopped at an unknown record " + counted(damage.missing, "byte") +
             " before the end of the stitch data";
    case Kind::kNoEndRecord:
      break;
  }
  // kNoEndRecord, and any kind value outside the listed cases, ends up at this clause, which
  // carries no count.
  return "the stitch data ends before its end record";
}

std::string damaged_design_message(const embroidery::ReadDamage& damage) {
  return "File written from a damaged design: " + damage_description(damage);
}

}  // namespace conversion
