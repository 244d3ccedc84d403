#include "engine/line_collection.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "support/memory_ceiling.h"

ByteString GetHeapStr(const PictureLine& line) {
  ByteString text;
  const std::span<const std::uint8_t> bytes = line.bytes();
  text.append(bytes.data(), bytes.size());
  return text;
}

void TLineCollection::Store(profile::Int index, std::span<const std::uint8_t> text) {
  PictureLine& line = At(index);
  FreeItem(line);
  if (text.empty()) return;
  std::uint8_t* room = Take(RoomFor(text.size()));
  room[0] = static_cast<std::uint8_t>(text.size());
  std::memcpy(room + 1, text.data(), text.size());
  line.text_ = room;
}

TLineCollection::~TLineCollection() {
  // The rows' rooms are not freed one by one (that would write a link into every row of a tall
  // picture): their blocks go back whole, and the rows' table with the collection.
  KeepBlocks(0);
}

void TLineCollection::Clear() {
  DeleteAll();
  free_.fill(nullptr);
  KeepBlocks(1);
  next_ = blocks_.empty() ? nullptr : blocks_.front().get();
  left_ = blocks_.empty() ? 0 : kBlock;
}

void TLineCollection::FreeItem(PictureLine& item) {
  if (item.text_ == nullptr) return;
  Give(item.text_, RoomFor(item.text_[0]));
  item.text_ = nullptr;
}

namespace {

constexpr std::size_t kMostSpareLargeBlocks = 64;

// The bytes of every block the engine holds, its pictures' and its spare ones.
std::uint64_t block_bytes = 0;

// A block of size bytes, aligned to its size when large (so huge pages can back it). A failed
// allocation goes where a failed new goes: the program's new handler. So does a block past the
// memory ceiling: a picture too large for the machine is an allocation that fails, before the
// system runs out.
std::uint8_t* AllocateBlock(std::size_t size, bool large) {
  for (;;) {
    void* block = nullptr;
    if (block_bytes + size <= MemoryCeiling())
      block = large ? std::aligned_alloc(size, size) : std::malloc(size);
    if (block != nullptr) {
      block_bytes += size;
#if defined(MADV_HUGEPAGE)
      if (large) madvise(block, size, MADV_HUGEPAGE);
#endif
      return static_cast<std::uint8_t*>(block);
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

// Blocks of pictures that are gone or cleared, for the next, small and large apart: the pages of
// a new block cost a fault each on first touch (the allocator gives freed small blocks back to
// the system too), and pictures are often loaded again (animations clear the picture many times,
// a program may load many pictures). The engine runs on the program's one thread.
std::vector<TLineCollection::Block>& TLineCollection::SpareBlocks(bool large) {
  // One store per thread, so pictures may be loaded on several threads at once.
  thread_local std::vector<Block> small_spare;
  thread_local std::vector<Block> large_spare;
  return large ? large_spare : small_spare;
}

void TLineCollection::KeepBlocks(std::size_t count) {
  for (std::size_t i = count; i < blocks_.size(); ++i) {
    const bool large = i >= kSmallBlocks;
    std::vector<Block>& spare = SpareBlocks(large);
    if (spare.size() < (large ? kMostSpareLargeBlocks : kSmallBlocks)) {
      spare.push_back(std::move(blocks_[i]));
    } else {
      blocks_[i].reset();
      block_bytes -= large ? kLargeBlock : kBlock;
    }
  }
  if (blocks_.size() > count) blocks_.resize(count);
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
    // A tall picture takes large blocks, which the system may back with huge pages: far fewer
    // page faults than small pages for the same rows.
    const bool large = blocks_.size() >= kSmallBlocks;
    const std::size_t size = large ? kLargeBlock : kBlock;
    if (std::vector<Block>& spare = SpareBlocks(large); !spare.empty()) {
      blocks_.push_back(std::move(spare.back()));
      spare.pop_back();
    } else {
      blocks_.emplace_back(AllocateBlock(size, large));
    }
    std::uint8_t* const block = blocks_.back().get();
    next_ = block;
    left_ = size;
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
