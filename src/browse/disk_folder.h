// A folder on disk: listed from what readdir says alone (one stat only for a symlink or a file
// system that does not give the kind), so a folder of 100,000 files lists at once; sizes and
// SAUCE records are read for the rows asked about, the record from the file's last bytes only.
#pragma once

#include <string>
#include <vector>

#include "browse/location.h"

namespace browse {

class DiskFolder : public Location {
 public:
  DiskFolder(std::string path, const formats::ArchiveLimits& limits);

  const std::string& Title() const override { return title_; }
  const std::vector<Entry>& Entries() const override { return entries_; }
  const std::string& Error() const override { return error_; }
  EntryBytes Read(std::size_t entry) override;
  std::vector<EntryDetails> Details(std::span<const std::size_t> entries) override;
  std::unique_ptr<Location> Enter(std::size_t entry, std::string& error) override;

 private:
  std::string PathOf(std::size_t entry) const;

  std::string path_;
  std::string title_;  // the path as drawn
  formats::ArchiveLimits limits_;
  std::vector<Entry> entries_;
  std::string error_;
};

}  // namespace browse
