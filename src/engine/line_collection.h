// The picture's rows: each row a text of character/attribute byte pairs, null when it has none.
#pragma once

#include "objects/collection.h"
#include "support/heapstring.h"

using PictureLine = HeapString;

class TLineCollection : public TCollection<PictureLine> {
 public:
  using TCollection::TCollection;
  ~TLineCollection() override { FreeAll(); }

 protected:
  void FreeItem(PictureLine& item) override { SetHeapStr(item, ByteString()); }
};
