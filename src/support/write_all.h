// Writes every byte of text to fd, going on after interrupted and short writes; gives up quietly
// when the descriptor fails, since there is nowhere left to say so. Safe in a signal handler.
#pragma once

#include <string_view>

void WriteAll(int fd, std::string_view text);
