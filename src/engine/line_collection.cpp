#include "engine/line_collection.h"

#include <cstring>

ByteString GetHeapStr(const PictureLine& line) {
  ByteString text;
  const std::span<const std::uint8_t> bytes = line.bytes();
  text.append(bytes.data(), bytes.size());
  return text;
}

void TLineCollection::Store(profile::Int index, const ByteString& text) {
  PictureLine& line = At(index);
  FreeItem(line);
  if (text.empty()) return;
  std::uint8_t* room = Take(RoomFor(text.size()));
  room[0] = static_cast<std::uint8_t>(text.size());
  std::memcpy(room + 1, text.data(), text.size());
  line.text_ = room;
}

void TLineCollection::Clear() {
  DeleteAll();
  free_.fill(nullptr);
  if (blocks_.size() > 1) blocks_.resize(1);
  next_ = blocks_.empty() ? nullptr : blocks_.front().get();
  left_ = blocks_.empty() ? 0 : kBlock;
}

void TLineCollection::FreeItem(PictureLine& item) {
  if (item.text_ == nullptr) return;
  Give(item.text_, RoomFor(item.text_[0]));
  item.text_ = nullptr;
}

std::uint8_t* TLineCollection::Take(std::size_t room) {
  std::uint8_t*& free = free_[room / kStep];
  if (free != nullptr) {
    std::uint8_t* taken = free;
    std::memcpy(&free, taken, sizeof free);
    return taken;
  }
  if (left_ < room) {
    // What is left of the last block serves later texts that fit in it.
    if (left_ >= kStep) Give(next_, left_);
    blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kBlock));
    next_ = blocks_.back().get();
    left_ = kBlock;
  }
  std::uint8_t* taken = next_;
  next_ += room;
  left_ -= room;
  return taken;
}

void TLineCollection::Give(std::uint8_t* text, std::size_t room) {
  std::uint8_t*& free = free_[room / kStep];
  std::memcpy(text, &free, sizeof free);
  free = text;
}
