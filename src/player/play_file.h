// Feeds a file to the interpreter straight from the disk, one byte at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "interpreter.h"

namespace player {

// Plays the named file until its end, a 0x1A byte (which with all after it is never read) or a
// failed read. A file that cannot be opened plays nothing. Answers whether it was opened.
// before_wait runs before the open and every read, and again whenever a signal interrupts one:
// opening a FIFO without a writer or reading a slow device may wait for ever, and the break key
// must still end the program at once.
bool PlayFile(const std::string& host_name, Interpreter& interpreter,
              const std::function<void()>& before_wait = {});

// The same, handing each byte to play (which may wait before it plays the byte).
bool PlayFile(const std::string& host_name, const std::function<void(std::uint8_t)>& play,
              const std::function<void()>& before_wait = {});

// How quire-play reads: zoetrope's 128-byte reads show every byte before the next is read; a
// player that need not may read more at once and send each buffer's output in one write.
struct ReadPlan {
  std::size_t buffer_size = 128;
  std::function<void()> after_buffer;  // runs once each buffer read has been played
  bool dash_is_stdin = false;          // the name "-" reads standard input
};
bool PlayFile(const std::string& host_name, const std::function<void(std::uint8_t)>& play,
              const std::function<void()>& before_wait, const ReadPlan& plan);

}  // namespace player
