// The ANSI core the picture engine, the player and the wide reader share: which control a
// sequence's final byte names, reading its numeric parameters, and what ESC [ ... m does to a PC
// attribute. What each program then does with a control is its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "support/bytestring.h"
#include "support/colour_map.h"

namespace ansi {

constexpr bool IsDigit(std::uint8_t ch) {
  return ch >= '0' && ch <= '9';
}

// The bytes a parameter text is made of.
constexpr bool IsParameterByte(std::uint8_t ch) {
  return IsDigit(ch) || ch == ';';
}

// Reads the digits from p on (up to end) into value, modulo 2^32, and returns the byte after them.
// A missing parameter reads as 0; narrowed to a program's integer, a digit run of any length
// gives its value modulo that integer's width.
constexpr const std::uint8_t* ReadDigits(const std::uint8_t* p, const std::uint8_t* end,
                                         std::uint32_t& value) {
  value = 0;
  for (; p < end; ++p) {
    const auto digit = static_cast<std::uint32_t>(*p - '0');
    if (digit >= 10) break;
    value = value * 10 + digit;
  }
  return p;
}

// Takes the parameters of a parameter text (digits and ";" only) one after another: the digits
// up to the next ";", then the ";". Values are narrowed to Int.
template <class Int>
class ParamReader {
 public:
  constexpr explicit ParamReader(std::span<const std::uint8_t> text)
      : p_(text.data()), end_(text.data() + text.size()) {}
  constexpr explicit ParamReader(const ByteString& text)
      : p_(text.data()), end_(text.data() + text.size()) {}

  // Nothing left: a text that ends in ";" has no parameter after it.
  constexpr bool Empty() const { return p_ >= end_; }
  // What is not read yet.
  constexpr std::span<const std::uint8_t> Rest() const {
    return {p_, static_cast<std::size_t>(end_ - p_)};
  }

  constexpr Int Next() {
    std::uint32_t value = 0;
    p_ = ReadDigits(p_, end_, value);
    if (p_ < end_) ++p_;  // the separator
    return static_cast<Int>(value);
  }

  // A count: missing or 0 means 1.
  constexpr Int Count() {
    const Int n = Next();
    return n == 0 ? Int{1} : n;
  }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

// What one parameter of ESC [ ... m does to an attribute, for 0 to 47 except 7 (reverse video):
// keep the bits of keep, then set those of set. A table rather than a chain of tests, since the
// parameters come in no order a branch predictor could learn.
struct RenditionStep {
  std::uint8_t keep = 0xFF;
  std::uint8_t set = 0x00;
};
inline constexpr std::array<RenditionStep, 48> kRenditionSteps = [] {
  std::array<RenditionStep, 48> steps{};
  steps[0] = {0x00, 0x07};  // light grey on black, no intensity, no blink
  steps[1] = {0xFF, 0x08};  // intensity
  steps[5] = {0xFF, 0x80};  // blink
  for (std::size_t c = 0; c < 8; ++c) {
    steps[30 + c] = {0xF8, ColourMap[c]};
    steps[40 + c] = {0x8F, static_cast<std::uint8_t>(ColourMap[c] << 4)};
  }
  return steps;
}();

// The attribute after one parameter of ESC [ ... m, already narrowed to the program's integer;
// parameters without a meaning change nothing.
constexpr std::uint8_t Rendition(std::uint8_t attr, std::int32_t param) {
  if (param == 7) return ReversedAttr(attr);
  const auto index = static_cast<std::uint32_t>(param);
  if (index >= kRenditionSteps.size()) return attr;
  return static_cast<std::uint8_t>((attr & kRenditionSteps[index].keep) |
                                   kRenditionSteps[index].set);
}

// ESC [ ... m from p on: works the parameters into attr from left to right as they are read, up to
// the first byte that is no parameter byte, and returns where that is. No parameters at all read
// as a single 0, and a ";" at the end adds none. The reader of a buffer learns only at that byte
// whether the sequence is one of renditions; it then keeps attr or leaves it.
template <class Int>
constexpr const std::uint8_t* Renditions(std::uint8_t& attr, const std::uint8_t* p,
                                         const std::uint8_t* end) {
  const std::uint8_t* const start = p;
  for (;;) {
    std::uint32_t value = 0;
    p = ReadDigits(p, end, value);
    const bool separator = p < end && *p == ';';
    if (separator || p == start || p[-1] != ';') attr = Rendition(attr, static_cast<Int>(value));
    if (!separator) return p;
    ++p;
  }
}

// The attribute after ESC [ ... m with the parameters params has not read yet.
template <class Int>
constexpr std::uint8_t SelectRendition(std::uint8_t attr, ParamReader<Int> params) {
  const std::span<const std::uint8_t> text = params.Rest();
  Renditions<Int>(attr, text.data(), text.data() + text.size());
  return attr;
}

// The controls both programs honour, by the final byte of ESC [ ... : calls the handler's function
// for the one final_byte names, with the sequence's parameters where it has any. False, having
// called nothing, for a byte that names none. What a control does is the handler's own.
template <class Handler, class Int>
constexpr bool Dispatch(std::uint8_t final_byte, Handler& handler, ParamReader<Int> params) {
  switch (final_byte) {
    case 'H':
    case 'f':
      handler.CursorPosition(params);
      return true;
    case 'A':
      handler.CursorUp(params);
      return true;
    case 'B':
      handler.CursorDown(params);
      return true;
    case 'C':
      handler.CursorForward(params);
      return true;
    case 'D':
      handler.CursorBack(params);
      return true;
    case 'J':
      handler.EraseDisplay();
      return true;
    case 'K':
      handler.EraseLine();
      return true;
    case 'm':
      handler.SelectRendition(params);
      return true;
    case 's':
      handler.SaveCursor();
      return true;
    case 'u':
      handler.RestoreCursor();
      return true;
    default:
      return false;
  }
}

}  // namespace ansi
