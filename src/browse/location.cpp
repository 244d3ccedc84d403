/*
 * Builds the default readers for a level; each holds a shared pointer to the level, keeping it
 * alive until the reader is gone.
 */
#include "browse/location.h"

namespace browse {

Location::EntryReader Location::ReaderFor(std::size_t entry) {
  std::shared_ptr<Location> self = shared_from_this();
  return [self, entry](const Stop&) { return self->Read(entry); };
}

Location::DetailsReader Location::DetailsReaderFor(std::vector<std::size_t> entries) {
  std::shared_ptr<Location> self = shared_from_this();
  return [self, entries = std::move(entries)](const Stop&) { return self->Details(entries); };
}

}  // namespace browse
