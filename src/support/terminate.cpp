#include "terminate.h"

#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

extern "C" char __executable_start;  // provided by the linker: start of the program image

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

// The report's wording belongs to the profile; until it is written, a fault ends silently.
void WriteFaultReport(int, std::uintptr_t, std::uint32_t) {}

[[noreturn]] void EndProcess(int error_number) {
  _exit(error_number & 0xFF);
}

std::uintptr_t FaultPc(void* context) {
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return static_cast<std::uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#else
  (void)context;
  return 0;
#endif
}

void FaultHandler(int sig, siginfo_t* info, void* context) {
  std::uintptr_t location = ImageOffset(reinterpret_cast<const void*>(FaultPc(context)));
  switch (sig) {
    case SIGFPE:
      RunError(200, location, 0xC0000094u);
    case SIGILL:
      if (info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG)
        RunError(218, location, 0xC0000096u);
      RunError(217, location, 0xC000001Du);
    default:
      RunError(216, location, 0xC0000005u);
  }
}

// Termination requests: clean up, then let the system end the process as it would have.
void TerminationHandler(int sig) {
  RunExitProcs();
  signal(sig, SIG_DFL);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, sig);
  sigprocmask(SIG_UNBLOCK, &mask, nullptr);
  raise(sig);
  EndProcess(128 + sig);
}

void OutOfMemory() {
  RunError(203, ImageOffset(__builtin_return_address(0)));
}

alignas(16) char alternate_stack[64 * 1024];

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
  RunExitProcs();
  WriteFaultReport(error_number, location, exception);
  EndProcess(error_number);
}

std::uintptr_t ImageOffset(const void* address) {
  return reinterpret_cast<std::uintptr_t>(address) -
         reinterpret_cast<std::uintptr_t>(&__executable_start);
}

void InstallFaultHandlers() {
  stack_t ss{};
  ss.ss_sp = alternate_stack;
  ss.ss_size = sizeof alternate_stack;
  sigaltstack(&ss, nullptr);

  struct sigaction fault {};
  fault.sa_sigaction = FaultHandler;
  fault.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&fault.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &fault, nullptr);

  struct sigaction term {};
  term.sa_handler = TerminationHandler;
  sigemptyset(&term.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &term, nullptr);

  std::set_new_handler(OutOfMemory);
}
