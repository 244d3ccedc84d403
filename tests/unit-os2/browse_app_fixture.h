// The scripted terminal for the browser's application tests, which can also hold the script
// back while the browser loads on its workers.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../unit/framework_fake_driver.h"
#include "browse/browse_app.h"
#include "browse/list_model.h"
#include "console/console.h"
#include "console/recording_sink.h"
#include "gtest/gtest.h"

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

// Runs the browser on path at the driver's size with its script until it quits; app points to
// it meanwhile.
inline void RunBrowser(LoadingDriver& driver, const std::string& path, browse::BrowseApp*& app) {
  console::RecordingSink sink;
  console::Console console(sink, driver.Width(), driver.Height());
  browse::ListModel model;
  const browse::ListModel::Result opened = model.Open(path);
  ASSERT_EQ(opened.error, "");
  browse::BrowseApp running([&driver]() -> console::TerminalDriver& { return driver; }, console,
                            model, opened.file, 9600);
  app = &running;
  running.Run();
  app = nullptr;
  EXPECT_TRUE(driver.ScriptDone());
}

// Holds the script until the preview and the SAUCE columns in view are loaded.
inline void Settled(LoadingDriver& d, browse::BrowseApp* const& app) {
  d.Check([&app, &d] { d.HoldUntil([&app] { return app != nullptr && !app->Loading(); }); });
}

}  // namespace framework_test
