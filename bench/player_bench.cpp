// How fast the player turns input into terminal output: its interpreter on a recording console,
// and the whole zoetrope-os2 program writing into a pseudo-terminal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/recording_sink.h"
#include "player/interpreter.h"
#include "pty_spawn.h"
#include "synthetic_art.h"

namespace {

// 4 MB for the interpreter alone; the whole program writes each character on its own, so it
// gets 1 MB to keep a run short.
const std::string& Synthetic() {
  static const std::string art = bench_art::SyntheticArt(4u << 20);
  return art;
}

const std::string& SyntheticForPty() {
  static const std::string art = bench_art::SyntheticArt(1u << 20);
  return art;
}

const std::string& Lighthouse() {
  static const std::string art = [] {
    std::ifstream in(QUIRE_SOURCE_DIR "/examples/lighthouse.ans", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return art;
}

// What the player reads: everything before the 0x1A that ends the file.
std::string_view Played(const std::string& file) {
  return std::string_view(file).substr(0, file.find('\x1a'));
}

// (a) The interpreter into a console on the recording back end: the player's own cost per byte,
// no terminal involved. The back end is emptied now and then so memory stays flat.
void Interpret(benchmark::State& state, const std::string& file, bool true_colour) {
  const std::string_view input = Played(file);
  std::size_t written = 0;
  for (auto _ : state) {
    console::RecordingSink backend(true_colour);
    console::Console console(backend, 80, 25);
    player::Interpreter interpreter(console);
    std::size_t next_clear = 1 << 16;
    for (std::size_t i = 0; i < input.size(); ++i) {
      interpreter.PlayByte(static_cast<std::uint8_t>(input[i]));
      if (i == next_clear) {
        written += backend.Bytes().size();
        backend.Clear();
        next_clear += 1 << 16;
      }
    }
    written += backend.Bytes().size();
    benchmark::DoNotOptimize(backend.Bytes().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
  // (c) Terminal bytes per input byte.
  state.counters["out_per_in"] =
      static_cast<double>(written) / static_cast<double>(state.iterations() * input.size());
}

void BM_InterpreterSynthetic(benchmark::State& state) {
  Interpret(state, Synthetic(), state.range(0) != 0);
}
BENCHMARK(BM_InterpreterSynthetic)
    ->ArgName("truecolor")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

void BM_InterpreterLighthouse(benchmark::State& state) {
  Interpret(state, Lighthouse(), state.range(0) != 0);
}
BENCHMARK(BM_InterpreterLighthouse)
    ->ArgName("truecolor")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// (b) zoetrope-os2 playing a file into a pseudo-terminal that a reader drains as fast as it can,
// answering the cursor-position question the console asks at start. Answers the bytes the
// terminal received, or -1.
long long PlayInPty(const std::string& path, bool true_colour) {
  std::vector<std::string> env{"TERM=xterm-256color"};
  if (true_colour) env.push_back("COLORTERM=truecolor");
  const PtyChild child = SpawnInPty({ZOETROPE_OS2, path}, env, 80, 25);
  if (child.pid < 0) return -1;
  const int master = child.master, slave = child.slave;
  const pid_t pid = child.pid;
  ::close(slave);  // the master reads EIO once the program has gone
  long long total = 0;
  bool answered = false;
  std::string head;
  char buffer[1 << 16];
  while (true) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    total += n;
    if (!answered) {
      head.append(buffer, static_cast<std::size_t>(n));
      if (head.find("\x1b[6n") != std::string::npos) {
        (void)!::write(master, "\x1b[1;1R", 6);
        answered = true;
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? total : -1;
}

void PlayProgram(benchmark::State& state, const std::string& file) {
  char name[] = "/tmp/zoetrope-bench-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0 || ::write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
    state.SkipWithError("cannot write the art file");
    return;
  }
  ::close(fd);
  const bool true_colour = state.range(0) != 0;
  long long written = 0;
  for (auto _ : state) {
    const long long n = PlayInPty(name, true_colour);
    if (n < 0) {
      state.SkipWithError("zoetrope-os2 failed");
      break;
    }
    written += n;
  }
  ::unlink(name);
  const std::size_t input = Played(file).size();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input));
  state.counters["out_per_in"] =
      static_cast<double>(written) / static_cast<double>(state.iterations() * input);
}

void BM_ZoetropePtySynthetic(benchmark::State& state) {
  PlayProgram(state, SyntheticForPty());
}
BENCHMARK(BM_ZoetropePtySynthetic)
    ->ArgName("truecolor")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_ZoetropePtyLighthouse(benchmark::State& state) {
  PlayProgram(state, Lighthouse());
}
BENCHMARK(BM_ZoetropePtyLighthouse)
    ->ArgName("truecolor")
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
