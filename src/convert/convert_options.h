// The command line of quire-convert: options, file names, and the messages for what is wrong.
#pragma once

#include "support/command_line.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/utf8_writer.h"

namespace convert {

enum class Target { kUtf8, kText, kHtml, kPng, kJson };

// The file name extension each target writes, without the dot.
std::string_view Extension(Target target);

struct ConvertOptions {
  Target to = Target::kUtf8;
  formats::ColourDepth colours = formats::ColourDepth::k16;
  bool colours_given = false;  // else the terminal's COLORTERM decides, as the console kit does
  std::optional<bool> ice;     // none: what SAUCE says
  int width = 0;               // 0: what SAUCE says
  std::string out;             // -o: a file, or a directory for several files
  int jobs = 0;                // 0: one per core
  bool info = false;
  std::vector<std::string> files;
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
