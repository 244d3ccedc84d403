// The one way every program ends: exit procedures (last registered first), then the report for a
// fault, then the process ends with the error number as its exit code.
#pragma once

#include <cstdint>

using ExitProc = void (*)();

// Registers a clean-up step. It runs once, at the end, on every way out (faults included), so it
// must use only async-signal-safe calls. A step may register a further one, which then runs too.
void AddExitProc(ExitProc proc);

// An ordinary end with an exit code: runs the exit procedures and ends the process.
[[noreturn]] void Halt(int error_number);

// A run-time fault: runs the exit procedures, writes the fault report and ends the process with
// error_number. location is relative to the program image; exception is 0 when the run-time
// itself raised the error.
[[noreturn]] void RunError(int error_number, std::uintptr_t location, std::uint32_t exception = 0);

// Maps host faults (segmentation, bus, division by zero, illegal instruction, stack overflow,
// failed allocation) onto run-time errors, and makes termination signals (Ctrl-C, hang-up, kill)
// run the exit procedures before the system's default action. A program that treats Ctrl-C its
// own way installs its handler afterwards.
void InstallFaultHandlers();

// Where the caller of the current function lies in the program image, for errors the run-time
// raises itself.
std::uintptr_t ImageOffset(const void* address);
