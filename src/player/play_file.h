// Feeds a file to the interpreter straight from the disk, one byte at a time.
#pragma once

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

}  // namespace player
