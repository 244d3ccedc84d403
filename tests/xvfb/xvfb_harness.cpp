/*
 * Runs a private X server and terminal windows on it, and compares what they draw with reference
 * pictures, pixel by pixel. A Display starts the server and learns its number; a TerminalWindow
 * needs that name in its environment, so the display has to outlive its windows. Screenshots and
 * PNG files are both turned into Pixels, three bytes a pixel in rows without padding, which the
 * search and crop functions work on. Terminals draw in their own time, so callers poll for a
 * screenshot that satisfies them. Child processes are started and ended by one shared pair of
 * helpers.
 */
#include "xvfb_harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

extern char** environ;

namespace xvfb {
namespace {

// Starts argv with the environment plus extra, in a session of its own (so that ending it ends
// what it started), its output thrown away; out_fd, when not -1, stays open in the child.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra,
            int keep_fd = -1) {
  // The extra settings go before the inherited ones because glibc's getenv returns the first
  // match: a DISPLAY given here wins over the one the tests were started with.
  std::vector<std::string> env_strings = extra;
  for (char** e = environ; *e != nullptr; ++e) env_strings.emplace_back(*e);
  // These point into argv and env_strings, so neither may change before the exec. They are built
  // ahead of the fork so that the child has no lists left to allocate.
  std::vector<char*> args, env;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env_strings) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
    // Clears close-on-exec in the child alone, so the program inherits the descriptor under the
    // same number while the parent's copy keeps the flag.
    if (keep_fd >= 0) ::fcntl(keep_fd, F_SETFD, 0);
    ::execvpe(args[0], args.data(), env.data());
    ::_exit(127);
  }
  // A failed exec is not seen here: the child just exits with 127. A failed fork gives -1, which
  // End ignores.
  return pid;
}

// Asks the whole process group to stop, and the process itself too, in case it has not yet reached
// setsid and has no group of its own. It gets 100 waits of 20 ms, about 2 seconds, before SIGKILL;
// waitpid also reaps it, so no zombie is left.
void End(pid_t pid) {
  if (pid <= 0) return;
  ::kill(-pid, SIGTERM);
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// XWD header fields are read most significant byte first, whatever the order of the pixel data.
std::uint32_t Card32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
         static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// The number of zero bits below the mask's lowest set bit: 0x00FF00 gives 8. A mask of 0 gives 0
// instead of looping for ever.
int Shift(std::uint32_t mask) {
  int s = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// An XWD dump (ZPixmap, 24 or 32 bits a pixel, as xwd writes a TrueColor root window).
Pixels FromXwd(const std::vector<std::uint8_t>& b) {
  Pixels p;
  if (b.size() < 100) return p;
  const std::uint32_t header = Card32(b, 0), format = Card32(b, 8);
  const auto width = static_cast<int>(Card32(b, 16)), height = static_cast<int>(Card32(b, 20));
  const std::uint32_t byte_order = Card32(b, 28), bits = Card32(b, 44), line = Card32(b, 48);
  const std::uint32_t red = Card32(b, 56), green = Card32(b, 60), blue = Card32(b, 64);
  const std::uint32_t colours = Card32(b, 76);
  // The pixels follow the header, whose stated size includes the window's name, and a colour map
  // of 12 bytes an entry.
  const std::size_t data = header + static_cast<std::size_t>(colours) * 12;
  // Another format or depth, or a dump cut short, gives empty Pixels, which a polling caller sees
  // as a shot that does not match yet.
  if (format != 2 || (bits != 32 && bits != 24) ||
      data + static_cast<std::size_t>(line) * static_cast<std::size_t>(height) > b.size())
    return p;
  p.width = width;
  p.height = height;
  p.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  const std::size_t step = bits / 8;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Rows are stepped by the dump's own line length, since they may be padded beyond width *
      // step.
      const std::uint8_t* at =
          &b[data + static_cast<std::size_t>(y) * line + static_cast<std::size_t>(x) * step];
      // Byte order 0 means the lowest byte comes first: 11 22 33 00 becomes 0x00332211, and a red
      // mask of 0xFF0000 then yields 0x33.
      std::uint32_t v = 0;
      for (std::size_t k = 0; k < step; ++k)
        v |= static_cast<std::uint32_t>(at[byte_order == 0 ? k : step - 1 - k]) << (8 * k);
      std::uint8_t* out = &p.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      out[0] = static_cast<std::uint8_t>((v & red) >> Shift(red));
      out[1] = static_cast<std::uint8_t>((v & green) >> Shift(green));
      out[2] = static_cast<std::uint8_t>((v & blue) >> Shift(blue));
    }
  return p;
}

}  // namespace

// On failure it records a test failure without stopping the test and returns empty Pixels, so a
// caller that needs the picture has to check for that.
Pixels ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Pixels out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    return out;
  }
  // Has libpng convert whatever the file holds to 8-bit RGB, the layout Pixels uses; the buffer
  // size below depends on this format.
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << path << ": " << image.message;
    return {};
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return out;
}

// The rectangle has to lie inside p. Rows are copied whole: with p 1280 wide and x = 580, the
// first one starts at byte 580 * 3 = 1740.
Pixels Crop(const Pixels& p, int x, int y, int w, int h) {
  Pixels out;
  out.width = w;
  out.height = h;
  out.rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  for (int r = 0; r < h; ++r)
    std::memcpy(&out.rgb[static_cast<std::size_t>(r) * w * 3],
                &p.rgb[(static_cast<std::size_t>(y + r) * p.width + x) * 3],
                static_cast<std::size_t>(w) * 3);
  return out;
}

// Tries each position row by row and returns the first match's left and top. The tolerance holds
// for each channel separately: with 1, 170 matches 169 but not 168. An empty want is never found,
// so a picture that failed to load cannot pass for one on the screen.
std::optional<std::pair<int, int>> Find(const Pixels& shot, const Pixels& want, int tolerance) {
  if (want.empty() || shot.width < want.width || shot.height < want.height) return std::nullopt;
  const auto near = [&](const std::uint8_t* a, const std::uint8_t* b) {
    for (int c = 0; c < 3; ++c)
      if (std::abs(int{a[c]} - int{b[c]}) > tolerance) return false;
    return true;
  };
  const std::size_t shot_line = static_cast<std::size_t>(shot.width) * 3;
  const std::size_t want_line = static_cast<std::size_t>(want.width) * 3;
  for (int y0 = 0; y0 + want.height <= shot.height; ++y0)
    for (int x0 = 0; x0 + want.width <= shot.width; ++x0) {
      bool same = true;
      // Leaves a position at its first differing pixel, which keeps trying them all affordable.
      for (int y = 0; same && y < want.height; ++y) {
        const std::uint8_t* s = &shot.rgb[static_cast<std::size_t>(y0 + y) * shot_line +
                                          static_cast<std::size_t>(x0) * 3];
        const std::uint8_t* w = &want.rgb[static_cast<std::size_t>(y) * want_line];
        for (int x = 0; x < want.width; ++x)
          if (!near(s + 3 * x, w + 3 * x)) {
            same = false;
            break;
          }
      }
      if (same) return std::make_pair(x0, y0);
    }
  return std::nullopt;
}

bool HasColour(const Pixels& shot, std::uint32_t rgb) {
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (shot.At(x, y) == rgb) return true;
  return false;
}

bool OnPath(const std::string& program) {
  const std::string command = "command -v '" + program + "' > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

Display::Display(int width, int height) {
  if (!OnPath("Xvfb")) {
    why_ = "Xvfb is not installed (scripts/deps installs xvfb)";
    return;
  }
  // Close-on-exec keeps both ends out of other children; Spawn lifts it for the write end that
  // Xvfb is told to use.
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) {
    why_ = std::string("no pipe: ") + std::strerror(errno);
    return;
  }
  const pid_t pid =
      Spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
             std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"},
            {}, ready[1]);
  ::close(ready[1]);
  // The display number once the server takes clients; nothing means it could not start.
  std::string number;
  pollfd p{ready[0], POLLIN, 0};
  // The number may arrive in pieces, so it reads up to the newline, waiting at most 20 seconds for
  // each. If Xvfb exits early, the write end closes, read returns 0 and the loop ends at once.
  while (number.find('\n') == std::string::npos && ::poll(&p, 1, 20000) > 0) {
    char buf[16];
    const ssize_t n = ::read(ready[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<std::size_t>(n));
  }
  ::close(ready[0]);
  // Without the newline the digits may be incomplete. The server is ended here because pid_ has
  // not taken it over yet.
  if (number.empty() || number.find('\n') == std::string::npos) {
    End(pid);
    why_ = "Xvfb could not start a display";
    return;
  }
  pid_ = pid;
  name_ = ":" + number.substr(0, number.find('\n'));
}

Display::~Display() {
  End(pid_);
}

Pixels Display::Shot() const {
  const std::string command = "xwd -root -silent -display " + name_;
  // The deleter closes the pipe and waits for xwd on every way out.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return {};
  std::vector<std::uint8_t> bytes;
  char buf[1 << 16];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0;)
    bytes.insert(bytes.end(), buf, buf + n);
  return FromXwd(bytes);
}

// Returns the last shot whether or not done accepted it, so callers test the result again. At
// least one shot is tested, even with a bound of zero, and one taken as time runs out is still
// tested.
Pixels Display::ShotWhen(const std::function<bool(const Pixels&)>& done,
                         std::chrono::seconds bound) const {
  const auto give_up = std::chrono::steady_clock::now() + bound;
  Pixels shot = Shot();
  while (!done(shot) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    shot = Shot();
  }
  return shot;
}

TerminalWindow::TerminalWindow(const Display& display, Emulator emulator, int cols, int rows,
                               const std::string& command) {
  // A terminal drawing with software GL on a busy machine may answer the programs' queries
  // after the usual wait; a longer one costs these terminals nothing, since they all answer.
  const std::vector<std::string> env = {"DISPLAY=" + display.name(), "LIBGL_ALWAYS_SOFTWARE=1",
                                        "QUIRE_GRAPHICS_WAIT_MS=5000"};
  const std::string geometry = std::to_string(cols) + "x" + std::to_string(rows) + "+0+0";
  std::vector<std::string> argv;
  switch (emulator) {
    case Emulator::kXtermSixel:
      // The command is a single argument to sh -c, so the shell alone interprets its quotes and
      // semicolons.
      argv = {"xterm",  "-ti", "vt340", "-bw", "0",    "-geometry",
              geometry, "-e",  "sh",    "-c",  command};
      break;
    case Emulator::kXterm:
      argv = {"xterm", "-bw", "0", "-geometry", geometry, "-e", "sh", "-c", command};
      break;
    case Emulator::kKitty:
      // No configuration of the machine's; the window in pixels, from kitty's default cells.
      argv = {"kitty",
              "--config",
              "NONE",
              "-o",
              "initial_window_width=" + std::to_string(cols) + "c",
              "-o",
              "initial_window_height=" + std::to_string(rows) + "c",
              "-o",
              "remember_window_size=no",
              "-e",
              "sh",
              "-c",
              command};
      break;
  }
  // Returns without waiting for the window to appear; ShotWhen covers that delay.
  pid_ = Spawn(argv, env);
}

// The tests' commands finish with a long sleep that keeps the picture up, so the window normally
// closes only here.
TerminalWindow::~TerminalWindow() {
  End(pid_);
}

}  // namespace xvfb
