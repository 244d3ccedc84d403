// Turns the bytes a terminal sends into input events: keys with PC key codes (as xterm, rxvt and
// the Linux console encode them, modifiers included), SGR mouse reports and cursor-position
// answers. The answers to the start-up's graphics queries that come too late (DA1, XTSMGRAPHICS,
// CSI t reports, kitty's ESC _ G ... ESC \) are dropped, never taken for keys. Pure: bytes and
// timeouts go in, events come out; it never reads a descriptor or a clock. Feeding bytes one at a
// time gives the same events as feeding them all at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/input_event.h"

namespace console {

class InputDecoder {
 public:
  // Decodes bytes, appending complete events to out. A sequence cut off at the end stays
  // pending until more bytes or a timeout come.
  void Feed(std::string_view bytes, std::vector<InputEvent>& out);
  // Nothing more came for a while: a lone ESC is the Esc key, ESC [ and ESC O alone are Alt-[
  // and Alt-O, and any other unfinished sequence is dropped.
  void Timeout(std::vector<InputEvent>& out);
  // Whether bytes wait for the rest of a sequence (the caller should call Timeout after a short
  // wait when nothing follows).
  bool Pending() const { return state_ != State::kGround; }

  // A cursor-position query is on its way: its answer, ESC [ 1 ; n R, is a position and not F3
  // with modifiers, which xterm sends the same way.
  void ExpectCursorPosition() { ++expected_positions_; }

  // Sequences longer than this are dropped, so nothing can grow without end.
  static constexpr std::size_t kMaxSequence = 64;
  // An application program command longer than this is dropped and what follows read as keys.
  static constexpr std::size_t kMaxCommand = 4096;

 private:
  enum class State : std::uint8_t {
    kGround,
    kEscape,  // after ESC
    kCsi,     // after ESC [
    kSs3,     // after ESC O
    kLinuxF,  // after ESC [ [ (the Linux console's F1-F5)
    kX10,     // after ESC [ M: three bytes of a legacy mouse report
    kUtf8,    // inside a UTF-8 character
    kApc,     // after ESC _: kitty's answer (ESC _ G ... ESC \), or Alt-_
    kApcEsc,  // an ESC inside it: the string terminator's start
  };

  void Ground(std::uint8_t b, std::vector<InputEvent>& out);
  void Escape(std::uint8_t b, std::vector<InputEvent>& out);
  void Csi(std::uint8_t b, std::vector<InputEvent>& out);
  void Ss3(std::uint8_t b, std::vector<InputEvent>& out);
  void Apc(std::uint8_t b, std::vector<InputEvent>& out);
  void DispatchCsi(char final, std::vector<InputEvent>& out);
  void Mouse(int b, int x, int y, bool release, std::vector<InputEvent>& out);
  void Key(std::uint16_t code, std::uint8_t modifiers, std::vector<InputEvent>& out);
  // The numeric parameters of a sequence; missing ones are 0.
  static std::vector<int> ParamsOf(std::string_view text);
  void Reset() {
    state_ = State::kGround;
    seq_.clear();
  }

  State state_ = State::kGround;
  std::string seq_;  // bytes of the sequence under way, after its introducer
  char32_t utf8_ = 0;
  int utf8_left_ = 0;
  std::uint8_t held_ = 0;  // mouse buttons held
  int expected_positions_ = 0;
  std::size_t command_length_ = 0;  // bytes of the application program command so far
};

}  // namespace console
