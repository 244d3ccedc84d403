// Work taken off the interface's thread, so keys never wait for a pack or a picture. Each lane is
// one worker thread that runs the newest job handed to it: a job handed over while another runs
// tells that one to stop, one not yet started is replaced, and what an abandoned job gives back
// is dropped. A job's answer is applied on the interface's thread when it asks (TakeResults, at
// idle), so only that thread ever touches the views and the model.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace browse {

class Loader {
 public:
  // Set when the job's answer will not be used: a job looks at it between its steps.
  using Stop = std::atomic<bool>;
  // What the interface does with a job's answer; empty for nothing.
  using Apply = std::function<void()>;
  // Runs on a worker: it must hold what it reads (never the interface's objects).
  using Job = std::function<Apply(const Stop& stop)>;

  enum Lane : std::size_t { kPreview, kDetails, kThumbnails, kLanes };

  Loader();
  // Stops the running jobs and waits for them a little; a job that does not stop by then is
  // left to finish on its own (it holds all it uses), so leaving never waits for a load.
  ~Loader();
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;

  // Makes JOB the lane's next, stopping and forgetting what the lane did before.
  void Post(Lane lane, Job job);
  // Stops and forgets the lane's work.
  void Cancel(Lane lane);
  // Whether the lane has work waiting, running, or an answer not yet applied.
  bool Busy(Lane lane) const;
  bool Busy() const;
  // Applies the answers that came in; says whether there were any.
  bool TakeResults();
  // Jobs the lane has started since it was made.
  std::size_t Started(Lane lane) const;

  // How long the destructor waits for running jobs to stop.
  static constexpr int kLeaveWaitMs = 100;

 private:
  struct Shared;
  static void Work(const std::shared_ptr<Shared>& shared, Lane lane);

  std::shared_ptr<Shared> shared_;
  std::vector<std::thread> threads_;
};

}  // namespace browse
