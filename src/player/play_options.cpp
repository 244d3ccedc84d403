/*
 * Turns quire-play's argument list into options and file names, and tells beforehand whether a
 * named file can be played. The scanner walks argv against the option table and hands each match
 * to a callback that fills the options or answers with an error text. The file check is separate:
 * parsing never touches the disk, so the caller runs the check on each name afterwards.
 */
#include "player/play_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "support/command_line.h"
#include "support/shown_name.h"

namespace player {

namespace {

enum : int { kOptBaud, kOptIce, kOptNoIce, kOptInfo };

// The third field marks an option that takes a value, the last is the id that TakeOption switches
// on; a new option needs a row here, a case there and a line in PlayHelp.
constexpr command_line::Option kOptions[] = {
    {"baud", 0, true, kOptBaud},
    {"ice", 0, false, kOptIce},
    {"no-ice", 0, false, kOptNoIce},
    {"info", 0, false, kOptInfo},
};

// Any pace a 32-bit count of bits a second holds: the player's own use knows no bound.
constexpr std::uint64_t kMaxBaud = std::numeric_limits<std::uint32_t>::max();

// Answers an empty string when the option is accepted, otherwise the error text.
std::string TakeOption(int id, std::string_view value, PlayOptions& o) {
  switch (id) {
    case kOptBaud: {
      std::uint64_t baud = 0;
      // Zero is refused because a baud of 0 in PlayOptions means no pacing; the upper bound keeps
      // the cast below from losing bits.
      if (!command_line::WholeNumber(value, 1, kMaxBaud, baud))
        return command_line::BadValue("baud rate", value,
                                      command_line::WholeNumberRange(1, kMaxBaud));
      o.baud = static_cast<std::uint32_t>(baud);
      return "";
    }
    case kOptIce:
      // Each of the pair clears the other, so "--ice --no-ice" ends with only no_ice set.
      o.ice = true;
      o.no_ice = false;
      return "";
    case kOptNoIce:
      o.ice = false;
      o.no_ice = true;
      return "";
    case kOptInfo:
      o.info = true;
      return "";
  }
  return "";
}

ParsedCommandLine UsageError(std::string message) {
  ParsedCommandLine result;
  result.action = command_line::Action::kUsageError;
  result.error = std::move(message);
  return result;
}

}  // namespace

ParsedCommandLine ParsePlayCommandLine(int argc, char* const* argv) {
  ParsedCommandLine result;
  const command_line::Scan scan = command_line::ScanCommandLine(
      argc, argv, kOptions,
      [&](int id, std::string_view value) { return TakeOption(id, value, result.options); });
  result.action = scan.action;
  // This comes before the check for files, so a command line that only asks for help is not
  // refused for naming none.
  if (scan.action != command_line::Action::kRun) {
    result.error = scan.error;
    return result;
  }
  result.options.files = scan.operands;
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
         "  --version  show the version and end\n"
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
  // O_NONBLOCK keeps a FIFO without a writer from blocking the check. A directory opens for
  // reading without an error, hence the fstat below.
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
