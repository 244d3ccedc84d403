#include "heapstring.h"

#include <algorithm>

void SetHeapStr(HeapString& h, const ByteString& text) {
  // The copy is made before the old storage goes, so text may live in that storage.
  std::unique_ptr<std::uint8_t[]> copy;
  if (!text.empty()) {
    copy = std::make_unique_for_overwrite<std::uint8_t[]>(text.size() + 1);
    copy[0] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), copy.get() + 1);
  }
  h.storage_ = std::move(copy);
}

ByteString GetHeapStr(const HeapString& h) {
  ByteString text;
  std::span<const std::uint8_t> bytes = h.bytes();
  std::copy(bytes.begin(), bytes.end(), text.data());
  text.set_size(bytes.size());
  return text;
}
