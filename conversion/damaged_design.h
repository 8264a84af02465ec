#pragma once
// What users are told about a design whose file says that part of it is missing. The design is
// still converted and shown; the outcome and the spec sheet say what was lost.

#include <string>

#include "platform/embroidery/pattern.h"

namespace conversion {

// The loss as a clause: "the stitch data ends 1,204 records before its end record".
std::string damage_description(const embroidery::ReadDamage& damage);

// The message of a conversion that wrote a damaged design, reported with the status "warning":
// "File written from a damaged design: " and the description.
std::string damaged_design_message(const embroidery::ReadDamage& damage);

}  // namespace conversion
