// The stack of levels the user has walked through: a folder on disk at the bottom, then archives
// and folders inside them. Going up from the bottom folder lists its parent in its place.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browse/location.h"
#include "formats/archive.h"

namespace browse {

class Navigator {
 public:
  explicit Navigator(formats::ArchiveLimits limits = {});

  struct Opened {
    std::string error;  // the path cannot be listed at all; nothing changed then
    // The path named a file that is not an archive: its folder is listed and this is the file's
    // entry there (for the program to show it at once).
    std::optional<std::size_t> file;
  };
  // Starts over at PATH: a folder, an archive (listed inside the folder holding it, so going up
  // shows that folder) or any other file (its folder, with `file` set).
  Opened Open(const std::string& path);

  Location& Here() { return *levels_.back(); }
  const Location& Here() const { return *levels_.back(); }
  bool Empty() const { return levels_.empty(); }

  // Opens a folder or archive entry of this level; the parent entry goes up. Returns an error
  // message and stays where it is when the entry cannot be opened (or is a plain file).
  std::string Enter(std::size_t entry);
  // Up one level. Returns the name of the entry left (to select it in the level above), or
  // nothing when there is no way up (the file system's root).
  std::optional<std::string> Up();
  // Whether the stack is no deeper than Open made it (the program's starting list).
  bool AtStart() const { return levels_.size() <= start_depth_; }

  const formats::ArchiveLimits& Limits() const { return limits_; }

 private:
  formats::ArchiveLimits limits_;
  // Shared, so a read handed to another thread may keep its level while it runs.
  std::vector<std::shared_ptr<Location>> levels_;
  std::vector<std::string> entered_;  // the name entered from each level below the top
  std::string bottom_;                // the folder on disk at the bottom of the stack
  std::size_t start_depth_ = 0;
};

}  // namespace browse
