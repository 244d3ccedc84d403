// A sink that keeps every byte the kit sends, for tests: no terminal needed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"

namespace console {

class RecordingSink : public Sink {
 public:
  explicit RecordingSink(bool true_colour = false, bool bell = true)
      : true_colour_(true_colour), bell_(bell) {}

  void Write(std::string_view bytes) override {
    bytes_.append(bytes);
    writes_.emplace_back(bytes);
  }
  bool TrueColour() const override { return true_colour_; }
  bool BellAvailable() const override { return bell_; }
  void FlushInput() override { ++flushes_; }

  void SetTrueColour(bool on) { true_colour_ = on; }
  void SetBellAvailable(bool on) { bell_ = on; }

  // Everything written so far, and each write on its own.
  const std::string& Bytes() const { return bytes_; }
  const std::vector<std::string>& Writes() const { return writes_; }
  // Forgets what was written so far (the model stays as it is).
  void Clear() {
    bytes_.clear();
    writes_.clear();
  }
  int Flushes() const { return flushes_; }

 private:
  bool true_colour_;
  bool bell_;
  std::string bytes_;
  std::vector<std::string> writes_;
  int flushes_ = 0;
};

}  // namespace console
