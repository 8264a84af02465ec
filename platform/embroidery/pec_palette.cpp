#include "platform/embroidery/palettes.h"

namespace embroidery {

const std::vector<PatternThread>& pec_thread_palette() {
  static const std::vector<PatternThread> palette;
  return palette;
}

}  // namespace embroidery
