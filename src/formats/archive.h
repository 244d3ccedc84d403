// Reads art packs (zip, 7z, rar, lha/lzh, tar.gz and friends) through libarchive, from a file
// (streamed, never whole in memory) or from bytes in memory (an archive inside an archive).
// Nothing is ever extracted: names are only names, entries are read into memory one at a time.
// Packs are hostile input, so every read is bounded by ArchiveLimits and every fault becomes a
// message rather than an exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

struct ArchiveLimits {
  // An entry that claims more, or inflates past it while read, is refused.
  std::uint64_t entry_bytes = std::uint64_t{64} << 20;
  // A pack whose entries claim more in total, or whose listing inflates past it, is refused.
  std::uint64_t listing_bytes = std::uint64_t{1} << 30;
  // A listing with more entries than this stops there (each name costs memory).
  std::size_t entries = 1'000'000;
};

struct ArchiveEntry {
  std::string name;        // the path as the archive stores it: raw bytes, any byte allowed
  std::uint64_t size = 0;  // the size the archive declares; 0 when it does not say
  bool size_known = false;
  bool folder = false;
  std::size_t index = 0;  // position in the archive; what ReadEntry takes
};

struct ArchiveListing {
  std::vector<ArchiveEntry> entries;
  // Why the listing stopped early or was refused (damaged, a bomb, not an archive); the entries
  // read before the fault stay listed, except for a refused pack whose entries are dropped.
  std::string error;
};

struct EntryData {
  std::vector<std::uint8_t> bytes;
  std::string error;  // non-empty: nothing usable was read (bytes empty)
};

class Archive {
 public:
  // Nothing is read until List(); errors (a missing file) show there.
  static Archive FromFile(std::string path, ArchiveLimits limits = {});
  static Archive FromMemory(std::vector<std::uint8_t> bytes, ArchiveLimits limits = {});

  // Another handle on the same pack, for another thread: it shares the pack's bytes and keeps a
  // copy of the listing, but reads on its own. Each handle is used by one thread at a time.
  Archive Another() const;

  // Reads the headers once and keeps them; later calls return the same listing.
  const ArchiveListing& List();

  // One entry's bytes, up to the entry limit.
  EntryData ReadEntry(std::size_t index);

  // The last `tail` bytes of each of the given entries (all of a shorter one), read in one pass
  // over the archive: what a SAUCE column needs without holding whole entries. The result is in
  // the order of `indices`.
  std::vector<EntryData> ReadTails(std::span<const std::size_t> indices, std::size_t tail);

  const ArchiveLimits& Limits() const { return limits_; }

 private:
  struct Source;
  explicit Archive(std::shared_ptr<const Source> source, ArchiveLimits limits);

  std::shared_ptr<const Source> source_;
  ArchiveLimits limits_;
  ArchiveListing listing_;
  bool listed_ = false;
};

// Whether a name (by its extension, any case) or a file's first bytes (by their signature) say
// "archive". `head` may be empty: listing a folder reads no file, so the name decides there.
bool LooksLikeArchive(std::string_view name, std::span<const std::uint8_t> head = {});

}  // namespace formats
