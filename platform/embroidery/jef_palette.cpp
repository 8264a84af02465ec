#include "platform/embroidery/palettes.h"

namespace embroidery {

const std::vector<PatternThread>& jef_thread_catalog() {
  static const std::vector<PatternThread> palette;
  return palette;
}

}  // namespace embroidery
