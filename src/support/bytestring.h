// A length-prefixed byte string of at most 255 bytes: the system's text type.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ByteString {
 public:
  static constexpr std::size_t kCapacity = 255;

  constexpr ByteString() = default;
  // Longer texts keep their first 255 bytes, as every string operation of the system does.
  constexpr ByteString(std::string_view text) { Assign(text); }  // NOLINT: implicit by design
  constexpr ByteString(const char* text) : ByteString(std::string_view(text)) {}

  constexpr void Assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(std::min(text.size(), kCapacity));
    std::copy_n(text.begin(), length_, bytes_.begin());
  }

  constexpr std::size_t size() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr bool full() const { return length_ == kCapacity; }

  // 0-based access; callers that follow 1-based positions subtract one.
  constexpr std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
  constexpr std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }

  constexpr const std::uint8_t* data() const { return bytes_.data(); }
  constexpr std::uint8_t* data() { return bytes_.data(); }
  constexpr const std::uint8_t* begin() const { return bytes_.data(); }
  constexpr const std::uint8_t* end() const { return bytes_.data() + length_; }

  // Appends one byte; a full string drops it and answers false.
  constexpr bool push_back(std::uint8_t b) {
    if (full()) return false;
    bytes_[length_++] = b;
    return true;
  }

  // Appends as much of text as fits.
  constexpr ByteString& operator+=(std::string_view text) {
    for (char c : text) {
      if (!push_back(static_cast<std::uint8_t>(c))) break;
    }
    return *this;
  }
  // Appends as many of the count bytes at data as fit.
  constexpr void append(const std::uint8_t* data, std::size_t count) {
    count = std::min(count, kCapacity - length_);
    std::copy_n(data, count, bytes_.begin() + length_);
    length_ = static_cast<std::uint8_t>(length_ + count);
  }
  constexpr ByteString& operator+=(const ByteString& other) {
    for (std::uint8_t b : other) {
      if (!push_back(b)) break;
    }
    return *this;
  }

  constexpr void clear() { length_ = 0; }
  // Shortens to n bytes (n beyond the length changes nothing).
  constexpr void resize_down(std::size_t n) {
    if (n < length_) length_ = static_cast<std::uint8_t>(n);
  }
  // Sets the length directly; bytes past the old length are whatever storage holds.
  constexpr void set_size(std::size_t n) {
    length_ = static_cast<std::uint8_t>(std::min(n, kCapacity));
  }

  std::string_view view() const { return {reinterpret_cast<const char*>(bytes_.data()), length_}; }
  std::string str() const { return std::string(view()); }

  friend constexpr bool operator==(const ByteString& a, const ByteString& b) {
    return a.length_ == b.length_ && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  std::uint8_t length_ = 0;
  std::array<std::uint8_t, kCapacity> bytes_{};
};

inline ByteString operator+(ByteString a, const ByteString& b) {
  return a += b;
}
