// Texts kept in storage of their own, exactly as large as the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "bytestring.h"

// Null, or the owner of an exact-size copy (length byte and text) of a non-empty text. The empty
// text is always null, and a text is never changed in place: SetHeapStr gives it new storage.
class HeapString {
 public:
  HeapString() = default;
  HeapString(HeapString&&) noexcept = default;
  HeapString& operator=(HeapString&&) noexcept = default;
  HeapString(const HeapString&) = delete;
  HeapString& operator=(const HeapString&) = delete;

  bool IsNull() const { return storage_ == nullptr; }
  // The text's length in bytes; 0 for null.
  std::size_t size() const { return storage_ ? storage_[0] : 0; }
  // The text without its length byte; empty for null. Valid until the next SetHeapStr.
  std::span<const std::uint8_t> bytes() const {
    return storage_ ? std::span<const std::uint8_t>(storage_.get() + 1, storage_[0])
                    : std::span<const std::uint8_t>();
  }

 private:
  friend void SetHeapStr(HeapString& h, const ByteString& text);
  std::unique_ptr<std::uint8_t[]> storage_;
};

// Makes h refer to a fresh copy of text (null for the empty text), releasing what it held. text
// may be the very text h refers to.
void SetHeapStr(HeapString& h, const ByteString& text);

// The text h refers to; the empty text for null.
ByteString GetHeapStr(const HeapString& h);
