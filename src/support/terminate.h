// The one way every program ends: exit procedures (last registered first), then the report for a
// fault, then the process ends with the error number as its exit code.
#pragma once

#include <cstdint>

using ExitProc = void (*)();

// Registers a clean-up step. It runs once, at the end, on every way out (faults and ending
// signals included), so it must use only async-signal-safe calls. A step may register a further
// one, which then runs too.
void AddExitProc(ExitProc proc);

// An ordinary end with an exit code: runs the exit procedures and ends the process. No report.
[[noreturn]] void Halt(int error_number);

// A run-time fault: runs the exit procedures, writes the fault report and ends the process with
// error_number. location is an offset in the program image (see ImageOffset); exception is 0 when
// the run-time itself raised the error. A fault met while the chain or the report runs ends the
// process with the first fault's number, without starting over.
[[noreturn]] void RunError(int error_number, std::uintptr_t location, std::uint32_t exception = 0);

// Maps host faults (segmentation and bus faults, division by zero, illegal and privileged
// instructions, stack overflow, failed allocation) onto run-time errors, and makes every other
// signal whose default action ends the process run the exit procedures before that action. A
// signal the caller left ignored (nohup) stays ignored. A program that treats Ctrl-C its own way
// installs its handler afterwards.
void InstallFaultHandlers();

// From now on, an allocation that fails on the calling thread throws std::bad_alloc instead of
// ending the program with run-time error 203: for a worker thread whose work can give up on its
// own and say so (a picture too large for the memory left), while the program goes on.
void FailedAllocationsThrowInThisThread();

// An address as an offset in the program image: the address nm and addr2line show for it.
std::uintptr_t ImageOffset(const void* address);

// Where the call that returns to return_address was made: one byte back, inside the call itself,
// so a call that never returns (the last thing in its function) is still found in its caller.
std::uintptr_t CallSite(const void* return_address);
