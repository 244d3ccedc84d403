/*
 * Turns an archive's flat entry list into a tree and serves each tree node as a browsable level.
 * OpenArchive puts the archive in a shared Pack, builds the tree from its listing and returns the
 * level for node 0. Enter reuses that Pack for a subfolder, but reads a nested archive into memory
 * and gives it a Pack of its own. Callers name entries by position in entries_, where ref is a
 * node id for folders and an archive index for files.
 */
#include "browse/archive_folder.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "browse/sauce_tail.h"
#include "formats/sauce.h"

namespace browse {

namespace {

std::vector<std::string> Parts(const std::string& name) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Empty and "." parts are dropped, so "a//./b/" gives {"a", "b"}.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part == "..") return {name};
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = end + 1;
  }
  // Callers take back() of the result, so it must hold something: "" or "/" comes back as its own
  // single part.
  if (parts.empty()) parts.push_back(name);
  return parts;
}

}  // namespace

PackTree PackTree::Build(const std::vector<formats::ArchiveEntry>& entries) {
  PackTree tree;
  tree.nodes.push_back({});
  // Runs parallel to tree.nodes: by_name[id] maps the names of that node's subfolders to their
  // ids, so both must grow together.
  std::vector<std::map<std::string, std::size_t>> by_name(1);
  auto folder = [&](std::size_t parent, const std::string& name) {
    auto found = by_name[parent].find(name);
    if (found != by_name[parent].end()) return found->second;
    std::size_t id = tree.nodes.size();
    tree.nodes.push_back({name, parent, {}, {}});
    by_name.emplace_back();
    by_name[parent].emplace(name, id);
    // Goes through the index again because the push_back above may have moved the nodes.
    tree.nodes[parent].folders.push_back(id);
    return id;
  };
  for (const formats::ArchiveEntry& e : entries) {
    std::vector<std::string> parts = Parts(e.name);
    std::size_t node = 0;
    // Creates folders the archive never lists: "docs/a/x.txt" alone makes docs and a, and leaves
    // node at a.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) node = folder(node, parts[i]);
    if (e.folder) {
      folder(node, parts.back());
    } else {
      tree.nodes[node].files.push_back(e.index);
    }
  }
  return tree;
}

ArchiveFolder::ArchiveFolder(std::shared_ptr<Pack> pack, std::size_t node)
    : pack_(std::move(pack)), node_(node) {
  // Gathered from this node up to the root, so the title is built from it in reverse.
  std::vector<std::string> path;
  for (std::size_t n = node_; n != 0; n = pack_->tree.nodes[n].parent)
    path.push_back(pack_->tree.nodes[n].name);
  title_ = pack_->title;
  for (auto it = path.rbegin(); it != path.rend(); ++it)
    title_ += "/" + CellName(*it, NameSource::kPack);

  const PackTree::Node& here = pack_->tree.nodes[node_];
  const auto& listed = pack_->archive.List().entries;
  entries_.push_back({EntryKind::kParent, "..", std::nullopt, 0, NameSource::kPack});
  for (std::size_t id : here.folders) {
    entries_.push_back(
        {EntryKind::kFolder, pack_->tree.nodes[id].name, std::nullopt, id, NameSource::kPack});
  }
  for (std::size_t index : here.files) {
    const formats::ArchiveEntry& a = listed[index];
    std::string name = Parts(a.name).back();
    EntryKind kind = formats::LooksLikeArchive(name, {}) ? EntryKind::kArchive : EntryKind::kFile;
    std::optional<std::uint64_t> size;
    if (a.size_known) size = a.size;
    entries_.push_back({kind, std::move(name), size, index, NameSource::kPack});
  }
  // Positions are settled here and entries_ stays unchanged afterwards, which lets the reader
  // closures use it on another thread without locking it.
  SortEntries(entries_);
}

EntryBytes ArchiveFolder::Read(std::size_t entry) {
  return ReadThrough(pack_->archive, entry);
}

std::vector<EntryDetails> ArchiveFolder::Details(std::span<const std::size_t> entries) {
  return DetailsThrough(pack_->archive, entries);
}

std::shared_ptr<ArchiveFolder::Reader> ArchiveFolder::ReaderOf(
    std::shared_ptr<Reader> Pack::*which) {
  std::shared_ptr<Reader>& reader = (*pack_).*which;
  // Kept in the pack, so levels of one archive share the handle and its mutex. This check takes no
  // lock itself, so it must not run on two threads at once.
  if (!reader) reader.reset(new Reader{{}, pack_->archive.Another()});
  return reader;
}

Location::EntryReader ArchiveFolder::ReaderFor(std::size_t entry) {
  // Keeps the level and its pack alive until the closure is gone. The level must already be owned
  // by a shared_ptr, or shared_from_this throws.
  auto self = std::static_pointer_cast<const ArchiveFolder>(shared_from_this());
  return [self, reader = ReaderOf(&Pack::entry_reader), entry](const Stop&) {
    std::lock_guard lock(reader->mutex);
    return self->ReadThrough(reader->archive, entry);
  };
}

Location::DetailsReader ArchiveFolder::DetailsReaderFor(std::vector<std::size_t> entries) {
  auto self = std::static_pointer_cast<const ArchiveFolder>(shared_from_this());
  return
      [self, reader = ReaderOf(&Pack::details_reader), entries = std::move(entries)](const Stop&) {
        std::lock_guard lock(reader->mutex);
        return self->DetailsThrough(reader->archive, entries);
      };
}

EntryBytes ArchiveFolder::ReadThrough(formats::Archive& archive, std::size_t entry) const {
  const Entry& e = entries_.at(entry);
  // A folder's ref is a node id; read as an archive index it would fetch an unrelated entry.
  if (e.kind == EntryKind::kParent || e.kind == EntryKind::kFolder) {
    EntryBytes out;
    out.error = "a folder, not a file";
    return out;
  }
  return archive.ReadEntry(e.ref);
}

std::vector<EntryDetails> ArchiveFolder::DetailsThrough(
    formats::Archive& archive, std::span<const std::size_t> entries) const {
  std::vector<EntryDetails> out(entries.size());
  // For a folder, a file, a pack and a file, slots becomes {1, 3}, so tails[1] fills out[3].
  std::vector<std::size_t> files, slots;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const Entry& e = entries_.at(entries[k]);
    if (e.kind == EntryKind::kParent || e.kind == EntryKind::kFolder) continue;
    out[k].size = e.size;
    // A pack inside the pack holds no record worth inflating it whole for.
    if (e.kind == EntryKind::kArchive) continue;
    files.push_back(e.ref);
    slots.push_back(k);
  }
  std::vector<formats::EntryData> tails = archive.ReadTails(files, kSauceTailMax);
  for (std::size_t j = 0; j < tails.size(); ++j) {
    EntryDetails& d = out[slots[j]];
    if (!tails[j].error.empty()) {
      d.error = tails[j].error;
      // One failed tail marks just its own entry, which keeps the size set above.
      continue;
    }
    d.sauce = formats::ReadSauce(tails[j].bytes).sauce;
  }
  return out;
}

std::unique_ptr<Location> ArchiveFolder::Enter(std::size_t entry, std::string& error) {
  const Entry& e = entries_.at(entry);
  if (e.kind == EntryKind::kFolder) return std::make_unique<ArchiveFolder>(pack_, e.ref);
  if (e.kind != EntryKind::kArchive) {
    error = "not a folder or an archive";
    return nullptr;
  }
  formats::EntryData data = pack_->archive.ReadEntry(e.ref);
  if (!data.error.empty()) {
    error = data.error;
    return nullptr;
  }
  // The nested archive inherits the outer one's limits.
  auto level =
      OpenArchive(formats::Archive::FromMemory(std::move(data.bytes), pack_->archive.Limits()),
                  title_ + "/" + e.Shown());
  if (OnlyAnError(*level)) {
    error = level->Error();
    return nullptr;
  }
  return level;
}

std::unique_ptr<Location> OpenArchive(formats::Archive archive, std::string title) {
  auto pack = std::make_shared<ArchiveFolder::Pack>(
      ArchiveFolder::Pack{std::move(archive), {}, std::move(title), {}, {}, {}});
  // Listed only once the archive is in its final place in the pack. A listing error is kept beside
  // whatever entries were found.
  const formats::ArchiveListing& listing = pack->archive.List();
  pack->error = listing.error;
  pack->tree = PackTree::Build(listing.entries);
  return std::make_unique<ArchiveFolder>(std::move(pack), 0);
}

std::unique_ptr<Location> OpenArchiveFile(const std::string& path,
                                          const formats::ArchiveLimits& limits) {
  return OpenArchive(formats::Archive::FromFile(path, limits), CellName(path, NameSource::kDisk));
}

// The ".." entry doesn't count, since each ArchiveFolder adds one. An empty archive without an
// error gives false and opens as an empty level.
bool OnlyAnError(const Location& level) {
  return !level.Error().empty() &&
         std::none_of(level.Entries().begin(), level.Entries().end(),
                      [](const Entry& x) { return x.kind != EntryKind::kParent; });
}

}  // namespace browse
