#include "stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/file_name.h"

TBufStream::TBufStream(const ByteString& file_name, std::uint16_t mode, std::size_t size)
    : size_(std::max<std::size_t>(size, 1)) {
  if ((mode & 0xFF0F) != stOpenRead) {
    Fail(stInitError, EINVAL);
    return;
  }
  fd_ = ::open(HostFileName(file_name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    Fail(stInitError, errno);
    return;
  }
  buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(size_);
}

TBufStream::~TBufStream() {
  if (fd_ >= 0) ::close(fd_);
}

void TBufStream::Fail(int status, int info) {
  if (Status != stOk) return;
  Status = status;
  ErrorInfo = info;
}

bool TBufStream::Fill() {
  if (grow_) {
    size_ = kLargestBlock;
    buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(size_);
    grow_ = false;
  }
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.get(), size_);
    if (n > 0) {
      position_ = 0;
      filled_ = static_cast<std::size_t>(n);
      // A file that fills the buffer is read on in blocks of kLargestBlock: fewer calls into the
      // system for a large file, the buffer asked for for a small one. The buffer is empty
      // whenever it is refilled, so it can be replaced.
      if (filled_ == size_ && size_ < kLargestBlock) grow_ = true;
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    Fail(stReadError, n < 0 ? errno : 0);
    return false;
  }
}

void TBufStream::ReadSlow(std::uint8_t* buf, std::size_t count) {
  std::size_t done = 0;
  while (Status == stOk && done < count) {
    if (position_ == filled_ && !Fill()) break;
    std::size_t n = std::min(count - done, filled_ - position_);
    std::memcpy(buf + done, buffer_.get() + position_, n);
    position_ += n;
    done += n;
  }
  if (done < count) std::memset(buf, 0, count);
}
