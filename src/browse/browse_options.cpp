/*
 * Parses the command line into one result struct: an action, a path and a pace, with defaults
 * standing for whatever is not given. Nothing is printed here; a usage error comes back as text
 * for the caller.
 */
#include "browse/browse_options.h"

#include <getopt.h>

#include <charconv>
#include <string>

namespace browse {

namespace {

// Above the range of a char, so it cannot collide with a short option's letter.
enum : int { kOptBaud = 0x100 };

constexpr option kLongOptions[] = {
    {"baud", required_argument, nullptr, kOptBaud},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

BrowseCommandLine UsageError(std::string message) {
  BrowseCommandLine result;
  result.action = BrowseCommandLine::Action::kUsageError;
  result.error = std::move(message);
  return result;
}

}  // namespace

BrowseCommandLine ParseBrowseCommandLine(int argc, char* const* argv) {
  BrowseCommandLine result;
  // Zero makes glibc's getopt start afresh, so the parser can run more than once in a process;
  // opterr = 0 keeps getopt from printing.
  optind = 0;
  opterr = 0;
  for (;;) {
    // The "+" stops at the first argument that is not an option, so "art --baud 300" leaves three
    // arguments and fails as more than one path.
    const int c = getopt_long(argc, argv, "+h", kLongOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'h':
        result.action = BrowseCommandLine::Action::kHelp;
        return result;
      case kOptBaud: {
        const std::string_view text(optarg);
        std::uint32_t value = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text == "unpaced") {
          value = 0;
        } else if (ec != std::errc() || ptr != text.data() + text.size()) {
          return UsageError("invalid baud rate '" + std::string(text) + "'");
        }
        result.baud = value;
        break;
      }
      case ':':
        return UsageError("option '" + std::string(argv[optind - 1]) + "' requires an argument");
      default:
        return UsageError("unrecognized option '" + std::string(argv[optind - 1]) + "'");
    }
  }
  if (argc - optind > 1) return UsageError("only one path may be given");
  if (optind < argc) result.path = argv[optind];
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
         "  --help     show this help and exit\n"
         "\n"
         "Keys: F1 in the program lists them all.\n";
}

}  // namespace browse
