// The framed window that shows one picture file: its title is the file's name, and the file is
// read and drawn into the picture before the constructor returns.
#pragma once

#include "framework/window.h"
#include "support/bytestring.h"
#include "viewer/picture_view.h"

class TPictureWindow : public TWindow {
 public:
  TPictureWindow(const TRect& bounds, const ByteString& file_name,
                 TParserState& parser = ProgramParserState());

  // Owned by the window, as its subview.
  TPictureView* View;
};
