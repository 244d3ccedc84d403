/*
 * Turns the program's arguments into a BrowseCommandLine. ParseBrowseCommandLine lets the shared
 * scanner walk argv against the option table; the scanner hands --baud's value back through a
 * lambda to TakeBaud, which writes the pace straight into the result. What is not given keeps the
 * struct's default.
 */
#include "browse/browse_options.h"

#include "support/command_line.h"

namespace browse {

namespace {

enum : int { kOptBaud };

// The paces --baud takes besides 0 (unpaced): those of the serial lines art was drawn for.
constexpr std::uint64_t kLowestBaud = 300;
constexpr std::uint64_t kHighestBaud = 115200;

constexpr command_line::Option kOptions[] = {
    {"baud", 0, true, kOptBaud},
};

// Starts from a fresh result, so a path or pace already taken does not travel with the error.
BrowseCommandLine UsageError(std::string message) {
  BrowseCommandLine result;
  result.action = command_line::Action::kUsageError;
  result.error = std::move(message);
  return result;
}

// --baud's value into baud, or the message for it.
std::string TakeBaud(std::string_view text, std::uint32_t& baud) {
  std::uint64_t value = 0;
  // Zero lies below the lowest pace, so it is matched before the range check, which would refuse
  // it: 0 passes, 299 does not, 300 does.
  if (text == "0" || text == "unpaced")
    value = 0;
  else if (!command_line::WholeNumber(text, kLowestBaud, kHighestBaud, value))
    return command_line::BadValue(
        "baud rate", text,
        "0, unpaced or " + command_line::WholeNumberRange(kLowestBaud, kHighestBaud));
  // The cast loses nothing, as the value is 0 or at most 115200. A refused value returns earlier
  // and leaves baud as it was.
  baud = static_cast<std::uint32_t>(value);
  return "";
}

}  // namespace

BrowseCommandLine ParseBrowseCommandLine(int argc, char* const* argv) {
  BrowseCommandLine result;
  // The lambda ignores the option's id because the table holds one option with a value; a second
  // one would have to be told apart there.
  const command_line::Scan scan = command_line::ScanCommandLine(
      argc, argv, kOptions,
      [&](int, std::string_view value) { return TakeBaud(value, result.baud); });
  result.action = scan.action;
  if (scan.action != command_line::Action::kRun) {
    result.error = scan.error;
    return result;
  }
  if (scan.operands.size() > 1) return UsageError("one path at most may be given");
  if (!scan.operands.empty()) result.path = scan.operands.front();
  return result;
}

std::string_view BrowseHelp() {
  return "Usage: quire-browse [--baud N] [PATH]\n"
         "Browse ANSI art in a folder or an art pack (zip, 7z, rar, lha, tar.gz): a list with\n"
         "SAUCE columns, a preview and the SAUCE fields of the selected file. PATH is a folder,\n"
         "an archive or a file (shown at once); the current folder by default.\n"
         "\n"
         "  --baud N   play (P) starts at N baud (300 to 115200; 0 or 'unpaced': no pacing);\n"
         "             9600 by default\n"
         "  -h, --help show this help and exit\n"
         "  --version  show the version and exit\n"
         "\n"
         "Keys: F1 in the program lists them all.\n";
}

}  // namespace browse
