// The first argument of a command line given as its arguments, the program's name left out.
#pragma once

#include <string>
#include <vector>

#include "support/platform.h"

inline ByteString First(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"zoetrope"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return FirstArgument(static_cast<int>(argv.size()), argv.data());
}
