// The set-up the tests under Xvfb share: the display (the test skips when there is none), a
// directory of its own for the files it writes, removed after it, and the terminals it needs.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "xvfb_harness.h"

namespace xvfb {

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display_.ok()) GTEST_SKIP() << "no X display for the terminals: " << display_.why();
    char pattern[] = "/tmp/quire-xvfb-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    ASSERT_NE(made, nullptr) << "cannot make a directory in /tmp";
    dir_ = made;
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  void RequireTerminal(const std::string& program) {
    ASSERT_TRUE(OnPath(program)) << program << " is not installed (scripts/deps installs it)";
  }

  Display display_;
  std::string dir_;
};

}  // namespace xvfb
