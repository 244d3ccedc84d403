// The set of enabled commands. Only commands 0 to 255 can be disabled.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>

// A new set has all 256 bits set, so everything is enabled until Disable is called.
class TCommandSet {
 public:
  TCommandSet() { bits_.set(); }
  // The range test comes first because test throws std::out_of_range for a position past 255.
  bool Has(std::uint16_t cmd) const { return cmd > 255 || bits_.test(cmd); }
  void Enable(std::uint16_t cmd) {
    if (cmd <= 255) bits_.set(cmd);
  }
  void Disable(std::uint16_t cmd) {
    if (cmd <= 255) bits_.reset(cmd);
  }
  void Disable(std::initializer_list<std::uint16_t> cmds) {
    for (auto c : cmds) Disable(c);
  }
  friend bool operator==(const TCommandSet&, const TCommandSet&) = default;

 private:
  std::bitset<256> bits_;
};
