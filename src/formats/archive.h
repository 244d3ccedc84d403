// Reads art packs (zip, 7z, rar, lha/lzh, tar.gz and friends) through libarchive, from a file
// (streamed, never whole in memory) or from bytes in memory (an archive inside an archive).
// Nothing is ever extracted: names are only names, entries are read into memory one at a time.
// Packs are hostile input, so every read is bounded by ArchiveLimits and every fault becomes a
// message rather than an exception.
//
// An Archive keeps one reader open and reads forward: stepping down a list costs one entry, not
// every entry before it (a solid 7z decompresses everything ahead of what is wanted). Only going
// back reopens it. Where skipping an entry decodes it anyway (7z, rar, compressed tar), what was
// decoded is kept in a cache within ArchiveLimits::cache_bytes, so going back within it is free.
// Each Archive serialises its own calls (one lock per Archive, shared by its copies), so one
// Archive may be used from several threads. The handles made by Another() share one reader apart
// from this one's (reads of theirs wait for each other, never for this one's), and all share
// the cache.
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
  // What a reader keeps of entries decoded on the way to another (solid packs), in total.
  std::uint64_t cache_bytes = std::uint64_t{32} << 20;
};

struct ArchiveEntry {
  // The path: UTF-8 where the archive marks its names as Unicode (zip's flag, 7z, rar5, pax tar),
  // whatever the locale; otherwise the bytes as stored (old DOS packs: code page 437). Any byte
  // may appear, "../" and control codes included.
  std::string name;
  std::uint64_t size = 0;  // the size the archive declares; 0 when it does not say
  bool size_known = false;
  bool folder = false;
  std::size_t index = 0;  // position in the archive; what ReadEntry takes
};

struct ArchiveListing {
  std::vector<ArchiveEntry> entries;
  // Why the listing stopped early or was refused (damaged, cut short, encrypted names, a bomb, not
  // an archive); the entries read before the fault stay listed, except for a refused pack whose
  // entries are dropped. An entry claiming more than the entry limit is listed (and refused when
  // read); it does not refuse the pack.
  std::string error;
};

struct EntryData {
  std::vector<std::uint8_t> bytes;
  // Non-empty: nothing usable was read (bytes empty). An entry that does not fit in the memory
  // left says so here rather than ending the program.
  std::string error;
};

class Archive {
 public:
  // Nothing is read until List(); errors (a missing file) show there.
  static Archive FromFile(std::string path, ArchiveLimits limits = {});
  static Archive FromMemory(std::vector<std::uint8_t> bytes, ArchiveLimits limits = {});

  // Another handle on the same pack, for another thread: it shares the pack's bytes, the cache
  // of decoded entries and the listing, and reads apart from this handle (see above).
  Archive Another() const;

  // Reads the headers once and keeps them; later calls return the same listing.
  const ArchiveListing& List();

  // One entry's bytes, up to the entry limit.
  EntryData ReadEntry(std::size_t index);

  // The last `tail` bytes of each of the given entries (all of a shorter one), read in one pass
  // forward: what a SAUCE column needs. The result is in the order of `indices`.
  std::vector<EntryData> ReadTails(std::span<const std::size_t> indices, std::size_t tail);

  const ArchiveLimits& Limits() const { return limits_; }

  // How often the reader was opened (the listing aside): what a walk down the list costs.
  std::size_t Reopens() const;

  // Where the bytes come from and the reader's state: known to archive.cpp alone.
  struct Source;
  struct State;

 private:
  explicit Archive(std::shared_ptr<const Source> source, ArchiveLimits limits);

  std::shared_ptr<const Source> source_;
  ArchiveLimits limits_;
  // Shared by copies, which read through the same reader.
  std::shared_ptr<State> state_;
};

// Whether `bytes` more memory can be had now. The program ends on memory it cannot get; a reader
// that asks first can refuse the one entry that does not fit and go on.
bool CanAllocate(std::size_t bytes);

// Whether a name (by its extension, any case) or a file's first bytes (by their signature) say
// "archive". `head` may be empty: listing a folder reads no file, so the name decides there.
bool LooksLikeArchive(std::string_view name, std::span<const std::uint8_t> head = {});

}  // namespace formats
