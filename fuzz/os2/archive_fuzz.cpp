// Any bytes as a pack in memory: the listing, its tree, every entry read and the tails read in
// one pass must end with entries or messages, within small limits, never a fault.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "browse/archive_folder.h"
#include "formats/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  formats::ArchiveLimits limits;
  limits.entry_bytes = 1 << 20;
  limits.listing_bytes = 8 << 20;
  limits.entries = 4096;
  formats::Archive archive =
      formats::Archive::FromMemory(std::vector<std::uint8_t>(data, data + size), limits);
  const formats::ArchiveListing& listing = archive.List();
  browse::PackTree tree = browse::PackTree::Build(listing.entries);
  (void)tree;
  std::vector<std::size_t> all;
  for (const formats::ArchiveEntry& e : listing.entries) {
    if (all.size() < 16) {
      formats::EntryData d = archive.ReadEntry(e.index);
      if (!d.error.empty() && !d.bytes.empty()) __builtin_trap();
      if (d.bytes.size() > limits.entry_bytes) __builtin_trap();
    }
    all.push_back(e.index);
  }
  for (const formats::EntryData& d : archive.ReadTails(all, 200)) {
    if (d.bytes.size() > 200) __builtin_trap();
  }
  return 0;
}
