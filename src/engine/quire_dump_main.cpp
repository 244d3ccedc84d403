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
#include "engine/hex_text.h"
#include "engine/picture.h"
#include "profile.h"
#include "support/platform.h"
#include "support/terminate.h"

namespace {

// Writes the dump to standard output through a buffer of its own, a row at a time: a tall
// picture's JSON is twice its cells, and is never held whole.
class JsonOut {
 public:
  ~JsonOut() { Flush(); }
  JsonOut() = default;
  JsonOut(const JsonOut&) = delete;
  JsonOut& operator=(const JsonOut&) = delete;

  void Text(std::string_view text) {
    Room(text.size());
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void Number(long long value) { Text(std::to_string(value)); }
  // Bytes as lowercase hex, two characters each.
  void Hex(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      Room(2);
      const std::size_t n = std::min(bytes.size(), (buffer_.size() - used_) / 2);
      hex_text::Write(buffer_.data() + used_, bytes.data(), n);
      used_ += 2 * n;
      bytes = bytes.subspan(n);
    }
  }
  // False once any write has failed.
  bool Flush() {
    if (used_ > 0 && std::fwrite(buffer_.data(), 1, used_, stdout) != used_) failed_ = true;
    used_ = 0;
    return !failed_;
  }

 private:
  void Room(std::size_t n) {
    if (buffer_.size() - used_ < n) Flush();
  }

  std::array<char, 1 << 16> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

// The picture as one JSON object; false when standard output could not take it all.
bool WritePictureJson(const TPicture& picture) {
  const TLineCollection& lines = picture.Lines();
  JsonOut out;
  out.Text("{\"cursor\":[");
  out.Number(picture.CurX());
  out.Text(",");
  out.Number(picture.CurY());
  out.Text("],\"textAttr\":");
  out.Number(picture.TextAttr);
  out.Text(",\"fillAttr\":");
  out.Number(picture.FillAttr);
  out.Text(",\"rows\":[");
  for (profile::Int i = 0; i < lines.Count(); ++i) {
    out.Text(i > 0 ? ",\"" : "\"");
    out.Hex(lines.At(i).bytes());
    out.Text("\"");
  }
  out.Text("]}\n");
  return out.Flush() && std::fflush(stdout) == 0;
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
  if (!WritePictureJson(picture)) {
    std::fprintf(stderr, "%s: cannot write the picture: %s\n", program.c_str(),
                 std::strerror(errno));
    Halt(1);
  }
  Halt(0);
}
