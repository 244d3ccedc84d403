// Any bytes, loaded as a picture file: the engine must keep its picture whole and never touch
// memory it does not own.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/picture.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// A parameter of ten digits or more can ask for a picture of a billion rows (or end the program
// with the row limit), which says nothing new and only exhausts the fuzzer's memory.
bool HasHugeNumber(const std::uint8_t* data, std::size_t size) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < size; ++i) {
    run = data[i] >= '0' && data[i] <= '9' ? run + 1 : 0;
    if (run >= 10) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (HasHugeNumber(data, size)) return -1;
  static const int fd = memfd_create("picture", 0);
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  const std::string name = "/proc/self/fd/" + std::to_string(fd);

  TParserState state;
  TPicture picture(state);
  picture.LoadFile(ByteString(name));

  const TLineCollection& lines = picture.Lines();
  Check(picture.CurX() >= 1 && picture.CurX() <= 80);
  Check(picture.CurY() >= 1 && lines.Count() >= picture.CurY() + 1);
  Check(state.SeqState <= 2);
  for (profile::Int i = 0; i < lines.Count(); ++i) {
    const PictureLine& row = lines.At(i);
    Check(row.size() % 2 == 0 && row.size() <= 160);
    Check(row.IsNull() == (row.size() == 0));
  }
  return 0;
}
