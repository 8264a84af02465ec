// The one libFuzzer executable: "-target=NAME" picks what it fuzzes, a design format's reader by
// its lower-case name (every format the format table reads), "hus_decompressor" or "image".
// "-list_targets" prints every name, one a line, and exits. The flag is taken out of the
// arguments before libFuzzer reads them, so runs that restart the process (-fork, -jobs) are not
// supported.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/fuzz_targets.h"
#include "platform/embroidery/format_table.h"
#include "platform/text/letter_case.h"

namespace {

using Target = std::function<void(std::span<const std::uint8_t>)>;

struct NamedTarget {
  std::string name;
  Target run;
};

std::vector<NamedTarget> all_targets() {
  std::vector<NamedTarget> targets;
  for (const embroidery::FormatCodec& codec : embroidery::format_codecs()) {
    if (codec.read == nullptr) continue;
    const std::string format(codec.name);
    targets.push_back({text::to_lower_ascii(format), [format](std::span<const std::uint8_t> input) {
                         fuzzing::fuzz_design_reader(format, input);
                       }});
  }
  targets.push_back({"hus_decompressor", fuzzing::fuzz_hus_decompressor});
  targets.push_back({"image", fuzzing::fuzz_image_reader});
  return targets;
}

Target chosen_target;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(2);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  constexpr std::string_view kTargetFlag = "-target=";
  std::string name;
  int kept = 1;
  for (int index = 1; index < *argc; ++index) {
    const std::string_view argument = (*argv)[index];
    if (argument == "-list_targets") {
      for (const NamedTarget& target : all_targets()) std::printf("%s\n", target.name.c_str());
      std::exit(0);
    }
    if (argument.starts_with(kTargetFlag)) {
      name = argument.substr(kTargetFlag.size());
    } else {
      (*argv)[kept++] = (*argv)[index];
    }
  }
  *argc = kept;
  (*argv)[kept] = nullptr;
  if (name.empty()) fail("no fuzz target: pass -target=NAME (-list_targets lists them)");
  for (NamedTarget& target : all_targets()) {
    if (target.name == name) chosen_target = std::move(target.run);
  }
  if (!chosen_target) fail("unknown fuzz target: " + name + " (-list_targets lists them)");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  chosen_target(std::span(data, size));
  return 0;
}
