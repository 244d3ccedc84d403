// A Canvas as the picture JSON quire-dump prints for the engine's picture, one object and a line
// break: {"cursor":[0,H],"textAttr":N,"fillAttr":N,"rows":["hex",...]}. Every row holds all of
// the picture's columns as (character, attribute) pairs in lowercase hex; a canvas has no cursor,
// so "cursor" is the start of the line below its H rows, and both attributes are its fill.
// Written a row at a time: the text is never held whole.
#pragma once

#include <cstdio>

#include "formats/canvas.h"

namespace formats {

// false when the stream could not take it all.
bool WriteCanvasJson(const Canvas& canvas, std::FILE* out);

}  // namespace formats
