// The fatal-error report: both wordings exactly, and in child processes the channel, the order
// after the exit procedures, and the faults that lead to it.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "profile.h"
#include "support/report.h"
#include "support/terminate.h"

namespace {

// "Вот ведь бля!" in UTF-8.
const std::string kExclamation =
    "\xD0\x92\xD0\xBE\xD1\x82 \xD0\xB2\xD0\xB5\xD0\xB4\xD1\x8C \xD0\xB1\xD0\xBB\xD1\x8F!";
const std::string kContact = "2:5020/9999.9@fidonet";

// The formatter answers the length of its text and the string takes just that many bytes, so no
// terminating NUL is needed.
std::string Segmented(const FaultReport& r, std::string_view contact = kContact) {
  char buffer[512];
  return std::string(buffer, FormatSegmentedReport(buffer, sizeof buffer, r, contact));
}
std::string Long(const FaultReport& r, std::string_view contact = kContact,
                 std::size_t capacity = kLongReportCapacity) {
  char buffer[512];
  return std::string(buffer, FormatLongReport(buffer, capacity, r, contact));
}

// The location prints as its high and low 16 bits, so 0x00120A3F reads 0012:0A3F, and the number
// is padded to three digits. This wording leaves the exception code out. An exit code of 0x105
// keeps 0x05 and prints 005.
TEST(ReportWording, SixteenBit) {
  const struct {
    FaultReport report;
    std::string number, location;
  } cases[] = {
      {{203, 0x00120A3F, 0}, "203", "0012:0A3F"},
      {{5, 0x00000000, 0}, "005", "0000:0000"},
      {{216, 0x1A2B00FF, 0xC0000005u}, "216", "1A2B:00FF"},
      {{0x105, 0xFFFFFFFF, 0}, "005", "FFFF:FFFF"},  // only the exit code's low 8 bits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Segmented(c.report), "\r\nA bug #" + c.number + ", was founded at " + c.location +
                                       ".\r\nPlease report to " + kContact + ".\r\n" +
                                       kExclamation + "\r\n");
  }
}

// Here the number is not padded, the location is a single eight-digit hex value, and a zero
// exception code drops the whole bracketed part.
TEST(ReportWording, ThirtyTwoBit) {
  const std::string head = "\r\nWarning! Please report to " + kContact + "!!!\r\nFound bug number ";
  const struct {
    FaultReport report;
    std::string tail;
  } cases[] = {
      {{216, 0x1234ABCD, 0xC0000005u, 1}, "216 at 1234ABCD (Exception C0000005) TID=1.\r\n"},
      // Raised by the run-time itself: no exception part.
      {{203, 0x00000A3F, 0, 1}, "203 at 00000A3F TID=1.\r\n"},
      {{5, 0xFFFFFFFF, 0xC0000094u, 12}, "5 at FFFFFFFF (Exception C0000094) TID=12.\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Long(c.report), head + c.tail);
}

// A contact of 300 characters makes the text longer than the capacity; the report must then be
// exactly its first kLongReportCapacity bytes.
TEST(ReportWording, ThirtyTwoBitKeepsToItsBuffer) {
  const std::string contact(300, 'c');
  const std::string report = Long({216, 1, 0xC0000005u, 1}, contact);
  EXPECT_EQ(report.size(), kLongReportCapacity);
  EXPECT_EQ(report, ("\r\nWarning! Please report to " + contact).substr(0, kLongReportCapacity));
}

TEST(ReportWording, ContactIsPrintableText) {
  const std::string_view contact = ReportContact();
  ASSERT_FALSE(contact.empty());
  // A byte of 0x80 or more fails whether char is signed or not: as a negative value it misses the
  // lower bound, otherwise the upper one.
  for (char c : contact) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << contact;
}

// ---------------------------------------------------------------------------------------------
// In a child process: what reaches standard output and standard error, and the exit status.

struct Ended {
  std::string out, err;
  int status = 0;
  // WEXITSTATUS means something only after a normal exit, so a child killed by a signal does not
  // match any code.
  bool Exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

// Reads up to end of file, which a pipe reports only once no process holds its write end, then
// closes the descriptor.
std::string ReadAll(int fd) {
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  close(fd);
  return text;
}

// Runs body in a child; with one_channel, standard error goes where standard output goes.
template <typename Body>
Ended RunChild(Body body, bool one_channel = false) {
  int out[2], err[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    dup2(out[1], STDOUT_FILENO);
    dup2(one_channel ? out[1] : err[1], STDERR_FILENO);
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    body();
    // A body that returns shows up as status 99, which no test expects. _exit skips the exit
    // handlers and buffered output that the child inherited from the test runner.
    _exit(99);
  }
  // The parent has to give up its own write ends, or ReadAll would wait forever for the end of
  // file.
  close(out[1]);
  close(err[1]);
  Ended e;
  e.out = ReadAll(out[0]);
  e.err = ReadAll(err[0]);
  waitpid(pid, &e.status, 0);
  return e;
}

// The report's text on its profile's channel, and what went to the other one.
const std::string& ReportChannel(const Ended& e) {
  return profile::kSegmentedReport ? e.out : e.err;
}
const std::string& OtherChannel(const Ended& e) {
  return profile::kSegmentedReport ? e.err : e.out;
}

std::string Expected(int number, const char* location16, const char* location32,
                     const char* exception) {
  const std::string contact(ReportContact());
  // Adding 1000 and dropping the first digit pads the number to three digits: 5 becomes 1005, then
  // 005. This works for numbers from 0 to 999.
  if (profile::kSegmentedReport)
    return "\r\nA bug #" + std::to_string(1000 + number).substr(1) + ", was founded at " +
           location16 + ".\r\nPlease report to " + contact + ".\r\n" + kExclamation + "\r\n";
  std::string text = "\r\nWarning! Please report to " + contact + "!!!\r\nFound bug number " +
                     std::to_string(number) + " at " + location32;
  if (*exception) text += std::string(" (Exception ") + exception + ")";
  return text + " TID=1.\r\n";
}

// Number, location and exception read back from either wording; number -1 without a report.
struct Reported {
  int number = -1;
  std::uint32_t location = 0;
  std::uint32_t exception = 0;
};

Reported ReadReport(const std::string& text) {
  Reported r;
  if (profile::kSegmentedReport) {
    unsigned segment = 0, offset = 0;
    const std::size_t at = text.find("A bug #");
    if (at != std::string::npos &&
        std::sscanf(text.c_str() + at, "A bug #%d, was founded at %4X:%4X", &r.number, &segment,
                    &offset) == 3)
      r.location = segment << 16 | offset;
  } else {
    const std::size_t at = text.find("Found bug number ");
    // Number and location are enough, since the exception part is optional and stays 0 when
    // absent. With fewer than two fields the number goes back to -1, even if it was read.
    if (at != std::string::npos &&
        std::sscanf(text.c_str() + at, "Found bug number %d at %8" SCNx32 " (Exception %8" SCNx32,
                    &r.number, &r.location, &r.exception) < 2)
      r.number = -1;
  }
  return r;
}

TEST(ReportInChild, WorkedValuesOnTheProfilesChannel) {
  // RunError ends the process with the error number as its status. The location reaches the report
  // unchanged; only its spelling depends on the profile.
  const Ended heap = RunChild([] { RunError(203, 0x00120A3F); });
  EXPECT_TRUE(heap.Exited(203));
  EXPECT_EQ(ReportChannel(heap), Expected(203, "0012:0A3F", "00120A3F", ""));
  EXPECT_EQ(OtherChannel(heap), "");

  const Ended access = RunChild([] { RunError(216, 0x1234ABCD, 0xC0000005u); });
  EXPECT_TRUE(access.Exited(216));
  EXPECT_EQ(ReportChannel(access), Expected(216, "1234:ABCD", "1234ABCD", "C0000005"));
  EXPECT_EQ(OtherChannel(access), "");

  const Ended five = RunChild([] { RunError(5, 0x1A2B00FF); });
  EXPECT_TRUE(five.Exited(5));
  EXPECT_EQ(ReportChannel(five), Expected(5, "1A2B:00FF", "1A2B00FF", ""));
}

// write goes straight to the descriptor, so no stdio buffer can change the order in which the
// marks arrive.
void SayCleanUp() {
  (void)!write(STDOUT_FILENO, "[out]", 5);
  (void)!write(STDERR_FILENO, "[err]", 5);
}

TEST(ReportInChild, ComesAfterTheExitProcedures) {
  // Sending both streams into one pipe preserves the order of the writes, whichever channel the
  // profile reports on.
  const Ended e = RunChild(
      [] {
        AddExitProc(SayCleanUp);
        RunError(203, 0x00120A3F);
      },
      true);
  EXPECT_TRUE(e.Exited(203));
  EXPECT_EQ(e.out, "[out][err]" + Expected(203, "0012:0A3F", "00120A3F", ""));
}

TEST(ReportInChild, OrdinaryEndsWriteNothing) {
  for (int code : {0, 1, 255}) {
    const Ended e = RunChild([code] {
      InstallFaultHandlers();
      Halt(code);
    });
    EXPECT_TRUE(e.Exited(code)) << code;
    EXPECT_EQ(e.out, "") << code;
    EXPECT_EQ(e.err, "") << code;
  }
}

// Faults the host meets, each in a function of its own so its place in the image is known.
volatile int* volatile null_pointer = nullptr;  // the compiler cannot see it is null
// With the sanitizer checks off, the store itself faults instead of a sanitizer reporting it
// first.
[[gnu::noinline, gnu::no_sanitize("address", "undefined")]] void WriteThroughNull() {
  *null_pointer = 1;
}
// Volatile operands leave the division to run time, so the compiler cannot work it out in advance.
volatile int one = 1, zero = 0, quotient = 0;
[[gnu::noinline, gnu::no_sanitize("undefined")]] void DivideByZero() {
  quotient = one / zero;
}
// Depth counts up from 0, so it does not meet -1 before the stack runs out. Being volatile, the
// value gives the compiler no way to conclude that the recursion has no end.
volatile int never = -1;
[[gnu::noinline]] int Recurse(int depth) {
  if (depth == never) return 0;
  // Each level takes at least a kilobyte of stack, and reading frame[0] after the inner call keeps
  // the recursion from being turned into a loop.
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  return Recurse(depth + 1) + frame[0];
}
void OverflowStack() {
  (void)Recurse(0);
}
// Calls the handler directly, without using up memory. One must be installed beforehand, because
// get_new_handler answers null when there is none.
void RunOutOfMemory() {
  // What operator new calls when it cannot get the memory.
  std::get_new_handler()();
}

TEST(ReportInChild, HostFaultsMapOntoErrorNumbers) {
  struct Case {
    const char* name;
    void (*fault)();
    int number;
    std::uint32_t exception;  // 32-bit wording only
    bool located;             // the location lies in the fault's function
  };
  // Only the first two cases are located. The overflow strikes further down the calls than
  // OverflowStack itself, and raise sends its signal from inside the C library.
  const Case cases[] = {
      {"write through null", WriteThroughNull, 216, 0xC0000005u, true},
      {"integer division by zero", DivideByZero, 200, 0xC0000094u, true},
      {"stack overflow", OverflowStack, 202, 0xC00000FDu, false},
      {"segmentation fault signal", [] { raise(SIGSEGV); }, 216, 0xC0000005u, false},
      {"bus fault signal", [] { raise(SIGBUS); }, 216, 0xC0000005u, false},
      {"illegal instruction signal", [] { raise(SIGILL); }, 217, 0xC000001Du, false},
      {"allocation failure", RunOutOfMemory, 203, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ended e = RunChild([&c] {
      InstallFaultHandlers();
      c.fault();
    });
    EXPECT_TRUE(e.Exited(c.number)) << e.status << " " << e.out << e.err;
    const Reported r = ReadReport(ReportChannel(e));
    EXPECT_EQ(r.number, c.number) << ReportChannel(e);
    if (!profile::kSegmentedReport) {
      EXPECT_EQ(r.exception, c.exception) << e.err;
    }
    if (c.located) {
      // The exact faulting instruction is not known here, so the check accepts the first 0x400
      // bytes from the function's start in the image.
      const auto start = static_cast<std::uint32_t>(ImageOffset(reinterpret_cast<void*>(c.fault)));
      EXPECT_GE(r.location, start);
      EXPECT_LT(r.location, start + 0x400u);
    }
    EXPECT_EQ(OtherChannel(e), "");
  }
}

void Mark1() {
  (void)!write(STDERR_FILENO, "1", 1);
}
void Mark2() {
  (void)!write(STDERR_FILENO, "2", 1);
}
// The F goes out before the fault, which proves that the step was reached.
void FaultInStep() {
  (void)!write(STDERR_FILENO, "F", 1);
  WriteThroughNull();
}

// A fault inside an exit procedure does not start the ending over: the remaining procedures run
// once, and one report names the first fault (or, after an ordinary end, the new one).
TEST(ReportInChild, FaultInAnExitProcedureDoesNotLoop) {
  // Exit procedures run last added first: Mark2, the faulting step, then Mark1, which gives 2F1.
  // The fault in the middle changes neither the status nor the reported number, both still 203.
  const Ended after_fault = RunChild([] {
    InstallFaultHandlers();
    AddExitProc(Mark1);
    AddExitProc(FaultInStep);
    AddExitProc(Mark2);
    RunError(203, 0x00120A3F);
  });
  EXPECT_TRUE(after_fault.Exited(203));
  const std::string& report = ReportChannel(after_fault);
  // In the profile that reports on standard error the report follows the marks in the same text,
  // so only the first three characters are compared.
  EXPECT_EQ(after_fault.err.substr(0, 3), "2F1");
  EXPECT_EQ(ReadReport(report).number, 203) << report;
  // The phrase occurs in both wordings, and finding its first and last occurrence at the same
  // place means a single report.
  EXPECT_EQ(report.find("report to"), report.rfind("report to")) << report;

  // Halt(3) brings no error of its own, so the fault in the step supplies one and the status turns
  // from 3 into 216.
  const Ended after_halt = RunChild([] {
    InstallFaultHandlers();
    AddExitProc(Mark1);
    AddExitProc(FaultInStep);
    Halt(3);
  });
  EXPECT_TRUE(after_halt.Exited(216));
  EXPECT_EQ(after_halt.err.substr(0, 2), "F1");
  EXPECT_EQ(ReadReport(ReportChannel(after_halt)).number, 216);
}

}  // namespace
