// Any bytes as a pack in memory: the listing, its tree, every entry read in the list's order and
// back, and the tails read in one pass must end with entries or messages, within small limits,
// never a fault. Each input is also tried cut short and with bits flipped where the input says,
// since damaged packs (a download cut off, a bad disk) are what the reader meets most.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "browse/archive_folder.h"
#include "formats/archive.h"

namespace {

void Exercise(std::vector<std::uint8_t> bytes) {
  formats::ArchiveLimits limits;
  limits.entry_bytes = 1 << 20;
  limits.listing_bytes = 8 << 20;
  limits.entries = 4096;
  limits.cache_bytes = 256 << 10;
  formats::Archive archive = formats::Archive::FromMemory(std::move(bytes), limits);
  const formats::ArchiveListing& listing = archive.List();
  browse::PackTree tree = browse::PackTree::Build(listing.entries);
  (void)tree;
  std::vector<std::size_t> all;
  auto read = [&](std::size_t index) {
    formats::EntryData d = archive.ReadEntry(index);
    if (!d.error.empty() && !d.bytes.empty()) __builtin_trap();
    if (d.bytes.size() > limits.entry_bytes) __builtin_trap();
  };
  for (const formats::ArchiveEntry& e : listing.entries) {
    if (all.size() < 16) read(e.index);
    all.push_back(e.index);
  }
  // Back up the list: from the cache or a reopened reader.
  for (std::size_t k = all.size() < 16 ? all.size() : 16; k-- > 0;) read(all[k]);
  for (const formats::EntryData& d : archive.ReadTails(all, 200)) {
    if (d.bytes.size() > 200) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> whole(data, data + size);
  Exercise(whole);
  if (size < 8) return 0;
  // The last two bytes choose where to cut and which bits to flip, so the fuzzer steers both.
  std::size_t choice = static_cast<std::size_t>(data[size - 1]) << 8 | data[size - 2];
  Exercise(std::vector<std::uint8_t>(data, data + choice % size));
  std::vector<std::uint8_t> flipped = whole;
  for (std::size_t k = 0; k < 4; ++k) {
    std::size_t at = (choice * 2654435761u + k * 40503u) % size;
    flipped[at] ^= static_cast<std::uint8_t>(1u << ((choice + k) % 8));
  }
  Exercise(std::move(flipped));
  return 0;
}
