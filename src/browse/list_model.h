// The list as the views see it: the current level's entries after the name filter, the selected
// row and the first row in view, and the details (size, SAUCE) of the rows in view, read when
// first asked for and kept. No terminal here: views draw from it and feed it keys' meanings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "browse/entry.h"
#include "browse/navigator.h"
#include "formats/archive.h"

namespace browse {

class ListModel {
 public:
  explicit ListModel(formats::ArchiveLimits limits = {});

  struct Result {
    std::string error;  // shown in a message box; the list stays as it was
    bool file = false;  // the selection is a file the program should show in full
  };
  // Starts at PATH (see Navigator::Open); a plain file is selected and `file` set.
  Result Open(const std::string& path);

  // Where the list is and why it may be empty.
  const std::string& Title() const;
  const std::string& ListingError() const;
  bool AtStart() const { return nav_.AtStart(); }

  // Rows after the filter.
  std::size_t RowCount() const { return rows_.size(); }
  const Entry& Row(std::size_t row) const;
  // Size and SAUCE of a row, read on first request together with the other unread rows in view.
  // Deferred, nothing is read here: an unread row is an empty record until StoreDetails.
  const EntryDetails& Details(std::size_t row);

  // Details read away from the interface: the unread rows in view not yet asked for, with what
  // reads them. The answer is stored only into the level it was asked for.
  void DeferDetails(bool on) { defer_details_ = on; }
  struct DetailsRequest {
    std::uint64_t level = 0;
    std::vector<std::size_t> entries;
    Location::DetailsReader read;
  };
  std::optional<DetailsRequest> TakeDetailsRequest();
  void StoreDetails(const DetailsRequest& request, std::vector<EntryDetails> read);
  // Counts the levels shown, so answers for a level left can be told apart.
  std::uint64_t Level() const { return level_; }

  // Selection and scrolling; the selection always stays in view.
  std::optional<std::size_t> Selected() const;
  const Entry* SelectedEntry() const;
  void Select(std::size_t row);
  void MoveBy(long delta);  // arrows (+-1) and pages (+-ViewHeight()), clamped at the ends
  void Home();
  void End();
  void SetViewHeight(std::size_t rows);
  std::size_t ViewHeight() const { return view_height_; }
  std::size_t Top() const { return top_; }

  // Shows only entries whose name holds TEXT (ASCII case ignored); the parent row stays only
  // while the filter is empty. The selection keeps its entry when it still shows. TEXT is cut
  // to kMaxFilter bytes, and a filter that grows tests only the rows it already shows, so a
  // key costs the same however long the filter is (a pasted megabyte stays cheap).
  void SetFilter(std::string text);
  const std::string& Filter() const { return filter_; }
  static constexpr std::size_t kMaxFilter = 255;
  // Names tested against filters so far: the filter's cost, for tests.
  std::size_t NamesTested() const { return names_tested_; }

  // Enter on the selection: a folder or archive opens (error set if it cannot); a file sets
  // `file`; the parent row goes up.
  Result Activate();
  // Up one level with the entry left selected; false when there is no way up.
  bool Back();

  // The selected row's bytes for the preview, or why there are none.
  EntryBytes ReadSelected();
  EntryBytes Read(std::size_t row);
  // What reads the selected row on another thread; null when nothing is selected.
  Location::EntryReader SelectedReader();
  // What reads a row on another thread; null past the last row.
  Location::EntryReader ReaderFor(std::size_t row);

 private:
  void Relist(std::optional<std::size_t> select_entry);
  // Keeps the rows (all the level's entries when all is set) whose names hold the filter.
  void Refilter(std::optional<std::size_t> keep_entry, bool all = true);
  void Scroll();

  Navigator nav_;
  std::vector<std::size_t> rows_;                // entry index of each visible row
  std::map<std::size_t, EntryDetails> details_;  // by entry index, for this level
  std::set<std::size_t> asked_;                  // entries a deferred read was asked for
  bool defer_details_ = false;
  std::uint64_t level_ = 0;
  std::string filter_;
  std::size_t selected_ = 0;
  std::size_t top_ = 0;
  std::size_t view_height_ = 20;
  std::size_t names_tested_ = 0;
};

}  // namespace browse
