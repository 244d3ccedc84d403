/*
 * Turns argv into a ParsedCommandLine and holds the help text and the file check that go with it.
 * ParsePlayCommandLine runs one getopt_long loop that fills the options; the first mistake ends it
 * through UsageError, and typed text passes through Printable before it enters a message. File
 * names are collected there without being opened, so FileProblem is a separate step for the
 * caller. The scan works on getopt's global variables, so two calls must not overlap.
 */
#include "player/play_options.h"

#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

#include "support/shown_name.h"

namespace player {

namespace {

// getopt_long's values for the options that have no short form.
enum : int { kOptBaud = 0x100, kOptIce, kOptNoIce, kOptInfo };

// The null flag pointers make getopt_long return the last column, whose kOpt values start above
// every unsigned char, so none can pass for a short option. The zero entry ends the table.
constexpr option kLongOptions[] = {
    {"baud", required_argument, nullptr, kOptBaud},
    {"ice", no_argument, nullptr, kOptIce},
    {"no-ice", no_argument, nullptr, kOptNoIce},
    {"info", no_argument, nullptr, kOptInfo},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// The option's name as typed, without a value given with "=".
std::string OptionAsTyped(const char* arg) {
  std::string_view typed(arg);
  return std::string(typed.substr(0, typed.find('=')));
}

// The spelling comes from the table, so 'h' gives "--help" even though it has a short form. The
// end entry has a null name and must be skipped.
std::string LongName(int val) {
  for (const option& o : kLongOptions)
    if (o.name != nullptr && o.val == val) return std::string("--") + o.name;
  return std::string("-") + static_cast<char>(val);
}

// from_chars takes no sign or space and reports overflow, and comparing ptr with end refuses
// leftovers: "9600" passes, while "9600x", "-1" and "4294967296" do not. 0 is refused because it
// stands for no pacing; baud changes only on success.
bool ParseBaud(std::string_view text, std::uint32_t& baud) {
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value == 0) return false;
  baud = value;
  return true;
}

// Starts from a fresh result, so options read before the mistake are dropped.
ParsedCommandLine UsageError(std::string message) {
  ParsedCommandLine result;
  result.action = ParsedCommandLine::Action::kUsageError;
  result.error = std::move(message);
  return result;
}

}  // namespace

ParsedCommandLine ParsePlayCommandLine(int argc, char* const* argv) {
  ParsedCommandLine result;
  // A fresh scan for every call; the messages are ours.
  optind = 0;
  opterr = 0;
  for (;;) {
    // The leading ':' makes a missing value come back as ':' rather than '?', so it gets its own
    // message.
    const int c = getopt_long(argc, argv, ":h", kLongOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case kOptBaud:
        if (!ParseBaud(optarg, result.options.baud))
          return UsageError("bad baud rate '" + Printable(optarg) + "': a whole number from 1 to " +
                            std::to_string(std::numeric_limits<std::uint32_t>::max()) +
                            " is needed");
        break;
      case kOptIce:
        // Clearing the other flag keeps at most one set: "--ice --no-ice" leaves no_ice alone.
        result.options.ice = true;
        result.options.no_ice = false;
        break;
      case kOptNoIce:
        result.options.ice = false;
        result.options.no_ice = true;
        break;
      case kOptInfo:
        result.options.info = true;
        break;
      case 'h':
        // The scan goes on, so a mistake after -h still ends in a usage error.
        result.action = ParsedCommandLine::Action::kHelp;
        break;
      case ':':
        return UsageError("option '" + LongName(optopt) + "' needs a value");
      default:
        // optopt names a known option given a value it does not take, else the option is unknown
        // (0 for a long one, whose text is the argument just read).
        if (optopt == kOptIce || optopt == kOptNoIce || optopt == kOptInfo ||
            (optopt == 'h' && std::strncmp(argv[optind - 1], "--", 2) == 0))
          return UsageError("option '" + LongName(optopt) + "' takes no value");
        if (optopt != 0)
          return UsageError("unknown option '-" + Printable(std::string(1, char(optopt))) + "'");
        return UsageError("unknown option '" + Printable(OptionAsTyped(argv[optind - 1])) + "'");
    }
  }
  // Returning before the file check lets help be asked for without naming a file.
  if (result.action == ParsedCommandLine::Action::kHelp) return result;
  for (int i = optind; i < argc; ++i) result.options.files.emplace_back(argv[i]);
  if (result.options.files.empty()) return UsageError("no file given");
  return result;
}

std::string_view PlayHelp() {
  return "usage: quire-play [--baud N] [--ice|--no-ice] [--info] FILE...\n"
         "Plays ANSI art files on the terminal one after the other, byte by byte, the way\n"
         "zoetrope-os2 plays one. When standard output is not a terminal, writes there the\n"
         "bytes it would send to an 80 x 25 terminal. FILE '-' is standard input.\n"
         "\n"
         "  --baud N   hold the pace of an N-baud line: N / 10 bytes a second\n"
         "  --ice      show the blink bit as a bright background (iCE colours); by\n"
         "             default a file's SAUCE record decides\n"
         "  --no-ice   show the blink bit as blink, whatever SAUCE says\n"
         "  --info     print each file's SAUCE fields instead of playing\n"
         "  -h, --help show this help and end\n"
         "\n"
         "Ctrl-C ends play. Exit status: 0 after play, 1 when a file cannot be read,\n"
         "2 for a wrong command line.\n";
}

std::string FileProblem(const std::string& name) {
  if (name == "-") {
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0) return std::strerror(errno);
    return S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : std::string();
  }
  // O_NONBLOCK keeps this open from waiting on a FIFO that has no writer.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  const bool is_dir = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  ::close(fd);
  return is_dir ? std::strerror(EISDIR) : std::string();
}

std::string Printable(std::string_view name) {
  return ShownName(name);
}

}  // namespace player
