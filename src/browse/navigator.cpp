/*
 * Keeps the way from the bottom folder to the level shown as a stack. entered_ holds the name that
 * led into each level above the bottom one, so once something is open it is one shorter than
 * levels_ and the two must change together. bottom_ is the disk path of the lowest level, from
 * which Up climbs on through parent folders.
 */
#include "browse/navigator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "browse/archive_folder.h"
#include "browse/disk_folder.h"

namespace browse {

namespace {

// Trailing slashes go so that NameOf("/home/me/art/") gives "art" and not an empty name; the size
// test keeps "/" itself.
std::string Absolute(const std::string& path) {
  std::error_code ignored;
  std::string out = std::filesystem::absolute(path, ignored).lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out.empty() ? path : out;
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Without a slash, npos + 1 wraps to 0 and the whole string is returned.
std::string NameOf(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

std::optional<std::size_t> FindEntry(const Location& level, const std::string& name) {
  const auto& entries = level.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].kind != EntryKind::kParent && entries[i].name == name) return i;
  }
  return std::nullopt;
}

// A file's first bytes, for its signature; empty when it cannot be read.
std::vector<std::uint8_t> Head(const std::string& path) {
  std::vector<std::uint8_t> head(512);
  // O_NONBLOCK keeps the open from hanging if the path is a pipe with no writer.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  ssize_t got = fd < 0 ? -1 : read(fd, head.data(), head.size());
  if (fd >= 0) close(fd);
  head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return head;
}

}  // namespace

Navigator::Navigator(formats::ArchiveLimits limits) : limits_(limits) {}

Navigator::Opened Navigator::Open(const std::string& given) {
  Opened opened;
  std::string path = Absolute(given);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    opened.error = "cannot open " + given + ": " + std::strerror(errno);
    return opened;
  }
  std::vector<std::shared_ptr<Location>> levels;
  std::vector<std::string> entered;
  if (S_ISDIR(st.st_mode)) {
    levels.push_back(OpenFolder(path, limits_));
    if (OnlyAnError(*levels.back())) {
      opened.error = given + ": " + levels.back()->Error();
      return opened;
    }
  } else {
    // The folder holding the file becomes the bottom level, so going up from an archive lands
    // beside it.
    levels.push_back(OpenFolder(FolderOf(path), limits_));
    std::optional<std::size_t> self = FindEntry(*levels.back(), NameOf(path));
    if (S_ISREG(st.st_mode) && formats::LooksLikeArchive(NameOf(path), Head(path))) {
      std::shared_ptr<Location> archive = OpenArchiveFile(path, limits_);
      if (OnlyAnError(*archive)) {
        opened.error = given + ": " + archive->Error();
        return opened;
      }
      levels.push_back(std::move(archive));
      entered.push_back(NameOf(path));
    } else if (self) {
      opened.file = self;
    } else {
      opened.error = "cannot list the folder holding " + given;
      return opened;
    }
  }
  // Failures have returned by now, so a path that cannot be opened leaves the earlier levels in
  // place.
  levels_ = std::move(levels);
  entered_ = std::move(entered);
  bottom_ = S_ISDIR(st.st_mode) ? path : FolderOf(path);
  // 1 for a folder or plain file, 2 for an archive opened directly.
  start_depth_ = levels_.size();
  return opened;
}

// An empty string means success. An index past the entries makes at() throw.
std::string Navigator::Enter(std::size_t entry) {
  if (levels_.empty()) return "nothing is open";
  const Entry& e = Here().Entries().at(entry);
  if (e.kind == EntryKind::kParent) return Up() ? "" : "there is no way up from here";
  std::string error;
  std::unique_ptr<Location> level = Here().Enter(entry, error);
  if (!level) return error.empty() ? "cannot open this entry" : error;
  entered_.push_back(e.name);
  levels_.push_back(std::move(level));
  return {};
}

// Returns the name of the level left, so the caller can select it. Above the bottom this pops one
// level; at the bottom "/home/me" it opens "/home" in its place and returns "me".
std::optional<std::string> Navigator::Up() {
  if (levels_.size() > 1) {
    levels_.pop_back();
    std::string left = std::move(entered_.back());
    entered_.pop_back();
    return left;
  }
  if (levels_.empty() || bottom_ == "/") return std::nullopt;
  std::string left = NameOf(bottom_);
  bottom_ = FolderOf(bottom_);
  levels_[0] = OpenFolder(bottom_, limits_);
  start_depth_ = 1;
  return left;
}

}  // namespace browse
