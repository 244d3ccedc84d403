// Writes every byte of text to fd, going on after interrupted and short writes. Safe in a signal
// handler.
#pragma once

#include <string_view>

// 0 when all of text was written, else the error number of the write that failed (EIO for one
// that wrote nothing without saying why). Callers with nowhere left to report to ignore it.
int WriteAll(int fd, std::string_view text);
