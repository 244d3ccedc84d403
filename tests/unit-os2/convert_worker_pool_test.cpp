// The worker pool: every task finishes once; a task that ends its worker fails alone, named by
// how the worker ended, and the tasks handed to that worker behind it still run, once each.
#include "convert/worker_pool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../unit/platform_temp_dir.h"
#include "support/memory_ceiling.h"

namespace {

// kRunError: the engine's run-time error 200 ends the worker; kTooLarge: the worker ends as one
// whose picture does not fit in the memory it may take.
enum class Ending { kNone, kFails, kRunError, kTooLarge, kKilled };

struct PoolCase {
  const char* name;
  std::size_t tasks;
  std::size_t workers;
  std::map<std::size_t, Ending> endings;  // tasks not named here succeed
};

// How many times each task ran, from the marks the workers left in dir.
std::vector<std::size_t> Runs(const std::string& dir, std::size_t tasks) {
  std::vector<std::size_t> runs(tasks, 0);
  for (std::size_t i = 0; i < tasks; ++i) {
    const std::string mark = dir + "/" + std::to_string(i);
    if (std::filesystem::exists(mark)) runs[i] = std::filesystem::file_size(mark);
  }
  return runs;
}

TEST(WorkerPool, EachTaskFinishesOnceAndAnEndedWorkerFailsOnlyItsTask) {
  const PoolCase cases[] = {
      {"one worker, an exit in the middle", 7, 1, {{3, Ending::kTooLarge}}},
      {"three workers, deaths first, middle and last",
       12,
       3,
       {{0, Ending::kKilled}, {5, Ending::kRunError}, {11, Ending::kKilled}}},
      {"deaths one after the other", 6, 2, {{2, Ending::kRunError}, {3, Ending::kTooLarge}}},
      {"every task ends its worker",
       4,
       2,
       {{0, Ending::kKilled}, {1, Ending::kKilled}, {2, Ending::kKilled}, {3, Ending::kKilled}}},
      {"a failure reported, not a death", 5, 2, {{1, Ending::kFails}}},
      {"more workers than tasks", 2, 8, {{1, Ending::kRunError}}},
      {"no tasks", 0, 3, {}},
  };
  // A note (what an output left out) goes with odd tasks' reports, done or failed.
  const auto note_of = [](std::size_t i) { return i % 2 == 1 ? "note " + std::to_string(i) : ""; };
  for (const PoolCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto work = [&](std::size_t i) {
      // A mark a run: the file's length counts the runs.
      const std::string mark = dir.path() + "/" + std::to_string(i);
      const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
      if (fd >= 0 && ::write(fd, "x", 1) != 1) ::_exit(99);
      if (fd >= 0) ::close(fd);
      const auto ending = c.endings.find(i);
      switch (ending == c.endings.end() ? Ending::kNone : ending->second) {
        case Ending::kNone:
          break;
        case Ending::kFails:
          return convert::TaskOutcome{false, "no good " + std::to_string(i), note_of(i)};
        case Ending::kRunError:
          ::_exit(200);
        case Ending::kTooLarge:
          ::_exit(convert::kTooLargeStatus);
        case Ending::kKilled:
          ::raise(SIGKILL);
      }
      return convert::TaskOutcome{true, "", note_of(i)};
    };
    std::map<std::size_t, std::vector<convert::TaskOutcome>> finished;
    convert::RunInWorkers(c.tasks, c.workers, work,
                          [&](std::size_t i, const convert::TaskOutcome& outcome) {
                            finished[i].push_back(outcome);
                          });

    ASSERT_EQ(finished.size(), c.tasks);
    for (std::size_t i = 0; i < c.tasks; ++i) {
      SCOPED_TRACE("task " + std::to_string(i));
      ASSERT_EQ(finished[i].size(), 1u);
      const convert::TaskOutcome& outcome = finished[i].front();
      const auto ending = c.endings.find(i);
      switch (ending == c.endings.end() ? Ending::kNone : ending->second) {
        case Ending::kNone:
          EXPECT_TRUE(outcome.ok) << outcome.error;
          EXPECT_EQ(outcome.error, "");
          EXPECT_EQ(outcome.note, note_of(i));
          break;
        case Ending::kFails:
          EXPECT_FALSE(outcome.ok);
          EXPECT_EQ(outcome.error, "no good " + std::to_string(i));
          EXPECT_EQ(outcome.note, note_of(i));
          break;
        case Ending::kRunError:
          EXPECT_FALSE(outcome.ok);
          EXPECT_EQ(outcome.error, "failed with run-time error 200");
          break;
        case Ending::kTooLarge:
          EXPECT_FALSE(outcome.ok);
          EXPECT_EQ(outcome.error, "too large for the memory it may take (" +
                                       std::to_string(MemoryCeiling() >> 20) + " MiB)");
          break;
        case Ending::kKilled:
          EXPECT_FALSE(outcome.ok);
          EXPECT_EQ(outcome.error, "failed: Killed");
          break;
      }
    }
    EXPECT_EQ(Runs(dir.path(), c.tasks), std::vector<std::size_t>(c.tasks, 1));
  }
}

// Every worker, the one that ended on a task and the ones that ran out of tasks, has been waited
// for when the run returns: none is left running or unreaped.
TEST(WorkerPool, NoWorkerOutlivesTheRun) {
  TempDir dir;
  const std::string pids = dir.path() + "/pids";
  convert::RunInWorkers(
      6, 3,
      [&](std::size_t i) {
        std::ofstream(pids, std::ios::app) << ::getpid() << "\n";
        if (i == 2) ::_exit(1);
        return convert::TaskOutcome{};
      },
      [](std::size_t, const convert::TaskOutcome&) {});
  std::ifstream in(pids);
  std::set<pid_t> workers;
  for (pid_t pid = 0; in >> pid;) workers.insert(pid);
  EXPECT_GE(workers.size(), 2u);
  for (const pid_t pid : workers) {
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1) << pid;
    EXPECT_EQ(errno, ECHILD) << pid;
  }
}

}  // namespace
