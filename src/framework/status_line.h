// The status line: items that show a text and bind a key to a command, in definitions chosen by
// the help context. Keys reach the status line before any other view.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/view.h"
#include "support/bytestring.h"

struct TStatusItem {
  // Takes ownership of next. An empty text makes an invisible item whose key still works.
  TStatusItem(const ByteString& text, std::uint16_t key_code, std::uint16_t command,
              TStatusItem* next = nullptr);
  ByteString Text;
  std::uint16_t KeyCode;
  std::uint16_t Command;
  std::unique_ptr<TStatusItem> Next;
};

struct TStatusDef {
  // Takes ownership of items and next.
  TStatusDef(std::uint16_t min, std::uint16_t max, TStatusItem* items = nullptr,
             TStatusDef* next = nullptr);
  std::uint16_t Min, Max;
  std::unique_ptr<TStatusItem> Items;
  std::unique_ptr<TStatusDef> Next;
};

class TStatusLine : public TView {
 public:
  // Takes ownership of defs.
  TStatusLine(const TRect& bounds, TStatusDef* defs);

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  TPalette GetPalette() const override;
  // Picks the definition for the current help context; redraws when it changed.
  virtual void Update();

  std::unique_ptr<TStatusDef> Defs;
  TStatusItem* Items = nullptr;

 private:
  void FindItems();
  void DrawSelect(TStatusItem* selected);
  TStatusItem* ItemMouseIsIn(TPoint mouse);
};
