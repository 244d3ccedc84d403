/*
 * Lists a folder on disk and reads its files on demand. The constructor does the whole listing and
 * sorts it once, so the indexes that Read, Details and Enter take are positions in the sorted list
 * and stay valid for the object's life. Files are opened through OpenRegular, sized from the open
 * descriptor and read with ReadAt. Failures come back as text: in error_ for the listing, in the
 * result for a file, and through the error argument for Enter.
 */
#include "browse/disk_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "browse/archive_folder.h"
#include "browse/sauce_tail.h"
#include "formats/sauce.h"

namespace browse {

namespace {

// Adds a slash only where one is missing: "/" and "etc" give "/etc", "art" and "a.ans" give
// "art/a.ans". An empty folder leaves the bare name.
std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Owns one descriptor and closes it on every way out of a scope. Copying is deleted because two
// owners would close the same number twice; a negative value stands for a failed open and is not
// closed.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads exactly `size` bytes at `offset`; false on a fault or a file that shrank.
bool ReadAt(int fd, std::uint8_t* out, std::size_t size, off_t offset) {
  // pread may return fewer bytes than asked, so the loop moves on by what came. A result of 0 is
  // the end of the file, reached early if it shrank. The descriptor's own position is not used, so
  // calls may read at offsets in any order.
  while (size > 0) {
    ssize_t got = pread(fd, out, size, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    size -= static_cast<std::size_t>(got);
    offset += got;
  }
  return true;
}

// What a file that is not regular (nor a folder) is, from its mode; `link` for where a symlink
// leads.
const char* OtherKind(mode_t mode, bool link = false) {
  if (S_ISFIFO(mode)) return link ? "link to a FIFO" : "FIFO";
  if (S_ISCHR(mode)) return link ? "link to a character device" : "character device";
  if (S_ISBLK(mode)) return link ? "link to a block device" : "block device";
  if (S_ISSOCK(mode)) return link ? "link to a socket" : "socket";
  return link ? "link to a special file" : "special file";
}

// Maps the directory entry's type to a mode so that the wording stays in OtherKind alone. An
// unlisted type becomes mode 0, which matches no test there and reads "special file".
const char* OtherKindOfType(unsigned char d_type) {
  switch (d_type) {
    case DT_FIFO:
      return OtherKind(mode_t{S_IFIFO});
    case DT_CHR:
      return OtherKind(mode_t{S_IFCHR});
    case DT_BLK:
      return OtherKind(mode_t{S_IFBLK});
    case DT_SOCK:
      return OtherKind(mode_t{S_IFSOCK});
    default:
      return OtherKind(mode_t{0});
  }
}

std::string NotRegular(const char* kind) {
  return std::string(kind) + ": not a regular file; not opened";
}

// Opens a regular file only: what the path names is looked at first, so a device is never opened
// (opening a serial port or a watchdog acts on it) and a FIFO never blocks; the kind is checked
// again on what was opened, in case the path changed in between.
int OpenRegular(const std::string& path, std::string& why) {
  // On -1, an empty why means that a system call failed and errno holds the reason; callers must
  // read errno before anything else can change it.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode) ? "a folder, not a file" : NotRegular(OtherKind(st.st_mode));
    return -1;
  }
  // Should the path turn into something else after the stat, O_NONBLOCK keeps a FIFO from blocking
  // the open, and O_NOCTTY keeps a terminal from becoming the controlling one.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    why = "not a regular file; not opened";
    return -1;
  }
  return fd;
}

}  // namespace

DiskFolder::DiskFolder(std::string path, const formats::ArchiveLimits& limits)
    : path_(std::move(path)), title_(CellName(path_, NameSource::kDisk)), limits_(limits) {
  // Added before the folder is opened, so one that cannot be read still offers the way up. The
  // root has no parent to offer.
  if (path_ != "/") entries_.push_back({EntryKind::kParent, "..", std::nullopt, 0});
  DIR* dir = opendir(path_.c_str());
  if (dir == nullptr) {
    error_ = "cannot read this folder: " + std::string(std::strerror(errno));
    return;
  }
  for (;;) {
    // readdir returns null both at the end and on a fault; only an errno cleared beforehand tells
    // them apart. After a fault the entries read so far are kept.
    errno = 0;
    dirent* d = readdir(dir);
    if (d == nullptr) {
      if (errno != 0)
        error_ = "cannot read all of this folder: " + std::string(std::strerror(errno));
      break;
    }
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    EntryKind kind = EntryKind::kFile;
    const char* other = "";
    if (d->d_type == DT_DIR) {
      kind = EntryKind::kFolder;
    } else if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
      // Where a link leads decides: a folder lists as a folder, a device or a FIFO as what it is.
      struct stat st;
      if (stat(Join(path_, name).c_str(), &st) != 0) {
        // A loop or a dangling link lists as a file that cannot be read.
      } else if (S_ISDIR(st.st_mode)) {
        kind = EntryKind::kFolder;
      } else if (!S_ISREG(st.st_mode)) {
        kind = EntryKind::kOther;
        other = OtherKind(st.st_mode, d->d_type == DT_LNK);
      }
    } else if (d->d_type != DT_REG) {
      kind = EntryKind::kOther;
      other = OtherKindOfType(d->d_type);
    }
    // Judged by name alone, with no content passed, so listing opens no file. Folders are settled
    // by now: one named "x.zip" stays a folder.
    if (kind == EntryKind::kFile && formats::LooksLikeArchive(name, {})) kind = EntryKind::kArchive;
    // The size before the push serves as ref: where ".." holds 0, the first name read gets 1.
    // Sorting moves the entry but leaves its ref.
    entries_.push_back({kind, std::move(name), std::nullopt, entries_.size()});
    entries_.back().other = other;
  }
  closedir(dir);
  SortEntries(entries_);
}

std::string DiskFolder::PathOf(std::size_t entry) const {
  // Joins the raw name, not the drawn one, since escapes in Shown() would name another file. An
  // index out of range throws from at().
  return Join(path_, entries_.at(entry).name);
}

EntryBytes DiskFolder::Read(std::size_t entry) {
  EntryBytes out;
  const Entry& e = entries_.at(entry);
  // Refused from the kind found at listing, without touching the path.
  if (e.kind == EntryKind::kOther) {
    out.error = NotRegular(e.other);
    return out;
  }
  std::string why;
  Fd fd(OpenRegular(PathOf(entry), why));
  struct stat st;
  if (fd.get() < 0 || fstat(fd.get(), &st) != 0) {
    out.error = why.empty() ? "cannot read this file: " + std::string(std::strerror(errno)) : why;
    return out;
  }
  auto size = static_cast<std::uint64_t>(st.st_size);
  // The size comes from the open descriptor, so it belongs to the file that will be read even if
  // the path now leads elsewhere. Both checks come before the resize, so a huge file gives a
  // message rather than a large allocation.
  if (size > limits_.entry_bytes) {
    out.error = "too large: " + std::to_string(size) + " bytes, over the " +
                std::to_string(limits_.entry_bytes >> 20) + " MB limit; not read";
    return out;
  }
  if (!formats::CanAllocate(static_cast<std::size_t>(size))) {
    out.error = "does not fit in the memory left (" + std::to_string(size) + " bytes); not read";
    return out;
  }
  out.bytes.resize(static_cast<std::size_t>(size));
  if (!ReadAt(fd.get(), out.bytes.data(), out.bytes.size(), 0)) {
    // A partly filled buffer is dropped, so the caller gets either the full size measured above or
    // no bytes with an error.
    out.bytes.clear();
    out.error = "cannot read this file: it changed or could not be read whole";
  }
  return out;
}

std::vector<EntryDetails> DiskFolder::Details(std::span<const std::size_t> entries) {
  // One result per index asked for, in the same order. Skipped rows keep their blank place, so
  // out[k] belongs to entries[k].
  std::vector<EntryDetails> out(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const Entry& e = entries_.at(entries[k]);
    if (e.kind == EntryKind::kParent || e.kind == EntryKind::kFolder) continue;
    if (e.kind == EntryKind::kOther) continue;
    EntryDetails& d = out[k];
    std::string why;
    Fd fd(OpenRegular(PathOf(entries[k]), why));
    struct stat st;
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0) {
      d.error = why.empty() ? std::strerror(errno) : why;
      continue;
    }
    auto size = static_cast<std::uint64_t>(st.st_size);
    d.size = size;
    // Too short to hold a record; the size is still reported.
    if (size < kSauceRecordSize) continue;
    std::vector<std::uint8_t> tail(kSauceRecordSize);
    if (!ReadAt(fd.get(), tail.data(), tail.size(), static_cast<off_t>(size - kSauceRecordSize)))
      continue;
    // The last bytes tell how long a tail the record needs. Capping it at the file's size keeps
    // the offset below from going under 0: a wanted 1000 bytes in a file of 600 reads all 600.
    std::size_t want = std::min<std::uint64_t>(SauceTailSize(tail), size);
    if (want == 0) continue;
    // Only a tail longer than the first read costs a second one, which starts further back and
    // replaces the buffer.
    if (want > tail.size()) {
      tail.resize(want);
      if (!ReadAt(fd.get(), tail.data(), want, static_cast<off_t>(size - want))) continue;
    }
    d.sauce = formats::ReadSauce(tail).sauce;
  }
  return out;
}

// Returns a new level owned by the caller, or null with error set. The parent entry falls to the
// last branch, so going up is not done here.
std::unique_ptr<Location> DiskFolder::Enter(std::size_t entry, std::string& error) {
  const Entry& e = entries_.at(entry);
  std::unique_ptr<Location> level;
  if (e.kind == EntryKind::kFolder) {
    level = std::make_unique<DiskFolder>(PathOf(entry), limits_);
  } else if (e.kind == EntryKind::kArchive) {
    level = OpenArchiveFile(PathOf(entry), limits_);
  } else if (e.kind == EntryKind::kOther) {
    error = NotRegular(e.other);
    return nullptr;
  } else {
    error = "not a folder or an archive";
    return nullptr;
  }
  // A level with nothing to show but its error is a message, not a place to go.
  if (OnlyAnError(*level)) {
    error = level->Error();
    return nullptr;
  }
  return level;
}

// Never returns null: a folder that cannot be read still comes back, with the reason in Error(),
// whereas Enter may turn such a level into a message.
std::unique_ptr<Location> OpenFolder(const std::string& path,
                                     const formats::ArchiveLimits& limits) {
  return std::make_unique<DiskFolder>(path, limits);
}

}  // namespace browse
