/*
 * Shows a row of command hints and turns keys and clicks into commands. Update follows the top
 * view's help context and lets FindItems pick the matching list, which drawing, mouse hits and key
 * lookup then share. DrawSelect and ItemMouseIsIn must step through the items by the same widths,
 * or clicks would land on the wrong one.
 */
#include "framework/status_line.h"

#include <array>

namespace {
constexpr std::array<std::uint8_t, 6> kStatusPalette = {2, 3, 4, 5, 6, 7};
}  // namespace

TStatusItem::TStatusItem(const ByteString& text, std::uint16_t key_code, std::uint16_t command,
                         TStatusItem* next)
    : Text(text), KeyCode(key_code), Command(command), Next(next) {}

TStatusDef::TStatusDef(std::uint16_t min, std::uint16_t max, TStatusItem* items, TStatusDef* next)
    : Min(min), Max(max), Items(items), Next(next) {}

TStatusLine::TStatusLine(const TRect& bounds, TStatusDef* defs) : TView(bounds), Defs(defs) {
  Options |= ofPreProcess;
  EventMask |= evBroadcast;
  // Both vertical edges follow the owner's bottom, keeping the height, while the right edge
  // stretches with the width.
  GrowMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
  FindItems();
}

TPalette TStatusLine::GetPalette() const {
  return kStatusPalette;
}

void TStatusLine::FindItems() {
  TStatusDef* p = Defs.get();
  while (p && (HelpCtx < p->Min || HelpCtx > p->Max)) p = p->Next.get();
  // The first matching definition wins. With none, the line is blank and binds no keys.
  Items = p ? p->Items.get() : nullptr;
}

void TStatusLine::Draw() {
  DrawSelect(nullptr);
}

void TStatusLine::DrawSelect(TStatusItem* selected) {
  // Each call maps two palette entries into one value; the blanks beside an item use the low byte.
  const std::uint16_t normal = GetColor(0x0301);
  const std::uint16_t select = GetColor(0x0604);
  const std::uint16_t norm_disabled = GetColor(0x0202);
  const std::uint16_t sel_disabled = GetColor(0x0505);
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<std::uint8_t>(normal), Size.x);
  int i = 0;
  for (TStatusItem* t = Items; t; t = t->Next.get()) {
    if (t->Text.empty()) continue;
    const int l = CStrLen(t->Text.view());
    if (i + l < Size.x) {
      const bool enabled = CommandEnabled(t->Command);
      const std::uint16_t colour = enabled ? (t == selected ? select : normal)
                                           : (t == selected ? sel_disabled : norm_disabled);
      b.MoveChar(i, ' ', static_cast<std::uint8_t>(colour), 1);
      b.MoveCStr(i + 1, t->Text.view(), colour);
      b.MoveChar(i + l + 1, ' ', static_cast<std::uint8_t>(colour), 1);
    }
    // A text of length 10 takes 12 columns with its blanks. The position advances even for an item
    // that did not fit, so nothing after it is drawn either.
    i += l + 2;
  }
  WriteLine(0, 0, Size.x, 1, b);
}

TStatusItem* TStatusLine::ItemMouseIsIn(TPoint mouse) {
  if (mouse.y != 0) return nullptr;
  int i = 0;
  for (TStatusItem* t = Items; t; t = t->Next.get()) {
    if (t->Text.empty()) continue;
    const int k = i + CStrLen(t->Text.view()) + 2;
    if (mouse.x >= i && mouse.x < k) return t;
    i = k;
  }
  return nullptr;
}

void TStatusLine::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  switch (event.What) {
    case evMouseDown: {
      TStatusItem* t = nullptr;
      do {
        TStatusItem* under = ItemMouseIsIn(MakeLocal(event.Mouse.Where));
        // Redraws only when the mouse reaches a different item. Releasing off the items leaves t
        // null and sends nothing.
        if (under != t) DrawSelect(t = under);
      } while (MouseEvent(event, evMouseMove));
      if (t && CommandEnabled(t->Command)) {
        TEvent e;
        e.What = evCommand;
        e.Message.Command = t->Command;
        // Queued rather than handled here, so the command arrives through the next GetEvent like
        // other input.
        PutEvent(e);
      }
      ClearEvent(event);
      DrawView();
      break;
    }
    case evKeyDown:
      for (TStatusItem* t = Items; t; t = t->Next.get()) {
        if (event.KeyDown.KeyCode == t->KeyCode && CommandEnabled(t->Command)) {
          // The event is rewritten in place, so the caller of GetEvent sees a command instead of a
          // key. A key whose command is disabled passes unchanged.
          event.What = evCommand;
          event.Message.Command = t->Command;
          event.Message.InfoPtr = nullptr;
          return;
        }
      }
      break;
    case evBroadcast:
      if (event.Message.Command == cmCommandSetChanged) DrawView();
      break;
    default:
      break;
  }
}

void TStatusLine::Update() {
  TView* p = TopView();
  const std::uint16_t h = p ? p->GetHelpCtx() : hcNoContext;
  if (HelpCtx != h) {
    HelpCtx = h;
    FindItems();
    DrawView();
  }
}
