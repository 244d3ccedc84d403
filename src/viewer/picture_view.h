// The view that holds the picture and shows its rows exactly as stored, scrolled by the window's
// bars.
#pragma once

#include <cstdint>

#include "engine/picture.h"
#include "framework/draw_buffer.h"
#include "framework/scroller.h"
#include "profile.h"
#include "support/bytestring.h"

// Fills the first width cells of buf with picture row r (0-based) from column col (0-based) on,
// and blanks in the picture's FillAttr past the row's end or the picture's last row.
void DrawPictureRow(const TPicture& picture, int r, int col, int width, TDrawBuffer& buf);

class TPictureView : public TScroller {
 public:
  TPictureView(const TRect& bounds, TScrollBar* h_bar, TScrollBar* v_bar,
               TParserState& parser = ProgramParserState());
  ~TPictureView() override;

  // The rows go to the screen with their own attributes: no palette mapping.
  void Draw() override;
  // Once exposed, the bars get their ranges from the stored limit.
  void SetState(std::uint16_t state, bool enable) override;
  // The keys a pager's user tries first scroll as their cursor-key counterparts: Space and b a
  // page, j and k a row, g and G to the top and the end.
  void HandleEvent(TEvent& event) override;

  // The picture's fields and operations, under the names the viewer knows them by.
  profile::Int CurX() const { return Picture.CurX(); }
  profile::Int CurY() const { return Picture.CurY(); }
  std::uint16_t WinMax() const { return Picture.WinMax(); }
  std::uint16_t WinMin() const { return Picture.WinMin(); }
  std::uint8_t& TextAttr() { return Picture.TextAttr; }
  std::uint8_t& FillAttr() { return Picture.FillAttr; }
  const TLineCollection& Lines() const { return Picture.Lines(); }
  void LoadFile(const ByteString& file_name) { Picture.LoadFile(file_name); }

  TPicture Picture;
};
