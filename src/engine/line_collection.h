// The picture's rows: each row a text of character/attribute byte pairs, null when it has none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "objects/collection.h"
#include "support/bytestring.h"

// One row: null, or a handle to an exact copy of its text (a length byte, then the text) kept
// by the collection that holds the row.
class PictureLine {
 public:
  bool IsNull() const { return text_ == nullptr; }
  // The text's length in bytes; 0 for null.
  std::size_t size() const { return text_ ? text_[0] : 0; }
  // The text without its length byte; empty for null. Valid until the row is stored again.
  std::span<const std::uint8_t> bytes() const {
    return text_ ? std::span<const std::uint8_t>(text_ + 1, text_[0])
                 : std::span<const std::uint8_t>();
  }

 private:
  friend class TLineCollection;
  std::uint8_t* text_ = nullptr;
};

// The row's text; the empty text for null.
ByteString GetHeapStr(const PictureLine& line);

// Rows are stored in large blocks rather than each in an allocation of its own: a picture has
// many rows, stored once or a few times each. The room of a text that is replaced or freed is
// kept, by size, for the next text of that size.
class TLineCollection : public TCollection<PictureLine> {
 public:
  using TCollection::TCollection;
  ~TLineCollection() override;

  // Makes row index an exact copy of text, null when text is empty; the old text is freed.
  void Store(profile::Int index, std::span<const std::uint8_t> text);
  void Store(profile::Int index, const ByteString& text) {
    Store(index, std::span<const std::uint8_t>(text.data(), text.size()));
  }
  // Drops every row without freeing them one by one, and gives back all but the first block.
  void Clear();

 protected:
  void FreeItem(PictureLine& item) override;

 private:
  // Room for a text is its length byte and the text, rounded up to whole steps; a free room
  // keeps the next free room of its size in its first bytes.
  static constexpr std::size_t kStep = sizeof(std::uint8_t*);
  static constexpr std::size_t kBlock = std::size_t{1} << 16;
  static constexpr std::size_t kSmallBlocks = 8;  // then blocks of kLargeBlock
  static constexpr std::size_t kLargeBlock = std::size_t{1} << 21;
  struct FreeBlock {
    void operator()(std::uint8_t* block) const { std::free(block); }
  };
  static constexpr std::size_t RoomFor(std::size_t length) {
    return (length + 1 + kStep - 1) / kStep * kStep;
  }
  std::uint8_t* Take(std::size_t room);
  // Keeps the first count blocks and gives the ones after them to the next picture.
  void KeepBlocks(std::size_t count);
  void Give(std::uint8_t* text, std::size_t room);

  using Block = std::unique_ptr<std::uint8_t, FreeBlock>;
  static std::vector<Block>& SpareBlocks(bool large);

  std::vector<Block> blocks_;
  std::uint8_t* next_ = nullptr;  // the unused end of the last block
  std::size_t left_ = 0;
  // The largest room, that of a full text, is kCapacity + 1 bytes: 32 steps.
  std::array<std::uint8_t*, (ByteString::kCapacity + 1) / kStep + 1> free_{};
};
