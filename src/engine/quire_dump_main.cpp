// quire-dump-<profile> FILE: loads FILE as the viewer does and prints the picture as one JSON
// object: {"cursor":[CurX,CurY],"textAttr":N,"fillAttr":N,"rows":["hex",...]}.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/cp437.h"
#include "engine/picture.h"
#include "profile.h"
#include "support/platform.h"
#include "support/terminate.h"

namespace {

void AppendNumber(std::string& out, long long value) {
  out += std::to_string(value);
}

std::string PictureJson(const TPicture& picture) {
  static constexpr char kHex[] = "0123456789abcdef";
  const TLineCollection& lines = picture.Lines();
  std::string out = "{\"cursor\":[";
  AppendNumber(out, picture.CurX());
  out += ',';
  AppendNumber(out, picture.CurY());
  out += "],\"textAttr\":";
  AppendNumber(out, picture.TextAttr);
  out += ",\"fillAttr\":";
  AppendNumber(out, picture.FillAttr);
  out += ",\"rows\":[";
  for (profile::Int i = 0; i < lines.Count(); ++i) {
    if (i > 0) out += ',';
    out += '"';
    for (std::uint8_t b : lines.At(i).bytes()) {
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
    out += '"';
  }
  out += "]}\n";
  return out;
}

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
  const std::string json = PictureJson(picture);
  std::fwrite(json.data(), 1, json.size(), stdout);
  Halt(0);
}
