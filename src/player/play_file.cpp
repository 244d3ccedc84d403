/*
 * Reads a file in blocks and hands its bytes on one at a time. The shorter PlayFile overloads end
 * in the one taking a ReadPlan, whose ReadOnlyFile holds the descriptor and closes it on every
 * return. An interrupted open or read is retried, with before_wait run ahead of each attempt.
 */
#include "play_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace player {

namespace {

constexpr std::uint8_t kEndOfText = 0x1A;
constexpr std::size_t kBufferSize = 128;

// Owns the open file.
class ReadOnlyFile {
 public:
  ReadOnlyFile(const std::string& name, const std::function<void()>& before_wait,
               bool dash_is_stdin)
      : before_wait_(before_wait) {
    if (dash_is_stdin && name == "-") {
      // A duplicate, so that the destructor's close leaves the program's own standard input open.
      fd_ = ::dup(STDIN_FILENO);
      return;
    }
    for (;;) {
      Waiting();
      fd_ = open(name.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd_ >= 0 || errno != EINTR) return;
    }
  }
  ~ReadOnlyFile() {
    if (fd_ >= 0) close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // Bytes read into buffer; 0 at the end and after a failure.
  std::size_t Read(std::vector<std::uint8_t>& buffer) {
    for (;;) {
      Waiting();
      const ssize_t n = read(fd_, buffer.data(), buffer.size());
      if (n >= 0) return static_cast<std::size_t>(n);
      // Other errors look like the end of the file, so PlayFile still answers true.
      if (errno != EINTR) return 0;
    }
  }

 private:
  void Waiting() const {
    if (before_wait_) before_wait_();
  }

  // Held by reference: the caller's function must outlive this object.
  const std::function<void()>& before_wait_;
  int fd_ = -1;
};

}  // namespace

bool PlayFile(const std::string& host_name, Interpreter& interpreter,
              const std::function<void()>& before_wait) {
  return PlayFile(
      host_name, [&interpreter](std::uint8_t b) { interpreter.PlayByte(b); }, before_wait);
}

bool PlayFile(const std::string& host_name, const std::function<void(std::uint8_t)>& play,
              const std::function<void()>& before_wait) {
  return PlayFile(host_name, play, before_wait, ReadPlan{kBufferSize, {}, false});
}

bool PlayFile(const std::string& host_name, const std::function<void(std::uint8_t)>& play,
              const std::function<void()>& before_wait, const ReadPlan& plan) {
  ReadOnlyFile file(host_name, before_wait, plan.dash_is_stdin);
  if (!file.IsOpen()) return false;
  // With a size of 0 every read would return 0, which the loop below takes for the end.
  std::vector<std::uint8_t> buffer(std::max<std::size_t>(plan.buffer_size, 1));
  auto played = [&] {
    if (plan.after_buffer) plan.after_buffer();
  };
  for (;;) {
    const std::size_t count = file.Read(buffer);
    if (count == 0) break;
    for (std::size_t i = 0; i < count; ++i) {
      // From a block 41 1A 42 (hex) only 41 is played, yet after_buffer still runs for it.
      if (buffer[i] == kEndOfText) {
        played();
        return true;
      }
      play(buffer[i]);
    }
    played();
  }
  return true;
}

}  // namespace player
