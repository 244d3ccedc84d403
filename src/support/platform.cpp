// The helpers whose forms differ only in the profile's constants.
#include <sys/stat.h>

#include <cstring>

#include "file_name.h"
#include "platform.h"
#include "profile.h"

std::string HostFileName(const ByteString& name) {
  std::size_t length = name.size();
  if (profile::kFileNameLimit != 0) length = std::min(length, profile::kFileNameLimit);
  const void* nul = std::memchr(name.data(), 0, length);
  if (nul != nullptr) length = static_cast<const std::uint8_t*>(nul) - name.data();
  return std::string(reinterpret_cast<const char*>(name.data()), length);
}

bool FileExists(const ByteString& name) {
  struct stat attributes {};
  if (stat(HostFileName(name).c_str(), &attributes) != 0) return false;
  return !S_ISDIR(attributes.st_mode);
}

namespace {

// Any byte at or below a blank separates arguments.
bool Separates(std::uint8_t b) {
  return b <= 0x20;
}

// The command tail as the shell would have handed it over: the arguments joined by blanks. Where
// quotes have meaning, an argument that a blank would split is put back in quotes, so it comes
// out again as the one argument it was.
ByteString CommandTail(int argc, const char* const* argv) {
  ByteString tail;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg(argv[i]);
    if (i > 1) tail.push_back(0x20);
    bool quote = profile::kQuotedArguments && std::any_of(arg.begin(), arg.end(), [](char c) {
                   return Separates(static_cast<std::uint8_t>(c));
                 });
    if (quote) tail.push_back(0x22);
    tail += arg;
    if (quote) tail.push_back(0x22);
  }
  return tail;
}

}  // namespace

ByteString FirstArgument(int argc, const char* const* argv) {
  ByteString tail = CommandTail(argc, argv);
  std::size_t i = 0;
  while (i < tail.size() && Separates(tail[i])) ++i;
  ByteString argument;
  bool quoted = false;
  for (; i < tail.size(); ++i) {
    std::uint8_t b = tail[i];
    if (profile::kQuotedArguments && b == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && Separates(b)) break;
    argument.push_back(b);
  }
  return argument;
}
