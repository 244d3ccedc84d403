// The picture as quire-dump prints it, one JSON object and a line break:
// {"cursor":[CurX,CurY],"textAttr":N,"fillAttr":N,"rows":["hex",...]}, every row's cells
// (character, attribute, ...) as lowercase hex. Streamed through a buffer of its own, a row at a
// time: a tall picture's JSON is twice its cells, and is never held whole.
#pragma once

#include <cstdio>

#include "engine/picture.h"

// false when the stream could not take it all.
bool WritePictureJson(const TPicture& picture, std::FILE* file);
