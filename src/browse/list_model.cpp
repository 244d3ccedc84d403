/*
 * Keeps the rows of a browsed level: which entries pass the filter, which is selected and which
 * part is in view. rows_ maps a visible row to an entry's index in the current location, while
 * details_ and asked_ are keyed by that index, so they survive a filter change but not a change of
 * level. Open, Activate and Back change level through Relist, which calls Refilter, which ends in
 * Scroll. Details are read either on demand or through a request taken here and stored later.
 */
#include "browse/list_model.h"

#include <algorithm>

namespace browse {

namespace {

// Title and ListingError return references, so they need an empty string that outlives the call.
const std::string kNothing;

char Folded(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// folded_text must already be in lower case, as only the name is folded here. Bytes outside A to Z
// are compared as they are.
bool Holds(const std::string& name, const std::string& folded_text) {
  if (folded_text.empty()) return true;
  auto found = std::search(name.begin(), name.end(), folded_text.begin(), folded_text.end(),
                           [](char a, char b) { return Folded(a) == b; });
  return found != name.end();
}

}  // namespace

ListModel::ListModel(formats::ArchiveLimits limits) : nav_(limits) {}

ListModel::Result ListModel::Open(const std::string& path) {
  Navigator::Opened opened = nav_.Open(path);
  Result result;
  result.error = opened.error;
  // On failure the filter and rows stay as they were. On success opened.file, if set, is the entry
  // to select.
  if (!opened.error.empty()) return result;
  filter_.clear();
  Relist(opened.file);
  result.file = opened.file.has_value();
  return result;
}

const std::string& ListModel::Title() const {
  return nav_.Empty() ? kNothing : nav_.Here().Title();
}

const std::string& ListModel::ListingError() const {
  return nav_.Empty() ? kNothing : nav_.Here().Error();
}

const Entry& ListModel::Row(std::size_t row) const {
  return nav_.Here().Entries().at(rows_.at(row));
}

const EntryDetails& ListModel::Details(std::size_t row) {
  std::size_t entry = rows_.at(row);
  auto found = details_.find(entry);
  if (found != details_.end()) return found->second;
  // In this mode nothing is read here: the caller gets a shared blank record until StoreDetails
  // has filled in the real one.
  if (defer_details_) {
    static const EntryDetails kUnread;
    return kUnread;
  }
  // Everything unread in view comes along, so an archive is walked once per screen, not per row.
  std::vector<std::size_t> wanted = {entry};
  std::size_t end = std::min(rows_.size(), top_ + view_height_);
  for (std::size_t r = top_; r < end; ++r) {
    if (rows_[r] != entry && !details_.count(rows_[r])) wanted.push_back(rows_[r]);
  }
  std::vector<EntryDetails> read = nav_.Here().Details(wanted);
  for (std::size_t k = 0; k < wanted.size(); ++k) details_[wanted[k]] = std::move(read[k]);
  return details_[entry];
}

// Collects the entries in view that have no details and were not asked for before on this level.
// Inserting into asked_ both tests and marks, so a second call for the same view gives nothing.
std::optional<ListModel::DetailsRequest> ListModel::TakeDetailsRequest() {
  if (nav_.Empty()) return std::nullopt;
  DetailsRequest request;
  request.level = level_;
  const std::size_t end = std::min(rows_.size(), top_ + view_height_);
  for (std::size_t r = top_; r < end; ++r) {
    const std::size_t entry = rows_[r];
    if (!details_.count(entry) && asked_.insert(entry).second) request.entries.push_back(entry);
  }
  if (request.entries.empty()) return std::nullopt;
  request.read = nav_.Here().DetailsReaderFor(request.entries);
  return request;
}

void ListModel::StoreDetails(const DetailsRequest& request, std::vector<EntryDetails> read) {
  // Entry indices mean something only within their level, so an answer that arrives after a change
  // of level is dropped.
  if (request.level != level_) return;
  for (std::size_t k = 0; k < request.entries.size() && k < read.size(); ++k) {
    details_[request.entries[k]] = std::move(read[k]);
  }
}

std::optional<std::size_t> ListModel::Selected() const {
  if (rows_.empty()) return std::nullopt;
  return selected_;
}

const Entry* ListModel::SelectedEntry() const {
  return rows_.empty() ? nullptr : &Row(selected_);
}

void ListModel::Select(std::size_t row) {
  if (rows_.empty()) return;
  selected_ = std::min(row, rows_.size() - 1);
  Scroll();
}

void ListModel::MoveBy(long delta) {
  if (rows_.empty()) return;
  long last = static_cast<long>(rows_.size()) - 1;
  // Computed in signed numbers so that a step past the top stops at 0: from row 2, -5 gives 0
  // instead of a huge index.
  long to = std::clamp(static_cast<long>(selected_) + delta, 0L, last);
  Select(static_cast<std::size_t>(to));
}

void ListModel::Home() {
  Select(0);
}

void ListModel::End() {
  if (!rows_.empty()) Select(rows_.size() - 1);
}

void ListModel::SetViewHeight(std::size_t rows) {
  // At least one row, so that Scroll can always bring the selection into view.
  view_height_ = std::max<std::size_t>(rows, 1);
  Scroll();
}

void ListModel::SetFilter(std::string text) {
  if (text.size() > kMaxFilter) text.resize(kMaxFilter);
  if (text == filter_) return;
  std::optional<std::size_t> keep;
  // Remembers the entry, not the row number, because rows shift when the filter changes.
  if (!rows_.empty()) keep = rows_[selected_];
  // A longer filter that starts with the old one can only drop rows.
  const bool narrower = text.size() > filter_.size() && text.starts_with(filter_);
  filter_ = std::move(text);
  Refilter(keep, !narrower);
}

ListModel::Result ListModel::Activate() {
  Result result;
  const Entry* e = SelectedEntry();
  if (e == nullptr) return result;
  switch (e->kind) {
    case EntryKind::kFile:
      result.file = true;
      return result;
    // The parent row acts as Back, which also selects the folder just left.
    case EntryKind::kParent:
      if (!Back()) result.error = "there is no way up from here";
      return result;
    default:
      break;
  }
  result.error = nav_.Enter(rows_[selected_]);
  // If entering fails, the list, filter and selection stay as they are.
  if (result.error.empty()) {
    filter_.clear();
    Relist(std::nullopt);
  }
  return result;
}

bool ListModel::Back() {
  std::optional<std::string> left = nav_.Up();
  if (!left) return false;
  filter_.clear();
  std::optional<std::size_t> select;
  // Looks for the entry just left by its name, so the selection lands where the user came from.
  // The parent row is passed over, and without a match the first row is selected.
  const auto& entries = nav_.Here().Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].kind != EntryKind::kParent && entries[i].name == *left) {
      select = i;
      break;
    }
  }
  Relist(select);
  return true;
}

EntryBytes ListModel::ReadSelected() {
  if (rows_.empty()) {
    EntryBytes none;
    none.error = "nothing is selected";
    return none;
  }
  return Read(selected_);
}

EntryBytes ListModel::Read(std::size_t row) {
  return nav_.Here().Read(rows_.at(row));
}

Location::EntryReader ListModel::SelectedReader() {
  return ReaderFor(selected_);
}

Location::EntryReader ListModel::ReaderFor(std::size_t row) {
  // Covers the empty list too: selected_ is 0 there, so SelectedReader gives null.
  if (row >= rows_.size()) return nullptr;
  return nav_.Here().ReaderFor(rows_[row]);
}

void ListModel::Relist(std::optional<std::size_t> select_entry) {
  details_.clear();
  asked_.clear();
  // The new number makes requests still under way out of date; StoreDetails compares it.
  ++level_;
  selected_ = 0;
  top_ = 0;
  Refilter(select_entry);
}

void ListModel::Refilter(std::optional<std::size_t> keep_entry, bool all) {
  std::string folded = filter_;
  for (char& c : folded) c = Folded(c);
  const auto& entries = nav_.Here().Entries();
  auto keep_if_shown = [&](std::size_t i) {
    // With a filter set, the parent row is hidden and other entries need a match in their name.
    bool shown = filter_.empty();
    if (entries[i].kind != EntryKind::kParent && !shown) {
      ++names_tested_;
      shown = Holds(entries[i].name, folded);
    }
    if (shown) rows_.push_back(i);
  };
  if (all) {
    rows_.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) keep_if_shown(i);
  } else {
    // When narrowing, only the rows shown so far are tested again. The clear that follows makes
    // sure rows_ is empty, which a move alone does not promise.
    const std::vector<std::size_t> before = std::move(rows_);
    rows_.clear();
    for (std::size_t i : before) keep_if_shown(i);
  }
  selected_ = 0;
  if (keep_entry) {
    auto at = std::find(rows_.begin(), rows_.end(), *keep_entry);
    // An entry that the filter removed cannot stay selected; the first row takes its place.
    if (at != rows_.end()) selected_ = static_cast<std::size_t>(at - rows_.begin());
  }
  Scroll();
}

void ListModel::Scroll() {
  if (rows_.empty()) {
    selected_ = top_ = 0;
    return;
  }
  // Moves the view just far enough to include the selection: with a height of 10 and top 0,
  // selecting row 15 gives top 6, so rows 6 to 15 show.
  if (selected_ < top_) top_ = selected_;
  if (selected_ >= top_ + view_height_) top_ = selected_ - view_height_ + 1;
  // No blank rows below the last entry while there are rows above the view.
  if (rows_.size() >= view_height_)
    top_ = std::min(top_, rows_.size() - view_height_);
  else
    top_ = 0;
}

}  // namespace browse
