// The framework's collection: an ordered table of items that grows in steps, with an item
// disposal that derived collections override.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "profile.h"

// Error codes a collection reports; run-time error 212 - code follows.
inline constexpr int coIndexError = -1;  // run-time error 213
inline constexpr int coOverflow = -2;    // run-time error 214

// Ends the program with run-time error 212 - code through the termination chain.
[[noreturn]] void CollectionError(int code, int info);

// Items are values that own what they refer to (a null item is Item{}); FreeItem is where a
// derived collection releases an item its own way before the slot is dropped or reused.
template <typename Item>
class TCollection {
 public:
  // max_size is the profile's largest collection unless a caller asks for a smaller one.
  TCollection(profile::Int a_limit, profile::Int a_delta,
              std::int32_t max_size = profile::kMaxCollectionSize)
      : delta_(a_delta), max_size_(max_size) {
    SetLimit(a_limit);
  }
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;
  // A derived collection that overrides FreeItem calls FreeAll in its own destructor, while its
  // override is still in effect.
  virtual ~TCollection() = default;

  profile::Int Count() const { return count_; }
  profile::Int Limit() const { return limit_; }
  profile::Int Delta() const { return delta_; }
  // The most items the collection can ever hold.
  std::int32_t MaxSize() const { return max_size_; }

  Item& At(profile::Int index) {
    if (index < 0 || index >= count_) Error(coIndexError, index);
    return items_[static_cast<std::size_t>(index)];
  }
  const Item& At(profile::Int index) const {
    if (index < 0 || index >= count_) Error(coIndexError, index);
    return items_[static_cast<std::size_t>(index)];
  }

  // Replaces the item at index; the old item is freed.
  void AtPut(profile::Int index, Item item) {
    Item& slot = At(index);
    FreeItem(slot);
    slot = std::move(item);
  }

  void AtInsert(profile::Int index, Item item) {
    if (index < 0 || index > count_) Error(coIndexError, index);
    if (count_ == limit_) SetLimit(static_cast<profile::Int>(limit_ + delta_));
    if (count_ == limit_) Error(coOverflow, index);
    std::move_backward(items_.get() + index, items_.get() + count_, items_.get() + count_ + 1);
    items_[static_cast<std::size_t>(index)] = std::move(item);
    ++count_;
  }
  // Appends at the end.
  void Insert(Item item) { AtInsert(count_, std::move(item)); }

  // Removes the item at index without FreeItem.
  void AtDelete(profile::Int index) {
    At(index);
    std::move(items_.get() + index + 1, items_.get() + count_, items_.get() + index);
    items_[static_cast<std::size_t>(--count_)] = Item{};
  }
  void AtFree(profile::Int index) {
    FreeItem(At(index));
    AtDelete(index);
  }

  void FreeAll() {
    for (profile::Int i = 0; i < count_; ++i) FreeItem(items_[static_cast<std::size_t>(i)]);
    DeleteAll();
  }
  void DeleteAll() {
    for (profile::Int i = 0; i < count_; ++i) items_[static_cast<std::size_t>(i)] = Item{};
    count_ = 0;
  }

  // Sets the capacity, kept between Count and the largest collection. A table that cannot be
  // had leaves the capacity as it was, which the next insert reports as an overflow.
  void SetLimit(std::int64_t a_limit) {
    a_limit = std::clamp<std::int64_t>(a_limit, count_, max_size_);
    if (a_limit > capacity_) {
      // The table itself grows geometrically, so a picture of many rows does not copy it once
      // for every step; Limit still follows the step arithmetic.
      std::int64_t want = std::min<std::int64_t>(std::max(a_limit, capacity_ * 2), max_size_);
      if (!Reallocate(want) && !Reallocate(a_limit)) return;
    }
    limit_ = static_cast<profile::Int>(a_limit);
  }

  virtual void Error(int code, int info) const { CollectionError(code, info); }

 protected:
  virtual void FreeItem(Item& item) { item = Item{}; }

 private:
  // The table's storage. It comes from malloc, so a table that cannot be had is an answer here
  // rather than the program's out-of-memory fault.
  struct Table {
    Item* items = nullptr;
    std::size_t size = 0;
    Table() = default;
    Table(Table&& other) noexcept
        : items(std::exchange(other.items, nullptr)), size(std::exchange(other.size, 0)) {}
    Table& operator=(Table&& other) noexcept {
      std::swap(items, other.items);
      std::swap(size, other.size);
      return *this;
    }
    ~Table() {
      if (items == nullptr) return;
      std::destroy_n(items, size);
      std::free(items);
    }
    Item& operator[](std::size_t i) const { return items[i]; }
    Item* get() const { return items; }
  };

  bool Reallocate(std::int64_t capacity) {
    Table table;
    const auto n = static_cast<std::size_t>(capacity);
    table.items = static_cast<Item*>(std::malloc(n * sizeof(Item)));
    if (table.items == nullptr) return false;
    std::uninitialized_value_construct_n(table.items, n);
    table.size = n;
    std::move(items_.get(), items_.get() + count_, table.get());
    items_ = std::move(table);
    capacity_ = capacity;
    return true;
  }

  Table items_;
  std::int64_t capacity_ = 0;
  profile::Int count_ = 0;
  profile::Int limit_ = 0;
  profile::Int delta_;
  std::int32_t max_size_;
};
