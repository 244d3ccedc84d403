// One level of the browser: a folder on disk, an archive's root or a folder inside an archive.
// A level lists its entries when made; reading bytes, sizes and SAUCE records happens on demand.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "browse/entry.h"
#include "formats/archive.h"

namespace browse {

class Location {
 public:
  virtual ~Location() = default;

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
