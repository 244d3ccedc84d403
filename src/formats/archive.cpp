#include "formats/archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <utility>

namespace formats {

struct Archive::Source {
  std::string path;
  std::vector<std::uint8_t> bytes;
  bool in_memory = false;
};

namespace {

constexpr std::size_t kChunk = 64 * 1024;

struct ReaderFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<archive, ReaderFree>;

std::string Message(archive* a) {
  const char* text = archive_error_string(a);
  return text != nullptr && *text != '\0' ? text : "unknown error";
}

std::string Megabytes(std::uint64_t bytes) {
  if (bytes >= (std::uint64_t{1} << 20) && bytes % (std::uint64_t{1} << 20) == 0)
    return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

// Only the formats and filters packs come in; in particular no filter that runs an external
// program on hostile bytes.
Reader OpenReader(const std::string& path, const std::vector<std::uint8_t>& bytes, bool in_memory,
                  std::string& error) {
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
  if (in_memory) {
    if (bytes.empty()) {
      error = "not an archive: the data is empty";
      return nullptr;
    }
    rc = archive_read_open_memory(a.get(), bytes.data(), bytes.size());
  } else {
    rc = archive_read_open_filename(a.get(), path.c_str(), kChunk);
  }
  if (rc != ARCHIVE_OK) {
    error = "cannot open the archive: " + Message(a.get());
    return nullptr;
  }
  return a;
}

// The next header; false at the end or on a fault (then `error` says which).
bool NextHeader(archive* a, archive_entry*& entry, std::string& error) {
  int rc = archive_read_next_header(a, &entry);
  if (rc == ARCHIVE_EOF) return false;
  if (rc == ARCHIVE_OK || rc == ARCHIVE_WARN) return true;
  error = "damaged archive: " + Message(a);
  return false;
}

std::string NameOf(archive_entry* entry) {
  if (const char* name = archive_entry_pathname(entry)) return name;
  if (const char* name = archive_entry_pathname_utf8(entry)) return name;
  return {};
}

// Streams one entry's data to `take`, refusing what the limit forbids before or while reading.
std::string ReadData(archive* a, archive_entry* entry, std::uint64_t limit,
                     const std::function<void(const std::uint8_t*, std::size_t)>& take) {
  if (archive_entry_filetype(entry) == AE_IFDIR) return "a folder, not a file";
  if (archive_entry_size_is_set(entry) && archive_entry_size(entry) >= 0 &&
      static_cast<std::uint64_t>(archive_entry_size(entry)) > limit) {
    return "too large: the entry claims " + std::to_string(archive_entry_size(entry)) +
           " bytes, over the " + Megabytes(limit) + " limit; not read";
  }
  if (archive_entry_is_encrypted(entry)) return "encrypted; not read";
  std::array<std::uint8_t, kChunk> buffer;
  std::uint64_t total = 0;
  for (;;) {
    la_ssize_t got = archive_read_data(a, buffer.data(), buffer.size());
    if (got == 0) return {};
    if (got < 0) return "cannot read this entry: " + Message(a);
    if (static_cast<std::uint64_t>(got) > limit - total) {
      return "too large: the entry inflates past the " + Megabytes(limit) + " limit; not read";
    }
    total += static_cast<std::uint64_t>(got);
    take(buffer.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace

Archive::Archive(std::shared_ptr<const Source> source, ArchiveLimits limits)
    : source_(std::move(source)), limits_(limits) {}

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

Archive Archive::Another() const {
  Archive other(source_, limits_);
  other.listing_ = listing_;
  other.listed_ = listed_;
  return other;
}

const ArchiveListing& Archive::List() {
  if (listed_) return listing_;
  listed_ = true;
  Reader a = OpenReader(source_->path, source_->bytes, source_->in_memory, listing_.error);
  if (!a) return listing_;
  std::uint64_t declared = 0;
  archive_entry* entry = nullptr;
  while (NextHeader(a.get(), entry, listing_.error)) {
    if (listing_.entries.size() >= limits_.entries) {
      listing_.error =
          "more than " + std::to_string(limits_.entries) + " entries; the rest are not listed";
      break;
    }
    ArchiveEntry e;
    e.name = NameOf(entry);
    e.folder = archive_entry_filetype(entry) == AE_IFDIR;
    e.size_known = archive_entry_size_is_set(entry) && archive_entry_size(entry) >= 0;
    e.size = e.size_known ? static_cast<std::uint64_t>(archive_entry_size(entry)) : 0;
    e.index = listing_.entries.size();
    declared += std::min(e.size, limits_.listing_bytes + 1);
    // Skipping an entry of a compressed stream (tar.gz) inflates it: that counts as well.
    std::int64_t inflated = archive_filter_bytes(a.get(), 0);
    if (declared > limits_.listing_bytes ||
        (inflated > 0 && static_cast<std::uint64_t>(inflated) > limits_.listing_bytes)) {
      listing_.entries.clear();
      listing_.error = "refused: the pack inflates past the " + Megabytes(limits_.listing_bytes) +
                       " limit; not listed";
      return listing_;
    }
    listing_.entries.push_back(std::move(e));
  }
  return listing_;
}

EntryData Archive::ReadEntry(std::size_t index) {
  EntryData data;
  std::string error;
  Reader a = OpenReader(source_->path, source_->bytes, source_->in_memory, error);
  if (!a) {
    data.error = error;
    return data;
  }
  archive_entry* entry = nullptr;
  for (std::size_t i = 0; NextHeader(a.get(), entry, error); ++i) {
    if (i != index) continue;
    // Room for what the entry claims (within the limit) at once, rather than doubling up to it.
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) {
      data.bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
          static_cast<std::uint64_t>(archive_entry_size(entry)), limits_.entry_bytes)));
    }
    data.error =
        ReadData(a.get(), entry, limits_.entry_bytes, [&](const std::uint8_t* p, std::size_t n) {
          data.bytes.insert(data.bytes.end(), p, p + n);
        });
    if (!data.error.empty()) std::vector<std::uint8_t>().swap(data.bytes);
    return data;
  }
  data.error = error.empty() ? "no such entry" : error;
  return data;
}

std::vector<EntryData> Archive::ReadTails(std::span<const std::size_t> indices, std::size_t tail) {
  std::vector<EntryData> out(indices.size());
  if (indices.empty()) return out;
  std::vector<std::size_t> wanted(indices.begin(), indices.end());
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  std::vector<EntryData> found(wanted.size());
  std::vector<bool> seen(wanted.size(), false);

  std::string error;
  Reader a = OpenReader(source_->path, source_->bytes, source_->in_memory, error);
  if (a) {
    archive_entry* entry = nullptr;
    std::size_t next = 0;
    for (std::size_t i = 0; next < wanted.size() && NextHeader(a.get(), entry, error); ++i) {
      if (i != wanted[next]) continue;
      EntryData& d = found[next];
      seen[next] = true;
      d.error =
          ReadData(a.get(), entry, limits_.entry_bytes, [&](const std::uint8_t* p, std::size_t n) {
            d.bytes.insert(d.bytes.end(), p, p + n);
            // Keep at most twice the tail, so memory stays small per entry.
            if (d.bytes.size() > 2 * tail + kChunk) {
              d.bytes.erase(d.bytes.begin(), d.bytes.end() - static_cast<std::ptrdiff_t>(tail));
            }
          });
      if (!d.error.empty()) {
        d.bytes.clear();
      } else if (d.bytes.size() > tail) {
        d.bytes.erase(d.bytes.begin(), d.bytes.end() - static_cast<std::ptrdiff_t>(tail));
      }
      ++next;
    }
  }
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    if (!seen[k]) found[k].error = error.empty() ? "no such entry" : error;
  }
  for (std::size_t k = 0; k < indices.size(); ++k) {
    auto at = std::lower_bound(wanted.begin(), wanted.end(), indices[k]) - wanted.begin();
    out[k] = found[static_cast<std::size_t>(at)];
  }
  return out;
}

namespace {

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
