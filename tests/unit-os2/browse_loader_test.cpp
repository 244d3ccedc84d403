// The browser's worker lanes: the newest job of a lane runs, a replaced one is told to stop and
// its answer is never applied, answers are applied only when the interface asks, and leaving
// never waits for a job that will not stop.
#include "browse/loader.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using browse::Loader;

// A door jobs wait at until the test opens it, and a count of the jobs that reached it.
class Gate {
 public:
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Waits for the door; false when `stop` came first (looked at every millisecond), unless the
  // job does not listen.
  bool Pass(const Loader::Stop* stop) {
    std::unique_lock lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    while (!open_) {
      if (stop != nullptr && stop->load()) return false;
      changed_.wait_for(lock, std::chrono::milliseconds(1));
    }
    return true;
  }
  void WaitArrived(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return arrived_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int arrived_ = 0;
};

// Takes answers until the lane is idle.
void Drain(Loader& loader, Loader::Lane lane) {
  while (loader.Busy(lane)) {
    loader.TakeResults();
    std::this_thread::yield();
  }
}

TEST(BrowseLoader, TheNewestJobRunsAndAReplacedOneIsStoppedAndNeverApplied) {
  Loader loader;
  auto gate = std::make_shared<Gate>();
  std::vector<std::string> applied;
  bool first_stopped = false;
  loader.Post(Loader::kPreview, [gate, &first_stopped, &applied](const Loader::Stop& stop) {
    first_stopped = !gate->Pass(&stop);
    return Loader::Apply([&applied] { applied.push_back("first"); });
  });
  gate->WaitArrived(1);
  // While the first runs: a second is replaced by a third before it starts.
  loader.Post(Loader::kPreview, [&applied](const Loader::Stop&) {
    return Loader::Apply([&applied] { applied.push_back("second"); });
  });
  loader.Post(Loader::kPreview, [&applied](const Loader::Stop&) {
    return Loader::Apply([&applied] { applied.push_back("third"); });
  });
  EXPECT_TRUE(loader.Busy(Loader::kPreview));
  Drain(loader, Loader::kPreview);
  EXPECT_TRUE(first_stopped);
  EXPECT_EQ(applied, std::vector<std::string>{"third"});
  EXPECT_EQ(loader.Started(Loader::kPreview), 2u);
}

TEST(BrowseLoader, AnswersAreAppliedOnTheInterfacesThreadAndACancelDropsThem) {
  Loader loader;
  int applied = 0;
  std::thread::id worker, applier;
  loader.Post(Loader::kDetails, [&](const Loader::Stop&) {
    worker = std::this_thread::get_id();
    return Loader::Apply([&] {
      applier = std::this_thread::get_id();
      ++applied;
    });
  });
  Drain(loader, Loader::kDetails);
  EXPECT_EQ(applied, 1);
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_EQ(applier, std::this_thread::get_id());

  // A finished job's answer that is cancelled before it is taken is never applied.
  auto gate = std::make_shared<Gate>();
  loader.Post(Loader::kDetails, [gate, &applied](const Loader::Stop&) {
    gate->Pass(nullptr);
    return Loader::Apply([&applied] { ++applied; });
  });
  gate->WaitArrived(1);
  gate->Open();
  loader.Cancel(Loader::kDetails);
  Drain(loader, Loader::kDetails);
  EXPECT_EQ(applied, 1);
}

TEST(BrowseLoader, LanesRunSideBySide) {
  Loader loader;
  auto gate = std::make_shared<Gate>();
  loader.Post(Loader::kPreview, [gate](const Loader::Stop& stop) {
    gate->Pass(&stop);
    return Loader::Apply();
  });
  gate->WaitArrived(1);
  bool details = false;
  loader.Post(Loader::kDetails, [&details](const Loader::Stop&) {
    return Loader::Apply([&details] { details = true; });
  });
  Drain(loader, Loader::kDetails);
  EXPECT_TRUE(details);
  EXPECT_TRUE(loader.Busy(Loader::kPreview));
  gate->Open();
  Drain(loader, Loader::kPreview);
}

TEST(BrowseLoader, LeavingDoesNotWaitForAJobThatWillNotStop) {
  auto gate = std::make_shared<Gate>();
  {
    Loader loader;
    loader.Post(Loader::kPreview, [gate](const Loader::Stop&) {
      gate->Pass(nullptr);  // deaf to stop
      return Loader::Apply();
    });
    gate->WaitArrived(1);
  }
  // The loader is gone while its job still waits at the door; the job ends on its own.
  gate->Open();
}

}  // namespace
