// One level of the browser: a folder on disk, an archive's root or a folder inside an archive.
// A level lists its entries when made; reading bytes, sizes and SAUCE records happens on demand.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "browse/entry.h"
#include "formats/archive.h"

namespace browse {

class Location : public std::enable_shared_from_this<Location> {
 public:
  virtual ~Location() = default;

  // Reads for another thread: each holds what it reads (the level itself, or a reader of the
  // pack of its own), so it may run while this level is used, left or gone. `stop` says the
  // answer is no longer wanted; a reader may look at it and end early.
  using Stop = std::atomic<bool>;
  using EntryReader = std::function<EntryBytes(const Stop& stop)>;
  using DetailsReader = std::function<std::vector<EntryDetails>(const Stop& stop)>;
  // By default the level itself reads, which suits a level whose reads change nothing in it;
  // the level must be held by a shared_ptr.
  virtual EntryReader ReaderFor(std::size_t entry);
  virtual DetailsReader DetailsReaderFor(std::vector<std::size_t> entries);

  // Where this is, for a title: "/home/me/art", "/home/me/art/pack.zip/1996", its names as
  // drawn (see CellName).
  virtual const std::string& Title() const = 0;
  // Sorted by ListOrder; the parent entry ("..") first wherever there is a way up.
  virtual const std::vector<Entry>& Entries() const = 0;
  // Why the listing is empty or short (an unreadable folder, a damaged archive); empty if none.
  virtual const std::string& Error() const = 0;

  // The bytes of a file or an archive entry, bounded by the entry limit.
  virtual EntryBytes Read(std::size_t entry) = 0;
  // Size and SAUCE of the given entries, in their order; an archive reads them in one pass.
  virtual std::vector<EntryDetails> Details(std::span<const std::size_t> entries) = 0;
  // The level a folder or archive entry opens into; null with `error` set when it cannot.
  virtual std::unique_ptr<Location> Enter(std::size_t entry, std::string& error) = 0;
};

// The level for a path on disk: a folder lists its entries; an archive file its root.
std::unique_ptr<Location> OpenFolder(const std::string& path, const formats::ArchiveLimits& limits);
std::unique_ptr<Location> OpenArchiveFile(const std::string& path,
                                          const formats::ArchiveLimits& limits);

}  // namespace browse
