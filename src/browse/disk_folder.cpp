/*
 * Lists a directory as a level and reads its files up to a size limit. The constructor makes the
 * whole listing without sizes; Details later opens the files it is asked about to fill in size and
 * SAUCE, reading just the end of each, while Read loads one file whole. Paths are rebuilt from the
 * folder's path and the entry's name, so ref is not used here. Enter turns a folder or archive
 * into the next level.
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

std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Owns a descriptor and closes it on every return path. It accepts the -1 of a failed open, and
// copying is off because two owners would close the same number twice.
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
  while (size > 0) {
    // pread may deliver less than asked, so the loop goes on from where it stopped; 0 means the
    // file ended early.
    ssize_t got = pread(fd, out, size, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    size -= static_cast<std::size_t>(got);
    offset += got;
  }
  return true;
}

}  // namespace

DiskFolder::DiskFolder(std::string path, const formats::ArchiveLimits& limits)
    : path_(std::move(path)), limits_(limits) {
  if (path_ != "/") entries_.push_back({EntryKind::kParent, "..", std::nullopt, 0});
  DIR* dir = opendir(path_.c_str());
  if (dir == nullptr) {
    error_ = "cannot read this folder: " + std::string(std::strerror(errno));
    return;
  }
  for (;;) {
    // readdir returns null both at the end and on a fault; errno, zeroed beforehand, tells them
    // apart. On a fault the names read so far stay listed beside the error.
    errno = 0;
    dirent* d = readdir(dir);
    if (d == nullptr) {
      if (errno != 0)
        error_ = "cannot read all of this folder: " + std::string(std::strerror(errno));
      break;
    }
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    // The type from readdir is enough for plain entries; links, and file systems that report no
    // type, need the stat.
    bool folder = d->d_type == DT_DIR;
    if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
      // Where a link leads decides; a loop or a dangling link lists as a file that cannot be read.
      struct stat st;
      folder = stat(Join(path_, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    EntryKind kind = folder                                ? EntryKind::kFolder
                     : formats::LooksLikeArchive(name, {}) ? EntryKind::kArchive
                                                           : EntryKind::kFile;
    entries_.push_back({kind, std::move(name), std::nullopt, entries_.size()});
  }
  closedir(dir);
  std::sort(entries_.begin(), entries_.end(), ListOrder);
}

std::string DiskFolder::PathOf(std::size_t entry) const {
  return Join(path_, entries_.at(entry).name);
}

EntryBytes DiskFolder::Read(std::size_t entry) {
  EntryBytes out;
  // O_NONBLOCK lets the open of a FIFO without a writer return at once. The checks below use fstat
  // on this descriptor, so they concern the very file that is read, even if the name is replaced
  // meanwhile.
  Fd fd(open(PathOf(entry).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st;
  if (fd.get() < 0 || fstat(fd.get(), &st) != 0) {
    out.error = "cannot read this file: " + std::string(std::strerror(errno));
    return out;
  }
  // A FIFO or a device could block or never end: only regular files are read.
  if (!S_ISREG(st.st_mode)) {
    out.error = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file; not read";
    return out;
  }
  auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > limits_.entry_bytes) {
    out.error = "too large: " + std::to_string(size) + " bytes, over the " +
                std::to_string(limits_.entry_bytes >> 20) + " MB limit; not read";
    return out;
  }
  out.bytes.resize(static_cast<std::size_t>(size));
  if (!ReadAt(fd.get(), out.bytes.data(), out.bytes.size(), 0)) {
    out.bytes.clear();
    out.error = "cannot read this file: it changed or could not be read whole";
  }
  return out;
}

std::vector<EntryDetails> DiskFolder::Details(std::span<const std::size_t> entries) {
  std::vector<EntryDetails> out(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const Entry& e = entries_.at(entries[k]);
    if (e.kind == EntryKind::kParent || e.kind == EntryKind::kFolder) continue;
    EntryDetails& d = out[k];
    Fd fd(open(PathOf(entries[k]).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st;
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0) {
      d.error = std::strerror(errno);
      continue;
    }
    if (!S_ISREG(st.st_mode)) continue;
    auto size = static_cast<std::uint64_t>(st.st_size);
    // Set before the tail is looked at, so a file too short for a record still shows its size.
    d.size = size;
    if (size < kSauceRecordSize) continue;
    std::vector<std::uint8_t> tail(kSauceRecordSize);
    if (!ReadAt(fd.get(), tail.data(), tail.size(), static_cast<off_t>(size - kSauceRecordSize)))
      continue;
    // The last record tells how much of the end is needed. If that is 300 bytes in a file of 1000,
    // the tail is read again from offset 700; the cap at size keeps the offset from going
    // negative.
    std::size_t want = std::min<std::uint64_t>(SauceTailSize(tail), size);
    if (want == 0) continue;
    if (want > tail.size()) {
      tail.resize(want);
      if (!ReadAt(fd.get(), tail.data(), want, static_cast<off_t>(size - want))) continue;
    }
    d.sauce = formats::ReadSauce(tail).sauce;
  }
  return out;
}

std::unique_ptr<Location> DiskFolder::Enter(std::size_t entry, std::string& error) {
  const Entry& e = entries_.at(entry);
  std::unique_ptr<Location> level;
  if (e.kind == EntryKind::kFolder) {
    level = std::make_unique<DiskFolder>(PathOf(entry), limits_);
  } else if (e.kind == EntryKind::kArchive) {
    level = OpenArchiveFile(PathOf(entry), limits_);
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

std::unique_ptr<Location> OpenFolder(const std::string& path,
                                     const formats::ArchiveLimits& limits) {
  return std::make_unique<DiskFolder>(path, limits);
}

}  // namespace browse
