// quire-convert's HTML page in a real browser: headless Chromium's screenshot of the page must be
// the PNG image pixel for pixel (block seams, cut descenders and a hidden '_' all show as
// differences), with the text still in the page. Skipped, with the reason, where Chromium is not
// installed or cannot start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sauce_fixture.h"
#include "temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

std::optional<Image> ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  Image out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return std::nullopt;
  return out;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs argv with its output thrown away; the exit status, or -1 when it could not start or took
// longer than the limit (it is killed then).
int RunProgram(const std::vector<std::string>& args, std::chrono::seconds limit) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The first program of the names that is on PATH.
std::optional<std::string> FindChromium() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
    std::size_t start = 0;
    while (start <= dirs.size()) {
      const std::size_t end = std::min(dirs.find(':', start), dirs.size());
      const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
      start = end + 1;
    }
  }
  return std::nullopt;
}

class HtmlInChromium : public ::testing::Test {
 protected:
  // Converts the art to PNG and HTML, screenshots the page and compares; the page is kept in
  // page_ for the caller to look into.
  void ExpectPageIsTheImage(const std::string& name, const std::string& art,
                            const std::vector<std::string>& options) {
    const std::optional<std::string> chromium = FindChromium();
    if (!chromium) GTEST_SKIP() << "Chromium is not installed (scripts/deps installs it)";
    const fs::path file = dir_.Write(name, art);
    for (const char* to : {"png", "html"}) {
      std::vector<std::string> args = {QUIRE_CONVERT, "--to", to, "-o",
                                       (dir_.path() / (std::string("out.") + to)).string()};
      args.insert(args.end(), options.begin(), options.end());
      args.push_back(file.string());
      ASSERT_EQ(RunProgram(args, std::chrono::seconds(60)), 0) << to;
    }
    const std::optional<Image> png = ReadPng(dir_.path() / "out.png");
    ASSERT_TRUE(png);
    page_ = ReadFile(dir_.path() / "out.html");
    const fs::path shot = dir_.path() / "shot.png";
    // Headless Chromium draws a window smaller than about 400 x 200 only in part: the window is
    // at least 800 x 600 and the picture is compared where it lies, at the top left.
    const int window_w = std::max(png->width, 800), window_h = std::max(png->height, 600);
    // A profile of its own, so the person's own browser is neither touched nor in the way; no
    // sandbox, which needs privileges CI and containers lack (the page is our own local file).
    const int status = RunProgram(
        {*chromium, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
         "--force-device-scale-factor=1", "--no-first-run",
         "--user-data-dir=" + (dir_.path() / "profile").string(),
         "--window-size=" + std::to_string(window_w) + "," + std::to_string(window_h),
         "--screenshot=" + shot.string(), "file://" + (dir_.path() / "out.html").string()},
        std::chrono::seconds(240));
    const std::optional<Image> seen = ReadPng(shot);
    if (!seen)
      GTEST_SKIP() << "Chromium could not start or take a screenshot (" << *chromium
                   << " exit status " << status << ")";
    ASSERT_EQ(seen->width, window_w);
    ASSERT_EQ(seen->height, window_h);
    long differ = 0;
    int first_x = -1, first_y = -1;
    for (int y = 0; y < png->height; ++y)
      for (int x = 0; x < png->width; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * png->width + x) * 3;
        const std::size_t j = (static_cast<std::size_t>(y) * window_w + x) * 3;
        if (std::equal(&png->rgb[i], &png->rgb[i] + 3, &seen->rgb[j])) continue;
        if (differ++ == 0) first_x = x, first_y = y;
      }
    EXPECT_EQ(differ, 0) << "pixels differ, the first at (" << first_x << ", " << first_y
                         << ") in cell (" << first_x / (png->width / columns_) << ", "
                         << first_y / (png->height / rows_) << ")";
  }

  term::TempDir dir_{"quire-html"};
  std::string page_;
  int columns_ = 1, rows_ = 1;
};

// A BIN's cells: character, attribute. What browsers get wrong with named fonts: block and shade
// glyphs side by side and row over row (seams), descenders and '_' at a cell's foot, box lines
// meeting across cells, bright and blinking colours, control-code glyphs, HTML's own characters.
std::string Cells() {
  const std::pair<std::string, std::uint8_t> rows[] = {
      {"gjpqy__Q|&<>\"' ypg__", 0x0E},
      {"\xdb\xdb\xdc\xdc\xdf\xdf\xdd\xde\xb0\xb1\xb2\xdb\xdb\xdb\xb2\xb1\xb0\xdb\xdc\xdf", 0x4C},
      {"\xc9\xcd\xcb\xcd\xbb\xda\xc4\xc2\xc4\xbf\xd5\xcd\xd1\xcd\xb8\xd6\xc4\xd2\xc4\xb7", 0x1B},
      {"\xc8\xcd\xca\xcd\xbc\xc0\xc4\xc1\xc4\xd9\xd4\xcd\xcf\xcd\xbe\xd3\xc4\xd0\xc4\xbd", 0x9F},
      {"____________________", 0x2F},
      {"\x01\x02\x03\x04\x05\x06\x0e\x0f\x10\x11\x13\x14\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f", 0x70},
  };
  std::string cells;
  for (const auto& [text, attr] : rows)
    for (std::size_t i = 0; i < text.size(); ++i)
      cells += {text[i], static_cast<char>(i % 2 == 0 ? attr : attr ^ 0x07)};
  return cells;
}

TEST_F(HtmlInChromium, BinAtEightPixelsIsTheImage) {
  columns_ = 20, rows_ = 6;
  ExpectPageIsTheImage("cells.bin", Cells(), {"--width", "20"});
  // The text is in the page, to be searched and copied.
  EXPECT_NE(page_.find("gjpqy__Q|&amp;&lt;&gt;&quot;&#39; ypg_"), std::string::npos);
  EXPECT_NE(page_.find("\xe2\x95\x94\xe2\x95\x90\xe2\x95\xa6"), std::string::npos);  // ╔═╦
}

// Nine-pixel letter spacing and iCE colours, from the SAUCE record of an ANSI file.
TEST_F(HtmlInChromium, AnsiAtNinePixelsWithIceIsTheImage) {
  columns_ = 20, rows_ = 3;
  const std::string art =
      "\x1b[0;1;5;33;44m\xc9\xcd\xcd\xcb\xcd\xcd\xbb \x1b[0;30;47mNine _gjy_\r\n"
      "\x1b[0;5;31;42m\xba\xdb\xdb\xba\xb1\xb1\xba\x1b[0;36m|\xc4\xc4\xc5\xc4\xc4\xda\xbf\r\n"
      "\x1b[0;1;5;37;41m\xc8\xcd\xcd\xca\xcd\xcd\xbc\x1b[0;35;45m \xdc\xdf\xde\xdd\xc0\xd9___\r\n";
  // Flags 0x05: iCE (bit 0), 9-pixel spacing (bits 1-2 = 10).
  ExpectPageIsTheImage("nine.ans", art + "\x1a" + Sauce("", "", 20, 0x05, art.size(), 3), {});
  EXPECT_NE(page_.find("Nine _gjy_"), std::string::npos);
}

}  // namespace
