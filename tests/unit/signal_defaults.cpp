// A test binary started in the background by a shell without job control inherits SIGINT and
// SIGQUIT ignored (and under nohup, SIGHUP). The programs rightly leave a signal ignored at start
// alone, so the tests of what they do on these signals start from the defaults a terminal gives.
#include <gtest/gtest.h>

#include <csignal>

namespace {

class SignalDefaults : public ::testing::Environment {
 public:
  void SetUp() override {
    for (int sig : {SIGINT, SIGQUIT, SIGHUP}) std::signal(sig, SIG_DFL);
  }
};

[[maybe_unused]] ::testing::Environment* const kSignalDefaults =
    ::testing::AddGlobalTestEnvironment(new SignalDefaults);

}  // namespace
