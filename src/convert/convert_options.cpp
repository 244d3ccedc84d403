/*
 * Turns argv into a ConvertOptions, or into a request for help or a one-line usage error. One loop
 * takes options from getopt_long and checks each value as it comes; the first bad one ends the
 * parse. File names are gathered after the loop, when getopt_long has moved them behind the
 * options, and the rules that depend on several options together are checked last. Nothing is
 * printed here: the caller acts on the returned action. The parse uses getopt's global variables,
 * so two parses must not run at the same time.
 */
#include "convert/convert_options.h"

#include <getopt.h>

#include <charconv>
#include <cstring>

#include "support/shown_name.h"

namespace convert {
namespace {

// Numbering starts above every character code, so a long-only option cannot be mistaken for a
// short one in the switch; LongName relies on the same boundary.
enum : int { kOptTo = 0x100, kOptColours, kOptIce, kOptNoIce, kOptWidth, kOptInfo };

// Both spellings of colours share one value, and output, jobs and help return their short letters,
// so each pair needs a single case below. The all-zero row ends the table for getopt_long.
constexpr option kLongOptions[] = {
    {"to", required_argument, nullptr, kOptTo},
    {"colours", required_argument, nullptr, kOptColours},
    {"colors", required_argument, nullptr, kOptColours},
    {"ice", no_argument, nullptr, kOptIce},
    {"no-ice", no_argument, nullptr, kOptNoIce},
    {"width", required_argument, nullptr, kOptWidth},
    {"output", required_argument, nullptr, 'o'},
    {"jobs", required_argument, nullptr, 'j'},
    {"info", no_argument, nullptr, kOptInfo},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

constexpr int kMaxWidth = 4096;
constexpr int kMaxJobs = 1024;

// The option as the user gave it: its long name, or "-c" for a short one typed short.
std::string LongName(int val, const char* typed = "--") {
  // With val 'o', a typed "-o" gives "-o", while a typed "--output" goes on to the table and gives
  // "--output". The default for typed asks for the long name.
  if (val < 0x100 && std::strncmp(typed, "--", 2) != 0) return std::string("-") + char(val);
  for (const option& o : kLongOptions)
    if (o.name != nullptr && o.val == val) return std::string("--") + o.name;
  return std::string("-") + static_cast<char>(val);
}

// Accepts only a whole decimal number from 1 to max, and leaves value untouched otherwise. With
// max 4096, "80" passes; "80x" stops before the end, "0" and "5000" are out of range, and a number
// too big for int sets ec.
bool ParseCount(std::string_view text, int max, int& value) {
  int v = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || ptr != end || v < 1 || v > max) return false;
  value = v;
  return true;
}

// Starts from a fresh result, so options read before the mistake are not passed on.
ParsedConvertCommandLine UsageError(std::string message) {
  ParsedConvertCommandLine result;
  result.action = ParsedConvertCommandLine::Action::kUsageError;
  result.error = std::move(message);
  return result;
}

bool TakesNoValue(int val) {
  return val == kOptIce || val == kOptNoIce || val == kOptInfo;
}

}  // namespace

// The caller that numbers duplicate output names cuts a dot and this text off the end of
// OutputName's result, so both must take the extension from here.
std::string_view Extension(Target target) {
  switch (target) {
    case Target::kUtf8:
      return "utf8";
    case Target::kText:
      return "txt";
    case Target::kHtml:
      return "html";
    case Target::kPng:
      return "png";
    case Target::kJson:
      return "json";
  }
  return "";
}

ParsedConvertCommandLine ParseConvertCommandLine(int argc, char* const* argv) {
  ParsedConvertCommandLine result;
  ConvertOptions& o = result.options;
  // Zero makes glibc's getopt start afresh, dropping any state from an earlier parse.
  optind = 0;
  // Keeps getopt from printing its own messages; the wording comes from the cases below.
  opterr = 0;
  for (;;) {
    // The leading colon makes a missing value come back as ':' instead of '?', so it gets its own
    // message.
    const int c = getopt_long(argc, argv, ":ho:j:", kLongOptions, nullptr);
    if (c == -1) break;
    // optarg is null for an option without a value, which a std::string must not be built from.
    const std::string value = optarg != nullptr ? optarg : "";
    switch (c) {
      case kOptTo:
        if (value == "utf8" || value == "utf-8")
          o.to = Target::kUtf8;
        else if (value == "txt" || value == "text")
          o.to = Target::kText;
        else if (value == "html")
          o.to = Target::kHtml;
        else if (value == "png")
          o.to = Target::kPng;
        else if (value == "json")
          o.to = Target::kJson;
        else
          return UsageError("unknown format '" + ShownName(value) +
                            "': utf8, txt, html, png or json");
        break;
      case kOptColours:
        if (value == "16")
          o.colours = formats::ColourDepth::k16;
        else if (value == "256")
          o.colours = formats::ColourDepth::k256;
        else if (value == "24bit" || value == "truecolor" || value == "truecolour")
          o.colours = formats::ColourDepth::kTrueColour;
        else
          return UsageError("unknown colours '" + ShownName(value) + "': 16, 256 or 24bit");
        // Tells main to leave the depth alone instead of choosing it from COLORTERM.
        o.colours_given = true;
        break;
      case kOptIce:
        o.ice = true;
        break;
      case kOptNoIce:
        o.ice = false;
        break;
      case kOptWidth:
        if (!ParseCount(value, kMaxWidth, o.width))
          return UsageError("bad width '" + ShownName(value) + "': a whole number from 1 to " +
                            std::to_string(kMaxWidth) + " is needed");
        break;
      case 'o':
        // An empty output name means standard output further on, so it cannot be accepted as a
        // given one.
        if (value.empty()) return UsageError("option '-o' needs a value");
        o.out = value;
        break;
      case 'j':
        if (!ParseCount(value, kMaxJobs, o.jobs))
          return UsageError("bad job count '" + ShownName(value) + "': a whole number from 1 to " +
                            std::to_string(kMaxJobs) + " is needed");
        break;
      case kOptInfo:
        o.info = true;
        break;
      // Parsing goes on after this, so a wrong option later in the line still gives a usage error
      // instead of the help.
      case 'h':
        result.action = ParsedConvertCommandLine::Action::kHelp;
        break;
      case ':':
        return UsageError("option '" + LongName(optopt, argv[optind - 1]) + "' needs a value");
      // getopt's '?' covers three mistakes, told apart by optopt: a value given to an option that
      // takes none ("--ice=1") leaves that option's val, an unknown short option leaves its
      // letter, and an unknown long one leaves 0.
      default: {
        const char* typed = argv[optind - 1];
        if (TakesNoValue(optopt) || (optopt == 'h' && std::strncmp(typed, "--", 2) == 0))
          return UsageError("option '" + LongName(optopt) + "' takes no value");
        if (optopt != 0)
          return UsageError("unknown option '-" + ShownName(std::string(1, char(optopt))) + "'");
        std::string_view name(typed);
        // Only the name is shown: "--foo=3" is reported as "--foo", and without '=' find gives
        // npos, which keeps the whole word.
        return UsageError("unknown option '" + ShownName(name.substr(0, name.find('='))) + "'");
      }
    }
  }
  // Comes before the file checks, so help needs no file name.
  if (result.action == ParsedConvertCommandLine::Action::kHelp) return result;
  for (int i = optind; i < argc; ++i) o.files.emplace_back(argv[i]);
  if (o.files.empty()) return UsageError("no file given");
  // Several results cannot share standard output; --info is exempt because it prints its reports
  // there one after another.
  if (o.files.size() > 1 && !o.info && o.out.empty())
    return UsageError("several files need '-o DIR' for what they become");
  return result;
}

// The defaults named in this text are set elsewhere, the format in ConvertOptions and the colour
// depth and job count in main, so they must be changed together.
std::string_view ConvertHelp() {
  return "usage: quire-convert [OPTION]... FILE...\n"
         "Converts ANSI art (and BIN, XBin, PCBoard and plain text) to UTF-8 text with colours,\n"
         "plain text, an HTML page, a PNG image or the picture's JSON dump.\n"
         "\n"
         "  --to FORMAT       utf8 (the default), txt, html, png or json\n"
         "  --colours DEPTH   16, 256 or 24bit colours for utf8 (default: 24bit when COLORTERM\n"
         "                    is truecolor or 24bit, else 16)\n"
         "  --ice, --no-ice   bit 7 is a bright background / blink, whatever SAUCE says\n"
         "  --width N         the picture's columns, whatever SAUCE says\n"
         "  -o, --output OUT  the output file; with several files, a directory for NAME.EXT\n"
         "  -j, --jobs N      convert N files at once (default: one per core)\n"
         "  --info            print each file's SAUCE fields instead of converting\n"
         "  -h, --help        show this help and end\n"
         "\n"
         "A FILE of - is standard input. One file without -o goes to standard output.\n"
         "Exit status: 0 when every file was converted, 1 when any failed (each is named,\n"
         "the others go on), 2 for a wrong command line.\n";
}

}  // namespace convert
