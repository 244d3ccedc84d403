// The browser's benches: their art pack, and quire-browse in a pseudo-terminal: what it draws fed
// into libvterm (whose answers go back, as a terminal's would), keys sent, the screen searched.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pty_spawn.h"
#include "pty_terminal.h"
#include "synthetic_art.h"

namespace bench_browse {

// The name of the art pack's entry i: ART000.ANS, ART001.ANS, ...
inline std::string EntryName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "ART%03d.ANS", i);
  return name;
}

// A pack at path in format (archive_write_set_format_zip, _7zip) of count synthetic pictures of
// 8 KB and up, each 160 bytes larger than the one before.
inline void WriteArtPack(const std::string& path, int (*format)(archive*), int count) {
  archive* a = archive_write_new();
  format(a);
  archive_write_open_filename(a, path.c_str());
  for (int i = 0; i < count; ++i) {
    const std::string art = bench_art::SyntheticArt(8192 + 160u * static_cast<unsigned>(i),
                                                    static_cast<std::uint32_t>(i + 1));
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, EntryName(i).c_str());
    archive_entry_set_size(e, static_cast<la_int64_t>(art.size()));
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_write_header(a, e);
    archive_write_data(a, art.data(), art.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
}

class PtyBrowser {
 public:
  using Clock = std::chrono::steady_clock;
  // cell_*_px: the window's cell in pixels as the pty says it (0: not said).
  PtyBrowser(const std::vector<std::string>& argv, const std::vector<std::string>& env, int cols,
             int rows, const std::string& cwd, int cell_width_px = 0, int cell_height_px = 0)
      : screen_(cols, rows) {
    child_ = SpawnInPty(argv, env, cols, rows, cwd, cell_width_px, cell_height_px);
    started_ = Clock::now();
  }
  ~PtyBrowser() {
    if (child_.pid > 0) {
      ::kill(child_.pid, SIGKILL);
      int status = 0;
      ::waitpid(child_.pid, &status, 0);
    }
    if (child_.master >= 0) ::close(child_.master);
    if (child_.slave >= 0) ::close(child_.slave);
  }
  PtyBrowser(const PtyBrowser&) = delete;
  PtyBrowser& operator=(const PtyBrowser&) = delete;

  bool ok() const { return child_.pid > 0; }
  pid_t pid() const { return child_.pid; }
  Clock::time_point started() const { return started_; }
  // Bytes the program wrote so far.
  std::size_t received() const { return received_; }
  const term::Terminal& screen() const { return screen_; }

  void Read(int wait_ms) {
    pollfd p{child_.master, POLLIN, 0};
    if (::poll(&p, 1, wait_ms) <= 0) return;
    char buffer[1 << 16];
    const ssize_t n = ::read(child_.master, buffer, sizeof buffer);
    if (n <= 0) return;
    received_ += static_cast<std::size_t>(n);
    screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    const std::string replies = screen_.TakeReplies();
    (void)!::write(child_.master, replies.data(), replies.size());
  }
  // Reads until done says yes; false after timeout. The terminal only receives the cells that
  // changed, so the screen, not the output, is what can be searched.
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
      if (Clock::now() > deadline) return false;
      Read(2);
    }
    return true;
  }
  bool Shows(const std::string& text) const { return screen_.Find(text).has_value(); }
  void Send(const std::string& keys) { (void)!::write(child_.master, keys.data(), keys.size()); }

 private:
  PtyChild child_;
  Clock::time_point started_;
  term::Terminal screen_;
  std::size_t received_ = 0;
};

}  // namespace bench_browse
