#include "terminate.h"

#include <link.h>
#include <signal.h>
#include <sys/resource.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "support/report.h"

namespace {

constexpr int kMaxExitProcs = 32;
ExitProc exit_procs[kMaxExitProcs];
std::atomic<int> exit_proc_count{0};

// Pops before calling, so a fault inside a step never runs it twice.
void RunExitProcs() {
  for (;;) {
    int n = exit_proc_count.load();
    if (n <= 0) return;
    exit_proc_count.store(n - 1);
    exit_procs[n - 1]();
  }
}

// The first fault is the one reported, however many follow while the program ends.
std::atomic<bool> fault_recorded{false};
std::atomic<bool> report_begun{false};
FaultReport first_fault;

[[noreturn]] void EndProcess(int error_number) {
  _exit(error_number & 0xFF);
}

// How far the program image was moved when it was loaded: 0 for a fixed-address program, its
// load address for a position-independent one.
std::uintptr_t FindLoadBias() {
  std::uintptr_t bias = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        *static_cast<std::uintptr_t*>(data) = info->dlpi_addr;
        return 1;  // the first object is the program itself
      },
      &bias);
  return bias;
}
const std::uintptr_t load_bias = FindLoadBias();

#if defined(__x86_64__)
std::uintptr_t FaultPc(const ucontext_t& uc) {
  return static_cast<std::uintptr_t>(uc.uc_mcontext.gregs[REG_RIP]);
}
std::uintptr_t FaultSp(const ucontext_t& uc) {
  return static_cast<std::uintptr_t>(uc.uc_mcontext.gregs[REG_RSP]);
}
#elif defined(__aarch64__)
std::uintptr_t FaultPc(const ucontext_t& uc) {
  return static_cast<std::uintptr_t>(uc.uc_mcontext.pc);
}
std::uintptr_t FaultSp(const ucontext_t& uc) {
  return static_cast<std::uintptr_t>(uc.uc_mcontext.sp);
}
#else
std::uintptr_t FaultPc(const ucontext_t&) {
  return 0;
}
std::uintptr_t FaultSp(const ucontext_t&) {
  return 0;
}
#endif

// The main stack's extent, so a fault just past it reads as the stack that cannot grow.
std::uintptr_t stack_top = 0;
std::uintptr_t stack_room = 0;

bool IsStackOverflow(const siginfo_t& info, const ucontext_t& uc) {
  if (info.si_code <= 0 || stack_top == 0) return false;  // sent, not met
  const auto address = reinterpret_cast<std::uintptr_t>(info.si_addr);
  const std::uintptr_t sp = FaultSp(uc);
  const std::uintptr_t lowest = stack_top > stack_room ? stack_top - stack_room : 0;
  constexpr std::uintptr_t kNearSp = 64 * 1024;
  return address < stack_top && address >= lowest && address + kNearSp >= sp &&
         address <= sp + kNearSp;
}

// Processor exception numbers the report names.
constexpr std::uint32_t kAccessViolation = 0xC0000005u;
constexpr std::uint32_t kIllegalInstruction = 0xC000001Du;
constexpr std::uint32_t kArrayBounds = 0xC000008Cu;
constexpr std::uint32_t kFloatDivideByZero = 0xC000008Eu;
constexpr std::uint32_t kFloatInexact = 0xC000008Fu;
constexpr std::uint32_t kFloatInvalid = 0xC0000090u;
constexpr std::uint32_t kFloatOverflow = 0xC0000091u;
constexpr std::uint32_t kFloatUnderflow = 0xC0000093u;
constexpr std::uint32_t kIntegerDivideByZero = 0xC0000094u;
constexpr std::uint32_t kIntegerOverflow = 0xC0000095u;
constexpr std::uint32_t kPrivilegedInstruction = 0xC0000096u;
constexpr std::uint32_t kStackOverflow = 0xC00000FDu;

// The arithmetic faults by their si_code; any other is an integer division by zero.
struct FpeFault {
  int code;
  int error;
  std::uint32_t exception;
};
constexpr FpeFault kFpeFaults[] = {
    {FPE_INTOVF, 215, kIntegerOverflow}, {FPE_FLTDIV, 200, kFloatDivideByZero},
    {FPE_FLTOVF, 205, kFloatOverflow},   {FPE_FLTUND, 206, kFloatUnderflow},
    {FPE_FLTINV, 207, kFloatInvalid},    {FPE_FLTRES, 208, kFloatInexact},
    {FPE_FLTSUB, 201, kArrayBounds},
};

void FaultHandler(int sig, siginfo_t* info, void* context) {
  const ucontext_t& uc = *static_cast<const ucontext_t*>(context);
  const std::uintptr_t location = ImageOffset(reinterpret_cast<const void*>(FaultPc(uc)));
  switch (sig) {
    case SIGFPE:
      for (const FpeFault& f : kFpeFaults)
        if (info->si_code == f.code) RunError(f.error, location, f.exception);
      RunError(200, location, kIntegerDivideByZero);
    case SIGILL:
      if (info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG)
        RunError(218, location, kPrivilegedInstruction);
      RunError(217, location, kIllegalInstruction);
    default:
      if (sig == SIGSEGV && IsStackOverflow(*info, uc)) RunError(202, location, kStackOverflow);
      RunError(216, location, kAccessViolation);
  }
}

// Every signal whose default action ends the process, but for the faults above (and the stops,
// continue and resize, which the console handles).
template <typename Visit>
void ForEachEndingSignal(Visit visit) {
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTRAP, SIGABRT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
                  SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGSYS})
    visit(sig);
#ifdef SIGSTKFLT
  visit(SIGSTKFLT);
#endif
#ifdef SIGPWR
  visit(SIGPWR);
#endif
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) visit(sig);
}

// Clean up, then let the system end the process as it would have.
void EndingSignalHandler(int sig) {
  RunExitProcs();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, sig);
  sigprocmask(SIG_UNBLOCK, &mask, nullptr);
  raise(sig);
  EndProcess(128 + sig);
}

// Set on the threads whose failed allocations are theirs to answer.
thread_local bool allocation_failures_throw = false;

void OutOfMemory() {
  if (allocation_failures_throw) throw std::bad_alloc();
  RunError(203, CallSite(__builtin_return_address(0)));
}

alignas(16) char alternate_stack[64 * 1024];

void RecordStack() {
  int here = 0;
  stack_top = reinterpret_cast<std::uintptr_t>(&here);
  rlimit limit{};
  constexpr std::uintptr_t kUnlimited = std::uintptr_t{1} << 30;
  stack_room = kUnlimited;
  if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    stack_room = static_cast<std::uintptr_t>(limit.rlim_cur) + (std::uintptr_t{1} << 20);
}

}  // namespace

void AddExitProc(ExitProc proc) {
  int n = exit_proc_count.load();
  if (n >= kMaxExitProcs) return;
  exit_procs[n] = proc;
  exit_proc_count.store(n + 1);
}

void Halt(int error_number) {
  std::fflush(nullptr);
  RunExitProcs();
  EndProcess(error_number);
}

void RunError(int error_number, std::uintptr_t location, std::uint32_t exception) {
  if (!fault_recorded.exchange(true)) {
    first_fault.error_number = error_number;
    first_fault.location = static_cast<std::uint32_t>(location);
    first_fault.exception = exception;
  }
  RunExitProcs();
  // A fault inside the report itself ends without a second try.
  if (!report_begun.exchange(true)) WriteReport(first_fault);
  EndProcess(first_fault.error_number);
}

void FailedAllocationsThrowInThisThread() {
  allocation_failures_throw = true;
}

std::uintptr_t ImageOffset(const void* address) {
  return reinterpret_cast<std::uintptr_t>(address) - load_bias;
}

std::uintptr_t CallSite(const void* return_address) {
  return ImageOffset(return_address) - 1;
}

void InstallFaultHandlers() {
  RecordStack();
  stack_t ss{};
  ss.ss_sp = alternate_stack;
  ss.ss_size = sizeof alternate_stack;
  sigaltstack(&ss, nullptr);

  sigset_t ending;
  sigemptyset(&ending);
  ForEachEndingSignal([&](int sig) { sigaddset(&ending, sig); });

  // A fault inside the handler (in an exit procedure or the report) comes straight back in, so
  // it is counted and never loops; ending signals wait until the report is out.
  struct sigaction fault {};
  fault.sa_sigaction = FaultHandler;
  fault.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  fault.sa_mask = ending;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &fault, nullptr);

  // A second ending signal waits while the first one's clean-up runs.
  struct sigaction end {};
  end.sa_handler = EndingSignalHandler;
  end.sa_mask = ending;
  ForEachEndingSignal([&](int sig) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
    sigaction(sig, &end, nullptr);
  });

  std::set_new_handler(OutOfMemory);
}
