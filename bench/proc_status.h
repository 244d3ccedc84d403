// A field of /proc/self/status in KiB (VmHWM, VmRSS, ...), or -1: the benches' memory figures.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

inline long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
  return -1;
}
