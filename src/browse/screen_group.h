// A whole-screen mode of the browser (the full view, play): F1 shows the help, Esc or q leaves,
// and the mode's own keys come as one pure step.
#pragma once

#include <cstdint>
#include <string>

#include "framework/group.h"

namespace browse {

class TScreenGroup : public TGroup {
 public:
  explicit TScreenGroup(const TRect& bounds) : TGroup(bounds) {}

  void HandleEvent(TEvent& event) override;
  // The mode's keys: true when the key is one of them.
  virtual bool Key(std::uint16_t key_code) = 0;
};

// Draws a mode's bottom row: text on the left, the highlighted keys on the right while they fit.
void DrawFooter(TView& footer, const std::string& text, const std::string& keys);

}  // namespace browse
