// A field of /proc/PID/status in KiB (VmHWM, VmRSS, ...), or -1: the benches' memory figures.
#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <string>

inline long StatusKbIn(const std::string& path, const char* field) {
  std::ifstream status(path);
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
  return -1;
}

// This process's.
inline long StatusKb(const char* field) {
  return StatusKbIn("/proc/self/status", field);
}

// Another process's (a program the bench started).
inline long StatusKb(pid_t pid, const char* field) {
  return StatusKbIn("/proc/" + std::to_string(pid) + "/status", field);
}
