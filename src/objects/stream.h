// The framework's buffered file stream, in the reading form the programs use.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "support/bytestring.h"

// Stream status values. Once a stream is in error it stays so: every later read fails too.
inline constexpr int stOk = 0;
inline constexpr int stError = -1;
inline constexpr int stInitError = -2;  // the file could not be opened
inline constexpr int stReadError = -3;  // a read went past the end of the file or failed

// Open modes: the access request in the low byte, combined with a share request.
inline constexpr std::uint16_t stOpenRead = 0x3D00;
// Others may not write the file while it is open. The host has no share modes; the request is
// accepted and has no effect there.
inline constexpr std::uint16_t ShareDenyWrite = 0x20;

class TBufStream {
 public:
  // Opens file_name for reading through a buffer of size bytes, which grows to 64 KiB once a
  // read fills it. Only read access is supported; any other access request leaves the
  // stream in stInitError.
  TBufStream(const ByteString& file_name, std::uint16_t mode, std::size_t size);
  ~TBufStream();
  TBufStream(const TBufStream&) = delete;
  TBufStream& operator=(const TBufStream&) = delete;

  // Reads count bytes into buf. When they cannot all be had, Status becomes stReadError and buf
  // is filled with zeros; a stream already in error only zeroes buf.
  void Read(void* buf, std::size_t count) {
    if (count == 1 && Status == stOk && position_ < filled_) {
      *static_cast<std::uint8_t*>(buf) = buffer_[position_++];
      return;
    }
    ReadSlow(static_cast<std::uint8_t*>(buf), count);
  }

  // The bytes buffered and not yet read, refilling the buffer when it is empty: a way to take
  // many bytes at once where one Read per byte would do the same. Empty, with Status set as a
  // failed Read sets it, when nothing more can be had. Skip(n) then takes n of them as read.
  std::span<const std::uint8_t> Peek() {
    if (Status == stOk && position_ == filled_) Fill();
    if (Status != stOk) return {};
    return {buffer_.get() + position_, filled_ - position_};
  }
  void Skip(std::size_t n) { position_ += std::min(n, filled_ - position_); }

  int Status = stOk;
  // The host's error number for the last error (0 at the end of the file).
  int ErrorInfo = 0;

 private:
  void ReadSlow(std::uint8_t* buf, std::size_t count);
  void Fail(int status, int info);
  bool Fill();

  // The block a large file is read in; the buffer grows to it from the size asked for.
  static constexpr std::size_t kLargestBlock = std::size_t{1} << 16;

  int fd_ = -1;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t size_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool grow_ = false;
};
