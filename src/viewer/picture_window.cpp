#include "viewer/picture_window.h"

TPictureWindow::TPictureWindow(const TRect& bounds, const ByteString& file_name,
                               TParserState& parser)
    : TWindow(bounds, file_name, 0) {
  Options |= ofTileable;
  // The window follows the screen's right and bottom edges, so it keeps its place past them
  // when the terminal is resized.
  GrowMode = gfGrowHiX | gfGrowHiY;
  TRect r = GetExtent();
  r.Grow(-1, -1);
  TScrollBar* h_bar = StandardScrollBar(sbHorizontal | sbHandleKeyboard);
  TScrollBar* v_bar = StandardScrollBar(sbVertical | sbHandleKeyboard);
  View = new TPictureView(r, h_bar, v_bar, parser);
  Insert(View);
  View->LoadFile(file_name);
  // The last row is the empty spare row below the cursor's: not part of the scroll range. The
  // bars take the limit when the view is first exposed.
  View->Limit.y = View->Lines().Count() - 1;
}
