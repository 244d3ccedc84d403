// The program's controlling terminal as one process-wide thing: its descriptor, the modes found
// at start, and what the kit and the driver changed (input mode, autowrap, cursor, mouse,
// alternate screen), kept where signal handlers can read it. From that it hands the terminal
// back as it was found (at the end, and before a stop) and takes it again after a continue.
// Everything a handler calls here is async-signal-safe.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace console::tty {

// Opens the controlling terminal once (standard output when there is none), saves its modes,
// registers the clean-up with the termination chain and installs the job-control handlers.
// Later calls return the same descriptor.
int Open();
// -1 before Open.
int Fd();
// Whether the descriptor is a terminal whose modes were saved.
bool Interactive();
// Whether it is the controlling terminal (else standard output, and input is standard input).
bool Controlling();

// The largest width or height taken from a terminal: a larger one (a window size set by hand to
// tens of thousands) is clamped to it, so a screen's cell count stays far inside an int and its
// buffers inside memory.
inline constexpr int kMaxSide = 2048;
// The terminal's size in cells, 80x25 when it does not say, each side clamped to 1..kMaxSide.
void WindowSize(int terminal_fd, int& width, int& height);

enum class InputMode { kAsFound, kQuiet, kRaw };
// kQuiet: no echo, no line input (typed keys never land on the picture); kRaw: besides, every
// byte as it comes (Enter as CR, no flow control), one at a time. Ctrl-C and Ctrl-Z keep
// raising their signals in both.
void SetInputMode(InputMode mode);
InputMode CurrentInputMode();

// What the program changed, so that it can be undone and done again.
void SetAutowrapOff(bool off);
void SetProgramCursorHidden(bool hidden);  // stays hidden at the end, shown during a stop
void SetDriverCursorHidden(bool hidden);   // shown again at every hand-back
void SetShowCursorAtEnd();                 // the program's hidden cursor is shown at the end too
void SetMouseReporting(bool on);
void SetAlternateScreen(bool on);
// Pictures the program drew on the alternate screen: the hand-back removes them before it leaves
// (kitty's are deleted, the others cleared with the screen's cells).
enum class ImagesShown { kNone, kInCells, kKitty };
void SetImagesShown(ImagesShown shown);
// Where the cursor belongs should the terminal be handed back now (0, 0: where it stands).
void SetPendingCursor(int col, int row);
// The start-up cursor query went unanswered: a late answer is dropped before the hand-back.
void SetCursorQueryUnanswered(bool unanswered);
bool CursorQueryUnanswered();

// How many times taking the terminal back onto the alternate screen asked where the main
// screen's cursor stands (the shell may have written there while the program was stopped). The
// answer comes as input, to whoever reads the terminal.
unsigned CursorQueriesOnResume();

// True once after a continue took the terminal back (or found it kept, after a stop by another
// signal): what it shows is no longer known. The terminal's owner (console::Terminal) asks.
bool TakeRegained();
// A descriptor to write one byte to on SIGCONT and SIGWINCH ('C', 'W'); -1 for none.
void SetWakeFd(int fd);
void Wake(char why);

// Writes all bytes to fd; false when the write fails for good (the terminal is gone). Waits while
// the terminal cannot take more.
bool WriteAll(int fd, const char* data, std::size_t size);
// Whether the terminal is the program's to read and write now: the program is in the terminal's
// foreground process group and has taken the terminal back after its last stop. Always true
// without a terminal.
bool Owned();
// How long a cursor position answer is waited for, at start and before the hand-back.
inline constexpr int kAnswerWaitMs = 1000;

// How often a program idle in the background looks whether its terminal is its own again.
inline constexpr int kBackgroundLookMs = 100;
// What an idle program in the background sees of its terminal.
enum class Background {
  kNo,        // the terminal is the program's (or it has none)
  kStill,     // still another job's
  kRegained,  // brought to the foreground without a continue (a shell's fg on a running job
              // sends none): taken back as after one
  kLost,      // gone (hung up, closed) or no longer the program's controlling terminal
};
// Looks without reading or writing the terminal (one ioctl), and takes it back when the program
// has been brought to the foreground.
Background LookFromBackground();

// A terminal that has gone away ends the program: with run-time error error_number by default,
// or, once SetQuietLoss was called, with exit code 1 and nothing said (a lost terminal is no
// fault of the program's).
[[noreturn]] void TerminalLost(int error_number, std::uintptr_t location);
void SetQuietLoss();

// Keys read before the program's input reader started (typed while the start-up waited for the
// cursor position answer): kept for the reader, which takes them first.
void KeepEarlyInput(std::string_view bytes);
std::string TakeEarlyInput();

// Holds Ctrl-Z's stop back while it lives: a write that found the terminal ours must not be
// carried out after a stop and a continue into the background have made it the shell's.
class StopsDeferred {
 public:
  StopsDeferred();
  ~StopsDeferred();
  StopsDeferred(const StopsDeferred&) = delete;
  StopsDeferred& operator=(const StopsDeferred&) = delete;

 private:
  sigset_t before_;
};

// Writes to the terminal when the program owns it (see Owned); a write that fails for good ends the
// program through the termination chain with run-time error 101 (the run-time's disk write error).
void Write(std::string_view bytes);

// Hands the terminal back: mouse off, main screen, colours, autowrap, input mode as found, a late
// cursor answer dropped. for_stop also shows a cursor the program hid.
void HandBack(bool for_stop);
// Takes it again after a continue: the modes the program had, in the foreground only.
void TakeBack();

// The 16-bit profile's break checking replaced Ctrl-C's action; a program that must end at once
// on Ctrl-C (the viewer, whose input mode keeps it a signal) puts back the one found before.
// Saves the action found before break checking, and the one break checking installed.
void SaveInterruptAction();
void NoteBreakAction();
// Puts back the action found before, while break checking's is still in place.
void RestoreInterruptAction();

}  // namespace console::tty
