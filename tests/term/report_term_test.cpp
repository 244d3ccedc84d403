// Ways out of zoetrope-* and quire-dump-* on a real terminal: a fault ends with its exit code, the
// terminal restored and the report as the last text on the screen; ending signals restore the
// terminal first; the break key ends a wait for the file at once; a crafted name stays text.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program.h"
#include "pty_terminal.h"
#include "temp_dir.h"

namespace term {
namespace {

namespace fs = std::filesystem;

const std::string kContact = QUIRE_REPORT_CONTACT;
// "Вот ведь бля!"
const std::string kExclamation =
    "\xD0\x92\xD0\xBE\xD1\x82 \xD0\xB2\xD0\xB5\xD0\xB4\xD1\x8C \xD0\xB1\xD0\xBB\xD1\x8F!";

const Program kZoetropeDos{"zoetrope_dos", ZOETROPE_DOS, true};
const Program kZoetropeOs2{"zoetrope_os2", ZOETROPE_OS2, false};
const Program kDumpDos{"dump_dos", QUIRE_DUMP_DOS, true};
const Program kDumpOs2{"dump_os2", QUIRE_DUMP_OS2, false};

// A FIFO in dir. With a writer, the program reading it waits for data; without, it waits in open.
class Fifo {
 public:
  explicit Fifo(const fs::path& path) : path_(path) { ::mkfifo(path.c_str(), 0600); }
  ~Fifo() { CloseWriter(); }
  // Opens our end without waiting for a reader.
  void OpenWriter() { fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC); }
  void Write(std::string_view bytes) {
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseWriter() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  int fd_ = -1;
};

// Whether the process sleeps (waits in a system call) and whether it has path open.
bool Sleeping(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
}
bool HasOpen(pid_t pid, const fs::path& path) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    if (fs::read_symlink(entry.path(), ec) == path) return true;
  }
  return false;
}

// Core files are not what these tests look at.
class NoCoreFiles {
 public:
  NoCoreFiles() {
    ::getrlimit(RLIMIT_CORE, &saved_);
    const rlimit none{0, saved_.rlim_max};
    ::setrlimit(RLIMIT_CORE, &none);
  }
  ~NoCoreFiles() { ::setrlimit(RLIMIT_CORE, &saved_); }

 private:
  rlimit saved_{};
};

RunResult RunProgram(const Program& program, const std::vector<std::string>& args,
                     const fs::path& cwd,
                     std::function<bool(pid_t, std::string_view)> while_running = {}) {
  RunOptions options;
  options.argv = {program.path};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.screen = "$ shell\r\n";
  options.colour_term = "truecolor";
  options.cwd = cwd.string();
  options.while_running = std::move(while_running);
  return RunInTerminal(options);
}

// The terminal's pen is back to the default colours: text written now shows in them.
bool DefaultColours(const RunResult& r) {
  Terminal& t = *r.screen;
  const int col = t.CursorCol(), row = t.CursorRow();
  t.Feed("\x1b[?25hX");
  const bool plain = t.Fg(col, row).is_default && t.Bg(col, row).is_default && !t.Blink(col, row);
  t.Feed("\b \b");
  return plain;
}

// The report's lines, as the terminal shows them.
std::vector<std::string> ReportLines(bool sixteen_bit, int number, const char* exception) {
  if (sixteen_bit)
    return {"A bug #" + std::to_string(number) + ", was founded at ",
            "Please report to " + kContact + ".", kExclamation};
  std::string found = "Found bug number " + std::to_string(number) + " at ";
  return {"Warning! Please report to " + kContact + "!!!", found,
          std::string(exception) + " TID=1."};
}

// The report is the last text: its lines run down to the cursor, which stands below them at
// column 1, and nothing is written after it. Answers the report's location as shown.
std::string ExpectReportLast(const RunResult& r, bool sixteen_bit, int number,
                             const char* exception = "") {
  const Terminal& t = *r.screen;
  const std::vector<std::string> lines = ReportLines(sixteen_bit, number, exception);
  const int first = t.CursorRow() - (sixteen_bit ? 3 : 2);
  EXPECT_EQ(t.CursorCol(), 1) << t.Dump();
  EXPECT_EQ(t.RowText(first).rfind(lines[0], 0), 0u) << t.Dump();
  EXPECT_EQ(t.RowText(t.CursorRow()), "") << t.Dump();
  for (int row = t.CursorRow() + 1; row <= t.Rows(); ++row) EXPECT_EQ(t.RowText(row), "");
  std::string location;
  if (sixteen_bit) {
    EXPECT_EQ(t.RowText(first + 1), lines[1]);
    EXPECT_EQ(t.RowText(first + 2), lines[2]);
    location = t.RowText(first).substr(lines[0].size());  // SSSS:OOOO.
    EXPECT_EQ(location.size(), 10u) << location;
  } else {
    const std::string found = t.RowText(first + 1);
    EXPECT_EQ(found.rfind(lines[1], 0), 0u) << found;
    location = found.substr(lines[1].size(), 8);
    const std::string tail = found.substr(std::min(found.size(), lines[1].size() + 8));
    EXPECT_EQ(tail, *exception ? std::string(" (Exception ") + exception + ") TID=1."
                               : std::string(" TID=1."));
  }
  return location;
}

void ExpectRestored(const RunResult& r) {
  EXPECT_TRUE(r.ModesRestored()) << std::hex << r.before.c_lflag << " -> " << r.after.c_lflag;
  EXPECT_TRUE(r.AutowrapOn());
  EXPECT_TRUE(DefaultColours(r));
}

const std::string kArt = "\x1b[1;33;44mHELLO";

// Plays kArt from a FIFO whose writer stays open, so the player then waits for more; calls act
// with the player's pid once it waits.
RunResult PlayThenWait(const Program& program, const TempDir& dir,
                       std::function<bool(pid_t, Fifo&)> act) {
  Fifo fifo(dir.path() / "art.ans");
  fifo.OpenWriter();
  fifo.Write(kArt);
  return RunProgram(program, {"art.ans"}, dir.path(), [&](pid_t pid, std::string_view output) {
    if (output.find("HELLO") == std::string_view::npos || !Sleeping(pid)) return false;
    return act(pid, fifo);
  });
}

class PlayerReport : public ::testing::TestWithParam<Program> {
 protected:
  TempDir dir_{"quire-report"};
  NoCoreFiles no_core_;
};

TEST_P(PlayerReport, SegmentationFaultEndsWithTheReportOnARestoredTerminal) {
  const RunResult r = PlayThenWait(GetParam(), dir_, [](pid_t pid, Fifo&) {
    ::kill(pid, SIGSEGV);
    return true;
  });
  ASSERT_FALSE(r.timed_out) << r.screen->Dump();
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.exit_code, 216);
  ExpectRestored(r);
  EXPECT_EQ(r.screen->RowText(1), "HELLO");
  ExpectReportLast(r, GetParam().sixteen_bit, 216, "C0000005");
}

// Every signal whose default ends the process restores the terminal, then ends it that way.
TEST_P(PlayerReport, EndingSignalsRestoreTheTerminal) {
  for (int sig : {SIGPIPE, SIGUSR1, SIGALRM, SIGXCPU, SIGHUP, SIGTERM, SIGQUIT, SIGRTMIN + 2}) {
    SCOPED_TRACE(strsignal(sig));
    const RunResult r = PlayThenWait(GetParam(), dir_, [sig](pid_t pid, Fifo&) {
      ::kill(pid, sig);
      return true;
    });
    ASSERT_FALSE(r.timed_out);
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.signal, sig);
    ExpectRestored(r);
    EXPECT_FALSE(r.screen->Find("report to")) << r.screen->Dump();
    fs::remove(dir_.path() / "art.ans");
  }
}

// Run under nohup, a hang-up is ignored and play goes on to the end.
TEST_P(PlayerReport, IgnoredHangUpStaysIgnored) {
  struct sigaction ignore {
  }, saved{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGHUP, &ignore, &saved);
  const RunResult r = PlayThenWait(GetParam(), dir_, [](pid_t pid, Fifo& fifo) {
    ::kill(pid, SIGHUP);
    fifo.Write(" WORLD");
    fifo.CloseWriter();
    return true;
  });
  ::sigaction(SIGHUP, &saved, nullptr);
  ASSERT_FALSE(r.timed_out);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.screen->RowText(1), "HELLO WORLD");
}

// Ctrl-C ends a wait for the file at once: in open (a FIFO without a writer) and in read.
TEST_P(PlayerReport, BreakEndsAWaitForTheFile) {
  for (bool writer : {false, true}) {
    SCOPED_TRACE(writer ? "waiting to read" : "waiting to open");
    Fifo fifo(dir_.path() / "wait.ans");
    if (writer) fifo.OpenWriter();
    const RunResult r =
        RunProgram(GetParam(), {"wait.ans"}, dir_.path(), [&](pid_t pid, std::string_view output) {
          // The cursor is hidden just before the file is opened.
          if (output.find("\x1b[?25l") == std::string_view::npos || !Sleeping(pid)) return false;
          if (writer && !HasOpen(pid, fifo.path())) return false;
          ::kill(pid, SIGINT);
          return true;
        });
    ASSERT_FALSE(r.timed_out) << r.screen->Dump();
    EXPECT_TRUE(r.ModesRestored());
    EXPECT_TRUE(r.AutowrapOn());
    if (GetParam().sixteen_bit) {
      EXPECT_TRUE(r.exited);
      EXPECT_EQ(r.exit_code, 255);
      EXPECT_EQ(r.screen->RowText(1), "^C") << r.screen->Dump();
    } else {
      EXPECT_FALSE(r.exited);
      EXPECT_EQ(r.signal, SIGINT);
    }
    EXPECT_FALSE(r.screen->Find("report to"));
    fifo.CloseWriter();
    fs::remove(fifo.path());
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, PlayerReport, ::testing::Values(kZoetropeDos, kZoetropeOs2),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// quire-dump-*

class DumpReport : public ::testing::TestWithParam<Program> {
 protected:
  TempDir dir_{"quire-report"};
  NoCoreFiles no_core_;
};

TEST_P(DumpReport, SegmentationFaultEndsWithTheReport) {
  Fifo fifo(dir_.path() / "art.ans");
  fifo.OpenWriter();
  const RunResult r =
      RunProgram(GetParam(), {"art.ans"}, dir_.path(), [&](pid_t pid, std::string_view) {
        if (!HasOpen(pid, fifo.path()) || !Sleeping(pid)) return false;
        ::kill(pid, SIGSEGV);
        return true;
      });
  ASSERT_FALSE(r.timed_out);
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.exit_code, 216);
  EXPECT_TRUE(r.ModesRestored());
  ExpectReportLast(r, GetParam().sixteen_bit, 216, "C0000005");
}

// A crafted name would set the title, write the clipboard, turn mouse reporting on and make the
// terminal answer into the input. On a terminal each byte shows as its glyph instead. The 16-bit
// profile's argument stops at the first control byte, so it gets the 8-bit CSI and OSC bytes.
TEST_P(DumpReport, CraftedNameShowsAsText) {
  const std::string name = GetParam().sixteen_bit
                               ? "x\x9b"
                                 "6n\x9d"
                                 "0;t\x9c.ans"
                               : "x\x1b]0;pwned\x07\x1b]52;c;aGk=\x07\x1b[?1000h\x1b[6n.ans";
  const std::string shown =
      GetParam().sixteen_bit
          ? "x\u00a26n\u00a50;t\u00a3.ans"
          : "x\u2190]0;pwned\u2022\u2190]52;c;aGk=\u2022\u2190[?1000h\u2190[6n.ans";
  const RunResult r = RunProgram(GetParam(), {name}, dir_.path());
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 1);
  for (const char c : r.output) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_TRUE(b >= 0x20 || b == '\r' || b == '\n') << std::hex << int(b);
  }
  // Bytes 0x80 to 0x9F only ever appear inside a UTF-8 sequence.
  EXPECT_EQ(r.output.find("\xc2\x9b"), std::string::npos);
  EXPECT_TRUE(r.screen->Find("file not found: " + shown)) << r.screen->Dump();
  EXPECT_FALSE(r.screen->Find("report to"));
}

// Not on a terminal, the name's bytes stay as they are, for scripts that read them.
TEST_P(DumpReport, NameKeepsItsBytesOffATerminal) {
  const std::string name = "x\x1b]0;t\x07\x9b.ans";
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string path = GetParam().path;
  char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(name.c_str()), nullptr};
  char* envp[] = {nullptr};
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(err[1]);
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = ::read(err[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The 16-bit profile's name stops at the ESC.
  const std::string kept = GetParam().sixteen_bit ? "x" : name;
  EXPECT_EQ(text, std::string("quire-dump-") + (GetParam().sixteen_bit ? "dos" : "os2") +
                      ": file not found: " + kept + "\n");
}

INSTANTIATE_TEST_SUITE_P(Profiles, DumpReport, ::testing::Values(kDumpDos, kDumpOs2),
                         [](const auto& info) { return std::string(info.param.name); });

// The text symbol that holds an image offset, as nm names it; empty when nm cannot say.
std::string SymbolAt(const char* program, std::uint64_t offset) {
  const std::string command = std::string("nm -C --defined-only '") + program + "' 2>/dev/null";
  FILE* nm = ::popen(command.c_str(), "r");
  if (nm == nullptr) return "";
  std::string best;
  std::uint64_t best_address = 0;
  char line[4096];
  while (std::fgets(line, sizeof line, nm)) {
    char* end = nullptr;
    const std::uint64_t address = std::strtoull(line, &end, 16);
    if (end == line || end[0] != ' ' || (end[1] != 't' && end[1] != 'T' && end[1] != 'W')) continue;
    if (address <= offset && address >= best_address) {
      best_address = address;
      best = end + 3;
      if (!best.empty() && best.back() == '\n') best.pop_back();
    }
  }
  ::pclose(nm);
  return best;
}

// The 16-bit profile's row limit: exit code 214, and the report's location is the place in the
// program that raised it, as nm finds it.
TEST(DumpRowLimit, SixteenBitRowLimitEndsWithTheReport) {
  TempDir dir{"quire-report"};
  std::string lines;
  for (int i = 0; i < 16400; ++i) lines += "\r\n";
  std::ofstream(dir.path() / "tall.ans", std::ios::binary) << lines;
  const RunResult r = RunProgram(kDumpDos, {"tall.ans"}, dir.path());
  ASSERT_FALSE(r.timed_out);
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 214);
  const std::string location = ExpectReportLast(r, true, 214);
  ASSERT_EQ(location.size(), 10u);
  const std::uint64_t offset = std::strtoull(location.substr(0, 4).c_str(), nullptr, 16) << 16 |
                               std::strtoull(location.substr(5, 4).c_str(), nullptr, 16);
  const std::string symbol = SymbolAt(QUIRE_DUMP_DOS, offset);
  if (symbol.empty()) GTEST_SKIP() << "nm is not available";
  EXPECT_TRUE(symbol.find("Collection") != std::string::npos ||
              symbol.find("TPicture") != std::string::npos)
      << symbol;
}

}  // namespace
}  // namespace term
