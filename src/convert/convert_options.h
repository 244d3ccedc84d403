// The command line of quire-convert: options, file names, and the messages for what is wrong.
#pragma once

#include "support/command_line.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/animation_writer.h"
#include "formats/image_window.h"
#include "formats/utf8_writer.h"

namespace convert {

// kAuto is decided before any file is converted: one of the terminal image targets, or kUtf8.
enum class Target {
  kUtf8,
  kText,
  kHtml,
  kPng,
  kJson,
  kSixel,
  kKitty,
  kIterm,
  kAuto,
  kGif,
  kApng,
  kWebp,
  kCast
};

// The file name extension each target writes, without the dot.
std::string_view Extension(Target target);
// Whether the target is an animation (the file played, see formats/motion.h), and whether it is
// an image, never written to a terminal.
bool Animates(Target target);
bool IsImage(Target target);
// The writer of an animation target (a row of formats/animation_writer.h), null for the others.
const formats::AnimationWriter* AnimationWriterFor(Target target);

struct ConvertOptions {
  Target to = Target::kUtf8;
  formats::ColourDepth colours = formats::ColourDepth::k16;
  bool colours_given = false;  // else the terminal's COLORTERM decides, as the console kit does
  std::optional<bool> ice;     // none: what SAUCE says
  int width = 0;               // 0: what SAUCE says
  std::string out;             // -o: a file, or a directory for several files
  int jobs = 0;                // 0: one per core
  bool info = false;
  // The animations: the line's pace (0: a frame a screenful), frames a second, plays (0: for
  // ever), blinking, and the most frames.
  std::uint32_t baud = 28'800;
  int fps = 10;
  int loop = 0;
  bool blink = true;
  std::size_t max_frames = 100'000;
  std::vector<std::string> files;
  // For the terminal images: the terminal's largest image and cell size, and its sixel colour
  // registers (the terminal on standard output tells them, else the defaults here).
  formats::ImageLimits image_limits{0, 0, 0, 0};
  int colour_registers = 256;
  bool tmux_passthrough = false;  // kitty's images wrapped for tmux
  int terminal_columns = 0;       // the screen's width when known: no image starts past it
};

struct ParsedConvertCommandLine {
  using Action = command_line::Action;
  Action action = Action::kRun;
  ConvertOptions options;
  std::string error;  // kUsageError: one line, without the program's name
};

// Reads argv (argv[0] is the program) as every companion does (see support/command_line.h).
ParsedConvertCommandLine ParseConvertCommandLine(int argc, char* const* argv);

std::string_view ConvertHelp();

}  // namespace convert
