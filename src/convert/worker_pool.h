// Numbered tasks run in a few forked worker processes, each taking task after task. The engine
// ends its program on a run-time error; in a worker that ends one task's worker only: the parent
// names the task it was on as failed and starts another worker for the tasks still to do.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace convert {

struct TaskOutcome {
  TaskOutcome(bool ok_ = true, std::string error_ = {}, std::string note_ = {})
      : ok(ok_), error(std::move(error_)), note(std::move(note_)) {}
  bool ok = true;
  std::string error;  // why not: one line
  std::string note;   // what the output left out (done or not): one line, or empty
};

// The status a worker ends with when its task needs more memory than it may take: the task fails
// with "too large for the memory it may take", without a fault report.
inline constexpr int kTooLargeStatus = 203;

// Runs work(i) for every i below tasks in at most workers processes at once, and calls
// finished(i, outcome) in this process once for every task, as the tasks end (in any order). A
// task whose worker ends while it is on it fails with "failed with run-time error N" or
// "failed: SIGNAL". Returns when every task has finished and every worker has ended.
void RunInWorkers(std::size_t tasks, std::size_t workers,
                  const std::function<TaskOutcome(std::size_t)>& work,
                  const std::function<void(std::size_t, const TaskOutcome&)>& finished);

}  // namespace convert
