/*
 * Turns the command line into a ConvertOptions and answers what a target is.
 * ParseConvertCommandLine gives the kOptions table to the shared scanner, whose callback,
 * TakeOption, stores a value in the options or returns the message for a wrong one. Checks that
 * need the whole line, such as several files without an output, wait until the scan is over.
 * Target names and extensions come from kTargets and animation writers from a second table, so a
 * new animation target needs a row in both. Nothing is kept between calls.
 */
#include "convert/convert_options.h"

#include "support/command_line.h"

#include <cstddef>
#include <iterator>
#include <string>

#include "formats/motion.h"

namespace convert {
namespace {

enum : int {
  kOptTo,
  kOptColours,
  kOptIce,
  kOptNoIce,
  kOptWidth,
  kOptOutput,
  kOptJobs,
  kOptInfo,
  kOptBaud,
  kOptFps,
  kOptLoop,
  kOptNoBlink,
  kOptMaxFrames,
};

// The third field says whether the option takes a value, and the cases in TakeOption for the false
// rows ignore theirs. Two spellings may share an id, as colours and colors do, and then need one
// case only.
constexpr command_line::Option kOptions[] = {
    {"to", 0, true, kOptTo},
    {"colours", 0, true, kOptColours},
    {"colors", 0, true, kOptColours},
    {"ice", 0, false, kOptIce},
    {"no-ice", 0, false, kOptNoIce},
    {"width", 0, true, kOptWidth},
    {"output", 'o', true, kOptOutput},
    {"jobs", 'j', true, kOptJobs},
    {"info", 0, false, kOptInfo},
    {"baud", 0, true, kOptBaud},
    {"fps", 0, true, kOptFps},
    {"loop", 0, true, kOptLoop},
    {"no-blink", 0, false, kOptNoBlink},
    {"max-frames", 0, true, kOptMaxFrames},
};

constexpr int kMaxWidth = 4096;
constexpr int kMaxJobs = 1024;
// Limits for TakeNumber must also fit the field they end in, as the value is cast to its type:
// this one goes into a 32-bit baud, kMaxLoop into an int.
constexpr std::uint64_t kMaxBaud = 10'000'000;
constexpr int kMaxLoop = 65535;
constexpr std::uint64_t kMaxFrames = 10'000'000;

// Each target: the name --to takes, another it answers to, and the extension it writes.
struct TargetRow {
  Target target;
  std::string_view name;
  // Empty when the target has one name only.
  std::string_view alias;
  std::string_view extension;
};

constexpr TargetRow kTargets[] = {
    {Target::kUtf8, "utf8", "utf-8", "utf8"},     {Target::kText, "txt", "text", "txt"},
    {Target::kHtml, "html", "", "html"},          {Target::kPng, "png", "", "png"},
    {Target::kJson, "json", "", "json"},          {Target::kSixel, "sixel", "", "six"},
    {Target::kKitty, "kitty", "", "kitty"},       {Target::kIterm, "iterm", "iterm2", "iterm"},
    {Target::kAuto, "auto", "", "auto"},          {Target::kGif, "gif", "", "gif"},
    {Target::kApng, "apng", "", "apng"},          {Target::kWebp, "webp", "", "webp"},
    {Target::kCast, "cast", "asciicast", "cast"},
};
// Counts rows against the last enumerator: kCast is 12, so 13 rows. A target added after kCast
// would go unnoticed unless this line names it instead.
static_assert(std::size(kTargets) == static_cast<std::size_t>(Target::kCast) + 1,
              "a row for every target");

// The targets' names for a message: "utf8, txt, ... or cast".
std::string TargetNames() {
  std::string names;
  for (std::size_t i = 0; i < std::size(kTargets); ++i) {
    // Nothing goes before the first name, " or " before the last (i = 12 of 13) and a comma before
    // the others.
    if (i > 0) names += i + 1 == std::size(kTargets) ? " or " : ", ";
    names += kTargets[i].name;
  }
  return names;
}

// The option's value as a whole number from low to high, or the message for it.
template <typename T>
std::string TakeNumber(std::string_view what, std::string_view text, std::uint64_t low,
                       std::uint64_t high, T& number) {
  std::uint64_t value = 0;
  if (!command_line::WholeNumber(text, low, high, value))
    return command_line::BadValue(what, text, command_line::WholeNumberRange(low, high));
  // Reached only for a value in range; after a wrong one the field keeps what it had.
  number = static_cast<T>(value);
  return "";
}

// The option's value as a count from 1 to max, or the message for it.
std::string TakeCount(std::string_view what, std::string_view text, int max, int& count) {
  // Starts at 1 because 0 in width and jobs means "not given": SAUCE's width, or one job per core.
  std::uint64_t value = 0;
  if (!command_line::WholeNumber(text, 1, static_cast<std::uint64_t>(max), value))
    return command_line::BadValue(what, text, command_line::WholeNumberRange(1, max));
  count = static_cast<int>(value);
  return "";
}

// Returns an empty string when the value was taken, else the message. Fields are written at once,
// so a later call for the same option replaces what an earlier one stored.
std::string TakeOption(int id, std::string_view value, ConvertOptions& o) {
  switch (id) {
    case kOptTo:
      for (const TargetRow& row : kTargets) {
        // The empty alias is tested first, else an empty value would match the first row without
        // an alias and choose html.
        if (value == row.name || (!row.alias.empty() && value == row.alias)) {
          o.to = row.target;
          return "";
        }
      }
      return command_line::UnknownChoice("format", value, TargetNames());
    case kOptColours:
      if (value == "16")
        o.colours = formats::ColourDepth::k16;
      else if (value == "256")
        o.colours = formats::ColourDepth::k256;
      else if (value == "24bit" || value == "truecolor" || value == "truecolour")
        o.colours = formats::ColourDepth::kTrueColour;
      else
        return command_line::UnknownChoice("colours", value, "16, 256 or 24bit");
      // Set only after a valid depth. It makes an explicit 16 hold where COLORTERM says truecolor,
      // since main looks at COLORTERM only while this is false.
      o.colours_given = true;
      return "";
    case kOptIce:
      o.ice = true;
      return "";
    case kOptNoIce:
      o.ice = false;
      return "";
    case kOptWidth:
      return TakeCount("width", value, kMaxWidth, o.width);
    case kOptOutput:
      // An empty out stands for "no -o" in the later checks, so an empty value cannot be stored as
      // a name.
      if (value.empty()) return "option '--output' needs a value";
      o.out = value;
      return "";
    case kOptJobs:
      return TakeCount("job count", value, kMaxJobs, o.jobs);
    case kOptInfo:
      o.info = true;
      return "";
    case kOptBaud:
      return TakeNumber("baud rate", value, 0, kMaxBaud, o.baud);
    case kOptFps:
      return TakeNumber("frame rate", value, 1, formats::kMostFps, o.fps);
    case kOptLoop:
      return TakeNumber("loop count", value, 0, kMaxLoop, o.loop);
    case kOptNoBlink:
      o.blink = false;
      return "";
    case kOptMaxFrames:
      return TakeNumber("frame count", value, 1, kMaxFrames, o.max_frames);
  }
  return "";
}

// Builds a fresh result, so the options read so far are dropped and the caller gets defaults with
// the message.
ParsedConvertCommandLine UsageError(std::string message) {
  ParsedConvertCommandLine result;
  result.action = command_line::Action::kUsageError;
  result.error = std::move(message);
  return result;
}

}  // namespace

std::string_view Extension(Target target) {
  for (const TargetRow& row : kTargets)
    if (row.target == target) return row.extension;
  return "";
}

// Null doubles as the answer "not an animation", which Animates and IsImage build on.
const formats::AnimationWriter* AnimationWriterFor(Target target) {
  static constexpr struct {
    Target target;
    const formats::AnimationWriter* writer;
  } kWriters[] = {
      {Target::kGif, &formats::kGifWriter},
      {Target::kApng, &formats::kApngWriter},
      {Target::kWebp, &formats::kWebpWriter},
      {Target::kCast, &formats::kCastWriter},
  };
  for (const auto& row : kWriters)
    if (row.target == target) return row.writer;
  return nullptr;
}

bool Animates(Target target) {
  return AnimationWriterFor(target) != nullptr;
}

// The sixel, kitty and iterm targets give false: they have no writer here and are meant for a
// terminal. For an animation the writer's own image flag decides.
bool IsImage(Target target) {
  const formats::AnimationWriter* writer = AnimationWriterFor(target);
  return target == Target::kPng || (writer != nullptr && writer->image);
}

ParsedConvertCommandLine ParseConvertCommandLine(int argc, char* const* argv) {
  ParsedConvertCommandLine result;
  ConvertOptions& o = result.options;
  // The callback fills result.options through o while the scan runs, so on any action but kRun the
  // options may be partly set.
  const command_line::Scan scan = command_line::ScanCommandLine(
      argc, argv, kOptions,
      [&](int id, std::string_view value) { return TakeOption(id, value, o); });
  result.action = scan.action;
  if (scan.action != command_line::Action::kRun) {
    result.error = scan.error;
    return result;
  }
  o.files = scan.operands;
  if (o.files.empty()) return UsageError("no file given");
  // With info set nothing is converted, so several files need no output. An out of "-" passes
  // here, and main refuses it once PlanOutput has recognised standard output.
  if (o.files.size() > 1 && !o.info && o.out.empty())
    return UsageError("several files need '-o DIR' for what they become");
  return result;
}

std::string_view ConvertHelp() {
  // The defaults and the 1-50 range are typed out here, apart from ConvertOptions and
  // formats::kMostFps, so a change there needs one here too.
  return "usage: quire-convert [OPTION]... FILE...\n"
         "Converts ANSI art (and BIN, XBin, PCBoard and plain text) to UTF-8 text with colours,\n"
         "plain text, HTML, a PNG image, the picture's JSON dump or a terminal image, or plays\n"
         "it into an animation (GIF, APNG, WebP or an asciinema cast).\n"
         "\n"
         "  --to FORMAT       utf8 (the default), txt, html, png, json, or an image for a\n"
         "                    terminal: sixel, kitty, iterm (iTerm2), or auto: what the\n"
         "                    terminal on standard output shows, else utf8; or an animation:\n"
         "                    gif, apng, webp or cast\n"
         "  --colours DEPTH   16, 256 or 24bit colours for utf8 (default: 24bit when COLORTERM\n"
         "                    is truecolor or 24bit, else 16)\n"
         "  --ice, --no-ice   bit 7 is a bright background / blink, whatever SAUCE says\n"
         "  --width N         the picture's columns, whatever SAUCE says\n"
         "  -o, --output OUT  the output file; with several files, a directory for NAME.EXT\n"
         "  -j, --jobs N      convert N files at once (default: one per core)\n"
         "  --info            print each file's SAUCE fields instead of converting\n"
         "  --baud N          animations: play at N baud (default 28800; 0: a frame a screenful)\n"
         "  --fps F           animations: F frames a second at most (1-50, default 10)\n"
         "  --loop N          animations: play N times (default 0: for ever)\n"
         "  --no-blink        animations: blinking cells stay lit\n"
         "  --max-frames N    animations: at most N frames, the last the finished picture\n"
         "                    (default 100000)\n"
         "  -h, --help        show this help and end\n"
         "  --version         show the version and end\n"
         "\n"
         "A FILE of - is standard input. One file without -o goes to standard output.\n"
         "Exit status: 0 when every file was converted, 1 when any failed (each is named,\n"
         "the others go on), 2 for a wrong command line.\n";
}

}  // namespace convert
