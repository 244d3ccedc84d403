// Text in a dialog, wrapped at words; a newline breaks the line and a line that starts with
// character 3 is centred up to the next newline.
#pragma once

#include "framework/view.h"
#include "support/bytestring.h"

class TStaticText : public TView {
 public:
  TStaticText(const TRect& bounds, const ByteString& text);
  void Draw() override;
  TPalette GetPalette() const override;
  virtual ByteString GetText() const { return Text; }
  ByteString Text;
};
