/*
 * Runs jobs on one worker thread per lane and brings their answers back to the interface's thread.
 * Post fills a lane's waiting slot, Work takes the job and stores its answer in done, and
 * TakeResults empties done and calls what it found. One mutex guards the state of the lanes, but
 * it is not held while a job runs or an answer is applied. The workers share ownership of that
 * state, so one left running at exit still has it.
 */
#include "browse/loader.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "support/terminate.h"

namespace browse {

struct Loader::Shared {
  struct LaneState {
    Job waiting;
    // Bumped by every post and cancel: an answer of an older number is dropped.
    std::uint64_t generation = 0;
    std::shared_ptr<Stop> running;  // the running job's flag; null when idle
    std::vector<Apply> done;
    std::size_t started = 0;
    bool exited = false;
  };
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable exited;
  bool quit = false;
  LaneState lanes[kLanes];

  // Under the lock.
  void Forget(LaneState& lane) {
    // Setting the stop flag is only a request; the new number is what rejects a job that finishes
    // anyway.
    ++lane.generation;
    lane.waiting = nullptr;
    if (lane.running) lane.running->store(true);
    lane.done.clear();
  }
};

Loader::Loader() : shared_(std::make_shared<Shared>()) {
  for (std::size_t lane = 0; lane < kLanes; ++lane)
    threads_.emplace_back(&Loader::Work, shared_, static_cast<Lane>(lane));
}

Loader::~Loader() {
  std::unique_lock lock(shared_->mutex);
  shared_->quit = true;
  for (auto& lane : shared_->lanes) shared_->Forget(lane);
  shared_->wake.notify_all();
  // The wait releases the lock, which the workers need to store their exit.
  shared_->exited.wait_for(lock, std::chrono::milliseconds(kLeaveWaitMs), [this] {
    for (const auto& lane : shared_->lanes) {
      if (!lane.exited) return false;
    }
    return true;
  });
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    if (shared_->lanes[lane].exited) {
      lock.unlock();
      threads_[lane].join();
      lock.lock();
    } else {
      // Destroying a thread that is neither joined nor detached would end the program.
      threads_[lane].detach();
    }
  }
}

void Loader::Work(const std::shared_ptr<Shared>& shared, Lane lane_id) {
  // A picture too large for the memory left is that job's message (see StartPreview), not the
  // end of the browser.
  FailedAllocationsThrowInThisThread();
  Shared::LaneState& lane = shared->lanes[lane_id];
  std::unique_lock lock(shared->mutex);
  for (;;) {
    // Both lanes' posts and quitting signal this one condition, so each worker checks its own slot
    // after waking.
    shared->wake.wait(lock, [&] { return shared->quit || lane.waiting; });
    if (shared->quit) break;
    Job job = std::move(lane.waiting);
    // A moved-from std::function has no specified content, so the slot is emptied explicitly.
    lane.waiting = nullptr;
    const std::uint64_t generation = lane.generation;
    auto stop = std::make_shared<Stop>(false);
    lane.running = stop;
    ++lane.started;
    lock.unlock();
    Apply apply;
    try {
      apply = job(*stop);
    } catch (...) {
      // A job says its own faults; one that throws has nothing to show.
      apply = nullptr;
    }
    // Frees what the job captured before the lock is taken again, so a slow release holds nobody
    // up.
    job = nullptr;
    lock.lock();
    lane.running.reset();
    // A job begun at generation 4 is dropped if a Post has since made it 5.
    if (apply && generation == lane.generation && !shared->quit) {
      lane.done.push_back(std::move(apply));
    }
  }
  lane.exited = true;
  shared->exited.notify_all();
}

void Loader::Post(Lane lane, Job job) {
  std::lock_guard lock(shared_->mutex);
  shared_->Forget(shared_->lanes[lane]);
  shared_->lanes[lane].waiting = std::move(job);
  // Waking a single thread could pick another lane's worker and leave this job waiting.
  shared_->wake.notify_all();
}

void Loader::Cancel(Lane lane) {
  std::lock_guard lock(shared_->mutex);
  shared_->Forget(shared_->lanes[lane]);
}

bool Loader::Busy(Lane lane) const {
  std::lock_guard lock(shared_->mutex);
  const auto& l = shared_->lanes[lane];
  return l.waiting || l.running || !l.done.empty();
}

bool Loader::Busy() const {
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    if (Busy(static_cast<Lane>(lane))) return true;
  }
  return false;
}

bool Loader::TakeResults() {
  std::vector<Apply> ready;
  {
    std::lock_guard lock(shared_->mutex);
    for (auto& lane : shared_->lanes) {
      for (auto& apply : lane.done) ready.push_back(std::move(apply));
      lane.done.clear();
    }
  }
  // Called without the lock, so an answer may itself call Post or Cancel, which take the same
  // mutex.
  for (auto& apply : ready) apply();
  return !ready.empty();
}

std::size_t Loader::Started(Lane lane) const {
  std::lock_guard lock(shared_->mutex);
  return shared_->lanes[lane].started;
}

}  // namespace browse
