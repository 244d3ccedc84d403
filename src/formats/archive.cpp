#include "formats/archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstring>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace formats {

// What a reader is opened on: the bytes when in_memory is set, otherwise the path. Archives hold
// it as shared and const, so copying an Archive does not copy the pack.
struct Archive::Source {
  std::string path;
  std::vector<std::uint8_t> bytes;
  bool in_memory = false;
};

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// The reader and the file it reads, closed together.
struct ReaderFree {
  int fd = -1;
  void operator()(archive* a) const {
    archive_read_free(a);
    if (fd >= 0) close(fd);
  }
};
using Reader = std::unique_ptr<archive, ReaderFree>;

// libarchive converts Unicode names (zip's UTF-8 flag, 7z's UTF-16) to the locale's charset and
// gives nothing where that fails (every non-ASCII name in the C locale). Its calls run under a
// UTF-8 character type on this thread only, so such names arrive as UTF-8 whatever the program's
// locale; names stored without a charset pass through as their bytes.
class Utf8Names {
 public:
  Utf8Names() {
    static const locale_t utf8 = [] {
      for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
        if (locale_t l = newlocale(LC_CTYPE_MASK, name, locale_t{})) return l;
      }
      return locale_t{};
    }();
    if (utf8 != locale_t{}) previous_ = uselocale(utf8);
  }
  ~Utf8Names() {
    if (previous_ != locale_t{}) uselocale(previous_);
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  locale_t previous_{};
};

std::string Megabytes(std::uint64_t bytes) {
  // Only whole megabytes are shortened, so the printed limit is exact: 64 << 20 gives "64 MB",
  // while 1000 gives "1000 bytes".
  if (bytes >= (std::uint64_t{1} << 20) && bytes % (std::uint64_t{1} << 20) == 0)
    return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

std::uint64_t Little(const std::uint8_t* p, int n) {
  std::uint64_t v = 0;
  for (int k = n - 1; k >= 0; --k) v = v << 8 | p[k];
  return v;
}

// A 7z keeps its index at the end, where its first 32 bytes say: a pack shorter than that was
// cut short (libarchive gives no message for it).
bool SevenZipCutShort(const Archive::Source& source) {
  std::uint8_t head[32];
  std::uint64_t size = 0;
  if (source.in_memory) {
    if (source.bytes.size() < sizeof head) return false;
    std::memcpy(head, source.bytes.data(), sizeof head);
    size = source.bytes.size();
  } else {
    int fd = open(source.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head);
    close(fd);
    if (!ok) return false;
    size = static_cast<std::uint64_t>(st.st_size);
  }
  if (std::memcmp(head, "7z\xBC\xAF\x27\x1C", 6) != 0) return false;
  std::uint64_t offset = Little(head + 12, 8), length = Little(head + 20, 8);
  return offset > size || length > size || 32 + offset + length > size;
}

// What a fault of the headers means, in words: libarchive's own text where it has one.
std::string HeaderFault(archive* a, const Archive::Source& source) {
  const char* text = archive_error_string(a);
  std::string said = text != nullptr ? text : "";
  if (said.find("ncrypted") != std::string::npos)
    return "encrypted: the pack's names are locked by a password; not listed";
  if (SevenZipCutShort(source)) return "damaged archive: cut short, it ends before its index";
  return "damaged archive: " + (said.empty() ? std::string("cut short or corrupt") : said);
}

std::string DataFault(archive* a) {
  const char* text = archive_error_string(a);
  if (text == nullptr || *text == '\0') return "cannot read this entry: damaged or cut short";
  if (std::strstr(text, "ncrypt") != nullptr) return "encrypted; not read";
  return std::string("cannot read this entry: ") + text;
}

// Only the formats and filters packs come in; in particular no filter that runs an external
// program on hostile bytes.
Reader OpenReader(const Archive::Source& source, std::string& error) {
  Reader a(archive_read_new());
  if (!a) {
    error = "out of memory";
    return nullptr;
  }
  archive_read_support_filter_gzip(a.get());
  archive_read_support_filter_bzip2(a.get());
  archive_read_support_filter_xz(a.get());
  archive_read_support_format_zip(a.get());
  archive_read_support_format_7zip(a.get());
  archive_read_support_format_rar(a.get());
  archive_read_support_format_rar5(a.get());
  archive_read_support_format_lha(a.get());
  archive_read_support_format_tar(a.get());
  int rc;
  if (source.in_memory) {
    if (source.bytes.empty()) {
      error = "not an archive: the data is empty";
      return nullptr;
    }
    rc = archive_read_open_memory(a.get(), source.bytes.data(), source.bytes.size());
  } else {
    // Only a regular file: a FIFO would block for good and a device acts when opened.
    struct stat st;
    if (stat(source.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      error = "cannot open the archive: not a regular file";
      return nullptr;
    }
    int fd = open(source.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
      error = std::string("cannot open the archive: ") + std::strerror(errno);
      return nullptr;
    }
    a.get_deleter().fd = fd;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      error = "cannot open the archive: not a regular file";
      return nullptr;
    }
    rc = archive_read_open_fd(a.get(), fd, kChunk);
  }
  if (rc != ARCHIVE_OK) {
    const char* text = archive_error_string(a.get());
    error = std::string("cannot open the archive: ") +
            (text != nullptr && *text != '\0' ? text : "not an archive it can read");
    return nullptr;
  }
  return a;
}

// The next header; false at the end or on a fault (then `error` says which).
bool NextHeader(archive* a, const Archive::Source& source, archive_entry*& entry,
                std::string& error) {
  int rc = archive_read_next_header(a, &entry);
  if (rc == ARCHIVE_EOF) return false;
  if (rc == ARCHIVE_OK || rc == ARCHIVE_WARN) return true;
  error = HeaderFault(a, source);
  return false;
}

std::string NameOf(archive_entry* entry) {
  // libarchive returns null when it cannot give the name in the current locale's charset; the
  // UTF-8 form is tried next. With neither, the name is empty but the entry still counts.
  if (const char* name = archive_entry_pathname(entry)) return name;
  if (const char* name = archive_entry_pathname_utf8(entry)) return name;
  return {};
}

std::string NoRoom(std::uint64_t bytes) {
  return "does not fit in the memory left (" + std::to_string(bytes) + " bytes); not read";
}

// Why an entry is not read before any of its data is: a folder, more than the limit, locked.
std::string Refusal(archive_entry* entry, std::uint64_t limit) {
  if (archive_entry_filetype(entry) == AE_IFDIR) return "a folder, not a file";
  if (archive_entry_size_is_set(entry) && archive_entry_size(entry) >= 0 &&
      static_cast<std::uint64_t>(archive_entry_size(entry)) > limit) {
    return "too large: the entry claims " + std::to_string(archive_entry_size(entry)) +
           " bytes, over the " + Megabytes(limit) + " limit; not read";
  }
  if (archive_entry_is_encrypted(entry)) return "encrypted; not read";
  return {};
}

enum class Fault { kNone, kRefused, kBroken };

// Streams one entry's data to `take`, refusing what the limit forbids before or while reading.
// kBroken: the reader stopped inside the entry or failed, and cannot be trusted to go on.
Fault ReadData(archive* a, archive_entry* entry, std::uint64_t limit,
               const std::function<bool(const std::uint8_t*, std::size_t)>& take,
               std::string& error) {
  error = Refusal(entry, limit);
  if (!error.empty()) return Fault::kRefused;
  std::array<std::uint8_t, kChunk> buffer;
  std::uint64_t total = 0;
  for (;;) {
    la_ssize_t got = archive_read_data(a, buffer.data(), buffer.size());
    if (got == 0) return Fault::kNone;
    if (got < 0) {
      error = DataFault(a);
      return Fault::kBroken;
    }
    if (static_cast<std::uint64_t>(got) > limit - total) {
      error = "too large: the entry inflates past the " + Megabytes(limit) + " limit; not read";
      return Fault::kBroken;
    }
    total += static_cast<std::uint64_t>(got);
    if (!take(buffer.data(), static_cast<std::size_t>(got))) {
      error = NoRoom(total);
      return Fault::kBroken;
    }
  }
}

// Appends to `out`, first making sure the room can be had.
bool Append(std::vector<std::uint8_t>& out, const std::uint8_t* p, std::size_t n) {
  if (out.size() + n > out.capacity()) {
    std::size_t want = std::max(out.size() + n, out.capacity() * 2);
    if (!CanAllocate(want)) {
      want = out.size() + n;
      if (!CanAllocate(want)) return false;
    }
    out.reserve(want);
  }
  out.insert(out.end(), p, p + n);
  return true;
}

bool SkippingDecodes(archive* a) {
  switch (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_7ZIP:
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5:
      return true;
    case ARCHIVE_FORMAT_TAR:
      return archive_filter_count(a) > 1;  // a compressed stream under the tar
    default:
      return false;
  }
}

// Entries decoded on the way, newest last, bounded in total: a copy of one is handed out, so
// what is handed out never changes under its reader.
class EntryCache {
 public:
  // The last `tail` bytes of a kept entry into `out`; `no_room_for` is set (and `out` left
  // empty) when that copy would not fit in memory.
  bool Get(std::size_t index, std::vector<std::uint8_t>& out, std::size_t tail,
           std::size_t& no_room_for) {
    std::lock_guard lock(mutex_);
    auto found = index_.find(index);
    if (found == index_.end()) return false;
    entries_.splice(entries_.end(), entries_, found->second);
    const std::vector<std::uint8_t>& bytes = entries_.back().bytes;
    std::size_t from = bytes.size() - std::min(tail, bytes.size());
    no_room_for = CanAllocate(bytes.size() - from) ? 0 : bytes.size() - from;
    if (no_room_for == 0)
      out.assign(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end());
    return true;
  }

  bool Has(std::size_t index) {
    std::lock_guard lock(mutex_);
    return index_.count(index) != 0;
  }

  void Keep(std::size_t index, std::vector<std::uint8_t> bytes, std::uint64_t bound) {
    std::lock_guard lock(mutex_);
    if (bytes.size() > bound / 4 || index_.count(index) != 0) return;
    total_ += bytes.size();
    entries_.push_back({index, std::move(bytes)});
    index_[index] = std::prev(entries_.end());
    while (total_ > bound && !entries_.empty()) {
      total_ -= entries_.front().bytes.size();
      index_.erase(entries_.front().index);
      entries_.pop_front();
    }
  }

 private:
  struct Cached {
    std::size_t index;
    std::vector<std::uint8_t> bytes;
  };
  std::mutex mutex_;
  std::list<Cached> entries_;
  std::unordered_map<std::size_t, std::list<Cached>::iterator> index_;
  std::uint64_t total_ = 0;
};

}  // namespace

struct Archive::State {
  std::mutex mutex;
  ArchiveListing listing;
  bool listed = false;

  // The reader kept open: `next` is the index of the header it gives next.
  Reader reader;
  std::size_t next = 0;
  std::size_t opens = 0;
  bool decodes_skipped = false;  // skipping an entry costs its decoding (solid packs)
  // A fault of the headers at this index: every entry from there on has this message.
  std::optional<std::size_t> broken_at;
  std::string broken_error;

  // Entries decoded on the way, shared with the handles made by Another().
  std::shared_ptr<EntryCache> cache = std::make_shared<EntryCache>();
  // What the handles made by Another() read through.
  std::shared_ptr<State> others;

  void Drop() {
    reader.reset();
    next = 0;
  }
};

Archive::Archive(std::shared_ptr<const Source> source, ArchiveLimits limits)
    : source_(std::move(source)), limits_(limits), state_(std::make_shared<State>()) {}

Archive Archive::FromFile(std::string path, ArchiveLimits limits) {
  auto source = std::make_shared<Source>();
  source->path = std::move(path);
  return Archive(std::move(source), limits);
}

Archive Archive::FromMemory(std::vector<std::uint8_t> bytes, ArchiveLimits limits) {
  auto source = std::make_shared<Source>();
  source->bytes = std::move(bytes);
  source->in_memory = true;
  return Archive(std::move(source), limits);
}

std::size_t Archive::Reopens() const {
  std::lock_guard lock(state_->mutex);
  return state_->opens;
}

Archive Archive::Another() const {
  Archive other(source_, limits_);
  std::lock_guard lock(state_->mutex);
  // The handles for other threads share one reader: on a solid pack two would decode the same
  // block twice, and the second finds what the first decoded in the cache.
  if (!state_->others) {
    state_->others = std::make_shared<State>();
    state_->others->listing = state_->listing;
    state_->others->listed = state_->listed;
    state_->others->cache = state_->cache;
  }
  other.state_ = state_->others;
  return other;
}

const ArchiveListing& Archive::List() {
  std::lock_guard lock(state_->mutex);
  ArchiveListing& listing = state_->listing;
  if (state_->listed) return listing;
  state_->listed = true;
  Utf8Names utf8;
  Reader a = OpenReader(*source_, listing.error);
  if (!a) return listing;
  std::uint64_t declared = 0;
  archive_entry* entry = nullptr;
  while (NextHeader(a.get(), *source_, entry, listing.error)) {
    if (listing.entries.size() >= limits_.entries) {
      listing.error =
          "more than " + std::to_string(limits_.entries) + " entries; the rest are not listed";
      break;
    }
    ArchiveEntry e;
    e.name = NameOf(entry);
    e.folder = archive_entry_filetype(entry) == AE_IFDIR;
    e.size_known = archive_entry_size_is_set(entry) && archive_entry_size(entry) >= 0;
    e.size = e.size_known ? static_cast<std::uint64_t>(archive_entry_size(entry)) : 0;
    e.index = listing.entries.size();
    // An entry over the entry limit is never read, so what it claims costs nothing: it is
    // refused on its own when selected.
    if (e.size <= limits_.entry_bytes) declared += e.size;
    if (declared > limits_.listing_bytes) {
      listing.entries.clear();
      listing.error = "refused: the entries claim more than " + Megabytes(limits_.listing_bytes) +
                      " in total; not listed";
      return listing;
    }
    // Skipping an entry of a compressed stream (tar.gz) inflates it: that counts as well.
    std::int64_t inflated = archive_filter_bytes(a.get(), 0);
    if (inflated > 0 && static_cast<std::uint64_t>(inflated) > limits_.listing_bytes) {
      listing.entries.clear();
      listing.error = "refused: listing the pack inflates past the " +
                      Megabytes(limits_.listing_bytes) + " limit; not listed";
      return listing;
    }
    listing.entries.push_back(std::move(e));
  }
  return listing;
}

namespace {

// Puts the reader of `state` on entry `index`, its header read and its data not yet; entries
// skipped on the way are kept in the cache where skipping decodes them anyway. Returns the entry,
// or null with `error` set.
archive_entry* Seek(Archive::State& state, const Archive::Source& source,
                    const ArchiveLimits& limits, std::size_t index, std::string& error) {
  if (state.broken_at && index >= *state.broken_at) {
    error = state.broken_error;
    return nullptr;
  }
  if (!state.reader || index < state.next) {
    state.Drop();
    state.reader = OpenReader(source, error);
    if (!state.reader) return nullptr;
    ++state.opens;
  }
  archive* a = state.reader.get();
  archive_entry* entry = nullptr;
  for (;;) {
    std::string fault;
    if (!NextHeader(a, source, entry, fault)) {
      if (fault.empty()) {
        error = "no such entry";
      } else {
        state.broken_at = state.next;
        state.broken_error = error = fault;
      }
      state.Drop();
      return nullptr;
    }
    std::size_t at = state.next++;
    if (at == 0) state.decodes_skipped = SkippingDecodes(a);
    if (at == index) return entry;
    if (!state.decodes_skipped || state.cache->Has(at)) continue;
    if (!Refusal(entry, limits.entry_bytes).empty()) continue;
    if (archive_entry_size_is_set(entry) &&
        static_cast<std::uint64_t>(archive_entry_size(entry)) > limits.cache_bytes / 4)
      continue;
    // Its bytes are decoded on the way anyway: keeping them makes going back free. One that is
    // damaged or too large to keep is skipped as it would have been.
    std::vector<std::uint8_t> bytes;
    std::string ignored;
    if (ReadData(
            a, entry, std::min(limits.entry_bytes, limits.cache_bytes / 4),
            [&](const std::uint8_t* p, std::size_t n) { return Append(bytes, p, n); },
            ignored) == Fault::kNone) {
      state.cache->Keep(at, std::move(bytes), limits.cache_bytes);
    }
  }
}

}  // namespace
bool CanAllocate(std::size_t bytes) {
  // malloc fails where operator new would end the program.
  void* p = std::malloc(bytes);
  std::free(p);
  return p != nullptr;
}

EntryData Archive::ReadEntry(std::size_t index) {
  std::lock_guard lock(state_->mutex);
  Utf8Names utf8;
  State& state = *state_;
  EntryData data;
  std::size_t no_room_for = 0;
  if (state.cache->Get(index, data.bytes, SIZE_MAX, no_room_for)) {
    if (no_room_for != 0) data.error = NoRoom(no_room_for);
    return data;
  }
  archive_entry* entry = Seek(state, *source_, limits_, index, data.error);
  if (entry == nullptr) return data;
  // Room for what the entry claims (within the limit) at once, rather than doubling up to it.
  if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0 &&
      Refusal(entry, limits_.entry_bytes).empty()) {
    auto claimed = static_cast<std::size_t>(std::min<std::uint64_t>(
        static_cast<std::uint64_t>(archive_entry_size(entry)), limits_.entry_bytes));
    if (!CanAllocate(claimed)) {
      data.error = NoRoom(claimed);
      return data;
    }
    data.bytes.reserve(claimed);
  }
  Fault fault = ReadData(
      state.reader.get(), entry, limits_.entry_bytes,
      [&](const std::uint8_t* p, std::size_t n) { return Append(data.bytes, p, n); }, data.error);
  if (fault == Fault::kBroken) state.Drop();
  if (fault != Fault::kNone) {
    std::vector<std::uint8_t>().swap(data.bytes);
  } else if (state.decodes_skipped && data.bytes.size() <= limits_.cache_bytes / 4 &&
             CanAllocate(data.bytes.size())) {
    state.cache->Keep(index, data.bytes, limits_.cache_bytes);
  }
  return data;
}

std::vector<EntryData> Archive::ReadTails(std::span<const std::size_t> indices, std::size_t tail) {
  std::lock_guard lock(state_->mutex);
  Utf8Names utf8;
  State& state = *state_;
  std::vector<EntryData> out(indices.size());
  if (indices.empty()) return out;
  std::vector<std::size_t> wanted(indices.begin(), indices.end());
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  std::vector<EntryData> found(wanted.size());
  auto last = [tail](const std::vector<std::uint8_t>& bytes) {
    return std::vector<std::uint8_t>(
        bytes.end() - static_cast<std::ptrdiff_t>(std::min(tail, bytes.size())), bytes.end());
  };
  // Forward from where the reader stands, so a screen after the last one costs no reopening;
  // then from the start for what lies behind it.
  std::size_t first = static_cast<std::size_t>(
      std::lower_bound(wanted.begin(), wanted.end(), state.next) - wanted.begin());
  for (std::size_t step = 0; step < wanted.size(); ++step) {
    std::size_t k = (first + step) % wanted.size();
    EntryData& d = found[k];
    std::size_t no_room_for = 0;
    if (state.cache->Get(wanted[k], d.bytes, tail, no_room_for)) {
      if (no_room_for != 0) d.error = NoRoom(no_room_for);
      continue;
    }
    archive_entry* entry = Seek(state, *source_, limits_, wanted[k], d.error);
    if (entry == nullptr) continue;
    // Whole where the cache keeps it (a later preview is then free), else only its last bytes.
    bool keep = state.decodes_skipped;
    std::vector<std::uint8_t> bytes;
    Fault fault = ReadData(
        state.reader.get(), entry, limits_.entry_bytes,
        [&](const std::uint8_t* p, std::size_t n) {
          if (!Append(bytes, p, n)) return false;
          if (!keep && bytes.size() > 2 * tail + kChunk)
            bytes.erase(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(tail));
          return true;
        },
        d.error);
    if (fault == Fault::kBroken) state.Drop();
    if (fault != Fault::kNone) continue;
    d.bytes = last(bytes);
    if (keep) state.cache->Keep(wanted[k], std::move(bytes), limits_.cache_bytes);
  }
  for (std::size_t k = 0; k < indices.size(); ++k) {
    auto at = std::lower_bound(wanted.begin(), wanted.end(), indices[k]) - wanted.begin();
    out[k] = found[static_cast<std::size_t>(at)];
  }
  return out;
}

namespace {

// Only the name is folded, and only its ASCII letters, so the suffix must be given in lowercase.
bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  name.remove_prefix(name.size() - suffix.size());
  return std::equal(name.begin(), name.end(), suffix.begin(),
                    [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

bool StartsWith(std::span<const std::uint8_t> head, std::size_t at, std::string_view magic) {
  return head.size() >= at + magic.size() &&
         std::memcmp(head.data() + at, magic.data(), magic.size()) == 0;
}

}  // namespace

bool LooksLikeArchive(std::string_view name, std::span<const std::uint8_t> head) {
  static constexpr std::string_view kSuffixes[] = {".zip",  ".7z",      ".rar", ".lha",
                                                   ".lzh",  ".tar",     ".tgz", ".tar.gz",
                                                   ".tbz2", ".tar.bz2", ".txz", ".tar.xz"};
  for (std::string_view suffix : kSuffixes) {
    if (EndsWithNoCase(name, suffix)) return true;
  }
  using namespace std::string_view_literals;
  // The second zip signature is that of an archive with no entries. The tar mark sits at offset
  // 257, so head needs at least 262 bytes for it to be found.
  if (StartsWith(head, 0, "PK\x03\x04"sv) || StartsWith(head, 0, "PK\x05\x06"sv) ||
      StartsWith(head, 0, "7z\xBC\xAF\x27\x1C"sv) || StartsWith(head, 0, "Rar!\x1A\x07"sv) ||
      StartsWith(head, 257, "ustar"sv)) {
    return true;
  }
  // LHA: the method ("-lh5-", "-lz4-") sits after the header's size and checksum bytes.
  return head.size() >= 7 && head[2] == '-' && head[3] == 'l' &&
         (head[4] == 'h' || head[4] == 'z') && head[6] == '-';
}

}  // namespace formats
