#pragma once
// A set of stitch commands, tested once per stitch: a bit per command code.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace analysis {

class CommandSet {
 public:
  CommandSet(std::initializer_list<int> commands) {
    for (const int command : commands) bits_ |= bit(command);
  }

  bool contains(int command) const { return (bits_ & bit(command)) != 0; }

  // The commands of the set, smallest code first.
  std::vector<int> commands() const {
    std::vector<int> members;
    for (int command = 0; command < 64; ++command) {
      if (contains(command)) members.push_back(command);
    }
    return members;
  }

 private:
  static std::uint64_t bit(int command) {
    return command >= 0 && command < 64 ? std::uint64_t{1} << command : 0;
  }

  std::uint64_t bits_ = 0;
};

}  // namespace analysis
