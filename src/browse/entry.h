// One row of the browser's list and what is learnt about it later: a folder on disk or in an
// archive lists its entries at once from names alone, and sizes and SAUCE records are read only
// for the rows someone looks at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/archive.h"
#include "formats/sauce.h"

namespace browse {

// Where a name's bytes come from, which decides how bytes that are not UTF-8 read.
enum class NameSource : std::uint8_t {
  kDisk,  // file names: UTF-8, anything else shown as \xNN
  kPack,  // names in packs: UTF-8, else code page 437 as DOS packs store it
};

// In list order: the way up first, then folders, then archives, files and the rest together.
// kOther is what is not a regular file (a FIFO, a device, a socket, a link to one of those or to
// nothing): listed with its kind, never opened.
enum class EntryKind { kParent, kFolder, kArchive, kFile, kOther };

struct Entry {
  EntryKind kind = EntryKind::kFile;
  // Raw bytes as the folder or archive holds them; may hold control bytes, "../" or any
  // encoding. Nothing ever opens it as a path outside its level. Views draw Shown().
  std::string name;
  // Known at listing for archive entries (the declared size); for files on disk it comes with
  // EntryDetails, so listing a folder needs no call per file.
  std::optional<std::uint64_t> size;
  // The level's own handle: the archive's entry index, or the position in the folder's reading.
  std::size_t ref = 0;
  // Where the name comes from, which decides how its bytes are drawn.
  NameSource source = NameSource::kDisk;
  // For kOther: what it is, in a few words ("FIFO", "link to a character device").
  const char* other = "";

  // The name as the views draw it: code page 437 cells (see CellName). Made when drawn, so a
  // listing of 100,000 names holds each name once.
  std::string Shown() const;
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

// Sorts in ListOrder, each name folded once rather than at every comparison.
void SortEntries(std::vector<Entry>& entries);

// A name as code page 437 cells for the views, which draw nothing else: ASCII stays; a character
// of well-formed UTF-8 becomes its code page 437 cell where it has one (caf\xc3\xa9 draws as
// "café") and \u with its hex code where it has none; control codes (C0, DEL, C1) and, on disk,
// bytes that are not UTF-8 become \xNN, so no name can act on a terminal or pass for another.
std::string CellName(std::string_view raw, NameSource source);

}  // namespace browse
