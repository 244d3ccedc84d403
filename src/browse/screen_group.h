// A whole-screen mode of the browser (the full view, play): F1 or ? shows the help, Esc or q
// leaves, and the mode's own keys come as one pure step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/group.h"

namespace browse {

class ScreenGroup : public TGroup {
 public:
  // set_ice is called with the mode's iCE choice at the start and whenever `i` changes it: the
  // terminal shows attribute bit 7 as a bright background then, as a blink otherwise.
  ScreenGroup(const TRect& bounds, bool ice, std::function<void(bool)> set_ice);

  void HandleEvent(TEvent& event) override;
  // The keys every mode shares, then the mode's own: true when the key is one of them.
  bool Key(std::uint16_t key_code);
  bool Ice() const { return ice_; }

 protected:
  virtual bool ModeKey(std::uint16_t key_code) = 0;
  // Sets the iCE choice and tells the terminal.
  void ChooseIce(bool on);
  // The iCE choice changed (the mode's pictures may have to be drawn again).
  virtual void IceChosen(bool on) { (void)on; }

 private:
  bool ice_;
  std::function<void(bool)> set_ice_;
};

// Draws a mode's bottom row (row y of the view): text on the left, the highlighted keys on the
// right while they fit.
void DrawFooter(TView& footer, const std::string& text, const std::string& keys, int y = 0);

}  // namespace browse
