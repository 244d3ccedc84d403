// A folder inside an archive. The archive's flat list of paths becomes a tree once, when the
// archive opens; each folder of it is a level sharing that tree. An archive entry opens as an
// archive of its own, read from memory.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "browse/location.h"
#include "formats/archive.h"

namespace browse {

// An archive's entries as folders of a tree, by the '/'-separated parts of their names. A name
// with a ".." part is not split: it stays one entry of the root, under its whole name.
struct PackTree {
  struct Node {
    std::string name;
    std::size_t parent = 0;
    std::vector<std::size_t> folders;  // node ids
    std::vector<std::size_t> files;    // archive entry indices
  };
  std::vector<Node> nodes;  // nodes[0] is the root

  static PackTree Build(const std::vector<formats::ArchiveEntry>& entries);
};

class ArchiveFolder : public Location {
 public:
  // A handle on the pack for reads on another thread, one thread at a time.
  struct Reader {
    std::mutex mutex;
    formats::Archive archive;
  };
  struct Pack {
    formats::Archive archive;
    PackTree tree;
    std::string title;  // where the archive itself is
    std::string error;  // the listing's
    // Previews and SAUCE columns each read through a handle of their own, made on first use,
    // so neither waits for the other and each reads forward on its own.
    std::shared_ptr<Reader> entry_reader, details_reader;
  };

  ArchiveFolder(std::shared_ptr<Pack> pack, std::size_t node);

  const std::string& Title() const override { return title_; }
  const std::vector<Entry>& Entries() const override { return entries_; }
  const std::string& Error() const override { return pack_->error; }
  EntryBytes Read(std::size_t entry) override;
  std::vector<EntryDetails> Details(std::span<const std::size_t> entries) override;
  std::unique_ptr<Location> Enter(std::size_t entry, std::string& error) override;
  EntryReader ReaderFor(std::size_t entry) override;
  DetailsReader DetailsReaderFor(std::vector<std::size_t> entries) override;

 private:
  std::shared_ptr<Reader> ReaderOf(std::shared_ptr<Reader> Pack::*which);
  // The level's reads through a given handle on its pack; they change nothing of the level.
  EntryBytes ReadThrough(formats::Archive& archive, std::size_t entry) const;
  std::vector<EntryDetails> DetailsThrough(formats::Archive& archive,
                                           std::span<const std::size_t> entries) const;

  std::shared_ptr<Pack> pack_;
  std::size_t node_;
  std::string title_;
  std::vector<Entry> entries_;
};

// The root of an archive (on disk or in memory), titled TITLE.
std::unique_ptr<Location> OpenArchive(formats::Archive archive, std::string title);

// Whether a level has nothing to show but its error (so entering it should be a message).
bool OnlyAnError(const Location& level);

}  // namespace browse
