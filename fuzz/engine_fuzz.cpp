// Any bytes, loaded as a picture file: the engine must keep its picture whole, never touch
// memory it does not own, and give what feeding the bytes one at a time gives, the judge of every
// short cut the load takes. Numbers of every length are played, in both profiles: their wraps
// are where the profiles differ.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/feed_every_byte.h"
#include "engine/picture.h"
#include "profile.h"
#include "support/terminate.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The row limit ends the program through the termination chain; here it ends only this input.
struct ProgramEnded {};
bool armed = false;
void EndThisInput() {
  armed = false;
  throw ProgramEnded{};
}

// Rows the fuzzer can afford. A picture that asks for more rows than this but no more than the
// collection holds is sound (the 32-bit profile may hold 134 million), only too big to fuzz.
constexpr std::int64_t kRowBudget = std::int64_t{1} << 20;

// Whether a number could ask for such a picture: every prefix of each digit run is tried, since
// the parameter text keeps only its first 255 bytes. In the 16-bit profile no value can.
bool AsksForTooManyRows(const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size;) {
    if (data[i] < '0' || data[i] > '9') {
      ++i;
      continue;
    }
    std::uint32_t value = 0;
    for (std::size_t k = 0; i < size && data[i] >= '0' && data[i] <= '9'; ++i, ++k) {
      if (k >= ByteString::kCapacity) continue;
      value = value * 10 + static_cast<std::uint32_t>(data[i] - '0');
      const std::int64_t v = static_cast<profile::Int>(value);
      const std::int64_t magnitude = v < 0 ? -v : v;
      if (magnitude >= kRowBudget && magnitude <= profile::kMaxCollectionSize) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (AsksForTooManyRows(data, size)) return -1;
  static const int fd = memfd_create("picture", 0);
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  const std::string name = "/proc/self/fd/" + std::to_string(fd);

  if (!armed) {
    AddExitProc(EndThisInput);
    armed = true;
  }
  TParserState state;
  TPicture picture(state);
  try {
    picture.LoadFile(ByteString(name));
  } catch (const ProgramEnded&) {
    return 0;
  }

  const TLineCollection& lines = picture.Lines();
  Check(picture.CurX() >= 1 && picture.CurX() <= 80);
  Check(picture.CurY() >= 1 && lines.Count() >= picture.CurY() + 1);
  Check(state.SeqState <= 2);
  for (profile::Int i = 0; i < lines.Count(); ++i) {
    const PictureLine& row = lines.At(i);
    Check(row.size() % 2 == 0 && row.size() <= 160);
    Check(row.IsNull() == (row.size() == 0));
  }

  TParserState fed_state;
  TPicture fed(fed_state);
  FeedEveryByte(fed, {data, size});  // the same rows as the load, so within the row limit too
  Check(fed.CurX() == picture.CurX() && fed.CurY() == picture.CurY());
  Check(fed.TextAttr == picture.TextAttr && fed.FillAttr == picture.FillAttr);
  Check(fed_state.SeqState == state.SeqState && fed_state.SeqParams == state.SeqParams);
  Check(fed_state.SavedX == state.SavedX && fed_state.SavedY == state.SavedY);
  const TLineCollection& fed_lines = fed.Lines();
  Check(fed_lines.Count() == lines.Count());
  for (profile::Int i = 0; i < lines.Count(); ++i) {
    const auto a = lines.At(i).bytes(), b = fed_lines.At(i).bytes();
    Check(std::equal(a.begin(), a.end(), b.begin(), b.end()));
  }
  return 0;
}
