#include "engine/picture_json.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "engine/hex_text.h"

namespace {

// Writes the dump to a stream through a buffer of its own, a row at a time: a tall
// picture's JSON is twice its cells, and is never held whole.
class JsonOut {
 public:
  ~JsonOut() { Flush(); }
  explicit JsonOut(std::FILE* file) : file_(file) {}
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
    if (used_ > 0 && std::fwrite(buffer_.data(), 1, used_, file_) != used_) failed_ = true;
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
  std::FILE* file_;
};

}  // namespace

bool WritePictureJson(const TPicture& picture, std::FILE* file) {
  const TLineCollection& lines = picture.Lines();
  JsonOut out(file);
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
  return out.Flush() && std::fflush(file) == 0;
}
