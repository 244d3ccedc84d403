// Any bytes as a pack in memory: the listing, its tree, every entry read in the list's order and
// back, and the tails read in one pass must end with entries or messages, within small limits,
// never a fault; what an entry gives is loaded as the browser's preview loads it, by a loader
// its name or its place picks. Each input is also tried cut short and with bits flipped where the
// input says, since damaged packs (a download cut off, a bad disk) are what the reader meets most.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "browse/archive_folder.h"
#include "formats/archive.h"
#include "formats/load.h"

namespace {

// An entry's own name picks its loader; the others are tried by its place in the list, so each
// loader meets what damaged packs give whatever names the fuzzer finds.
void LoadEntry(const std::string& name, std::size_t place, const std::vector<std::uint8_t>& bytes) {
  static const char* const kNames[] = {"a.ans", "a.bin", "a.xb",  "a.pcb",
                                       "a.adf", "a.idf", "a.tnd", "a.txt"};
  formats::LoadOptions options;
  options.max_cells = std::size_t{1} << 18;
  for (const std::string& n : {name, std::string(kNames[place % std::size(kNames)])}) {
    const formats::Loaded loaded = formats::LoadArt(n, bytes, options);
    const formats::Canvas& c = loaded.canvas;
    if (c.cells.size() != static_cast<std::size_t>(c.width) * c.height * 2) __builtin_trap();
    if (c.cells.size() / 2 > options.max_cells) __builtin_trap();
  }
}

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
  auto read = [&](const formats::ArchiveEntry& e, std::size_t place, bool load) {
    formats::EntryData d = archive.ReadEntry(e.index);
    if (!d.error.empty() && !d.bytes.empty()) __builtin_trap();
    if (d.bytes.size() > limits.entry_bytes) __builtin_trap();
    if (load && d.error.empty()) LoadEntry(e.name, place, d.bytes);
  };
  for (const formats::ArchiveEntry& e : listing.entries) {
    if (all.size() < 16) read(e, all.size(), true);
    all.push_back(e.index);
  }
  // Back up the list: from the cache or a reopened reader.
  for (std::size_t k = all.size() < 16 ? all.size() : 16; k-- > 0;)
    read(listing.entries[k], k, false);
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
