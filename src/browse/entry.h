// One row of the browser's list and what is learnt about it later: a folder on disk or in an
// archive lists its entries at once from names alone, and sizes and SAUCE records are read only
// for the rows someone looks at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "formats/archive.h"
#include "formats/sauce.h"

namespace browse {

// In list order: the way up first, then folders, then archives and files together.
enum class EntryKind { kParent, kFolder, kArchive, kFile };

struct Entry {
  EntryKind kind = EntryKind::kFile;
  // Raw bytes as the folder or archive holds them; may hold control bytes, "../" or any
  // encoding. The views draw it as glyphs; nothing ever opens it as a path outside its level.
  std::string name;
  // Known at listing for archive entries (the declared size); for files on disk it comes with
  // EntryDetails, so listing a folder needs no call per file.
  std::optional<std::uint64_t> size;
  // The level's own handle: the archive's entry index, or the position in the folder's reading.
  std::size_t ref = 0;
};

struct EntryDetails {
  std::optional<std::uint64_t> size;
  std::optional<formats::SauceRecord> sauce;
  std::string error;  // why the size or the record could not be read (shown in the info panel)
};

// An entry's bytes for the preview, or a message saying why there are none.
using EntryBytes = formats::EntryData;

// Orders a listing: the parent first, then folders, then the rest, each by name without regard
// to ASCII case (bytes decide ties).
bool ListOrder(const Entry& a, const Entry& b);

}  // namespace browse
