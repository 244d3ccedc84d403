// The scripted terminal for the browser's application tests, which can also hold the script
// back while the browser loads on its workers.
#pragma once

#include <chrono>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "../unit/framework_fake_driver.h"

namespace framework_test {

// The scripted terminal, which can also hold the script back (nothing is typed, time passes)
// until something has happened: the app keeps running its idle passes meanwhile.
class LoadingDriver : public FakeDriver {
 public:
  using FakeDriver::FakeDriver;
  std::vector<console::InputEvent> Wait(int timeout_ms) override {
    if (until_) {
      if (!until_()) {
        if (timeout_ms != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (++held_ > 20000) throw framework_test::ScriptExhausted();
        return {};
      }
      until_ = nullptr;
    }
    return FakeDriver::Wait(timeout_ms);
  }
  // From the next wait on, nothing more of the script comes until `ready` says so.
  void HoldUntil(std::function<bool()> ready) {
    until_ = std::move(ready);
    held_ = 0;
  }

 private:
  std::function<bool()> until_;
  int held_ = 0;
};

}  // namespace framework_test
