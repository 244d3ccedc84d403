// quire-dump-<profile> FILE: loads FILE as the viewer does and prints the picture as one JSON
// object: {"cursor":[CurX,CurY],"textAttr":N,"fillAttr":N,"rows":["hex",...]}.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "engine/picture.h"
#include "engine/picture_json.h"
#include "profile.h"
#include "support/platform.h"
#include "support/terminate.h"

namespace {

// A name as it reaches standard error. On a terminal every byte shows as its glyph, so a crafted
// name cannot set the title, write the clipboard or make the terminal answer; elsewhere the
// bytes stay as they are, for scripts that read them.
std::string Shown(const ByteString& name) {
  std::string out;
  if (isatty(STDERR_FILENO) != 1) {
    out.assign(reinterpret_cast<const char*>(name.data()), name.size());
  } else {
    for (std::uint8_t b : name) out += console::Cp437Utf8(b);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  InstallFaultHandlers();
  const std::string program = std::string("quire-dump-") + profile::kName;
  const ByteString name = FirstArgument(argc, argv);
  if (name.empty()) {
    std::fprintf(stderr, "usage: %s FILE\n", program.c_str());
    Halt(2);
  }
  if (!FileExists(name)) {
    std::fprintf(stderr, "%s: file not found: %s\n", program.c_str(), Shown(name).c_str());
    Halt(1);
  }
  TPicture picture;
  picture.LoadFile(name);
  if (!WritePictureJson(picture, stdout)) {
    std::fprintf(stderr, "%s: cannot write the picture: %s\n", program.c_str(),
                 std::strerror(errno));
    Halt(1);
  }
  Halt(0);
}
