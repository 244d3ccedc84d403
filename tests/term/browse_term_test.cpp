// quire-browse in a pseudo-terminal: a folder holding a zip pack the test writes with libarchive,
// walked with keys as a user would (list, the pack, preview and SAUCE panel, full view with iCE
// colours, a 160-column BIN scrolled sideways, play, filter, help, back out, Esc), and the
// command line's mistakes.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "program.h"
#include "pty_terminal.h"
#include "temp_dir.h"
#include "viewer_session.h"

namespace term {
namespace {

using std::chrono::milliseconds;

const std::string kEsc = "\x1b";
const std::string kUp = "\x1b[A", kDown = "\x1b[B", kHome = "\x1b[H", kEnd = "\x1b[F";
const std::string kCtrlRight = "\x1b[1;5C", kF1 = "\x1bOP", kEnter = "\r", kBackspace = "\x7f";

// A SAUCE record (with its 0x1A) for a character picture.
std::string Sauce(std::string_view title, std::uint8_t data_type, std::uint8_t file_type,
                  std::uint16_t width, std::uint16_t lines, std::uint8_t flags,
                  std::uint32_t file_size) {
  std::string r(128, '\0');
  std::memcpy(r.data(), "SAUCE00", 7);
  auto text = [&r](std::size_t at, std::size_t len, std::string_view s) {
    std::string field(s.substr(0, len));
    field.resize(len, ' ');
    r.replace(at, len, field);
  };
  text(7, 35, title);
  text(42, 20, "tester");
  text(62, 20, "crew");
  text(82, 8, "19960704");
  for (int i = 0; i < 4; ++i) r[90 + static_cast<std::size_t>(i)] = char(file_size >> (8 * i));
  r[94] = static_cast<char>(data_type);
  r[95] = static_cast<char>(file_type);
  r[96] = static_cast<char>(width & 0xFF);
  r[97] = static_cast<char>(width >> 8);
  r[98] = static_cast<char>(lines & 0xFF);
  r[99] = static_cast<char>(lines >> 8);
  r[105] = static_cast<char>(flags);
  return "\x1a" + r;
}

// Blinking white on blue: with the iCE flag, a bright blue background instead of a blink.
std::string IceArt() {
  const std::string art = kEsc + "[0;5;1;37;44mBRIGHT LAGOON" + kEsc + "[0m\r\n";
  return art + Sauce("Bright Lagoon", 1, 1, 80, 1, 0x01, static_cast<std::uint32_t>(art.size()));
}

// 160 columns x 3 rows of BIN pairs: dots in grey, and "EDGE" in yellow at columns 150-153.
std::string WideBin() {
  std::string bin;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 160; ++col) {
      char ch = '.';
      if (col >= 150 && col < 154) ch = "EDGE"[col - 150];
      if (col < 4) ch = "LEFT"[col];
      bin += ch;
      bin += static_cast<char>(ch == '.' ? 0x07 : 0x0E);
    }
  }
  return bin;
}

// A zip of the given (name, bytes) entries, deflated, written with libarchive.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<char> buffer(1 << 20);
  std::size_t used = 0;
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  archive_write_open_memory(a, buffer.data(), buffer.size(), &used);
  for (const auto& [name, bytes] : entries) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    archive_entry_set_size(e, static_cast<la_int64_t>(bytes.size()));
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_write_header(a, e);
    archive_write_data(a, bytes.data(), bytes.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
  return std::string(buffer.data(), used);
}

bool Shows(const Terminal& t, std::string_view text) {
  return t.Find(text).has_value();
}

class BrowseTest : public ::testing::Test {
 protected:
  BrowseTest() : dir_("browse-term") {
    dir_.Write("README.TXT", "Read me first\r\n");
    dir_.Write("pack.zip", Zip({{"HELLO.ANS", kEsc + "[1;32mHello from the pack" + kEsc + "[0m"},
                                {"ICE.ANS", IceArt()},
                                {"WIDE.BIN", WideBin()}}));
  }

  std::unique_ptr<Session> Start(std::vector<std::string> args = {}, int cols = 80, int rows = 25) {
    std::vector<std::string> argv{QUIRE_BROWSE};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<Session>(argv, cols, rows, "$ quire-browse\r\n", dir_.path().string());
  }

  TempDir dir_;
};

TEST_F(BrowseTest, WalksThroughAPackAndBackOut) {
  auto s = Start();
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) {
    return Shows(t, "pack.zip") && Shows(t, "README.TXT") && Shows(t, "F1 Help");
  })) << s->Screen().Dump();

  // The filter narrows the list to the pack as it is typed; Enter keeps it and opens the pack.
  s->Send("/pack");
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) {
    return Shows(t, "Filter: pack") && !Shows(t, "README.TXT");
  })) << s->Screen().Dump();
  s->Send(kEnter + kHome + kEnter);
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) {
    return Shows(t, "HELLO.ANS") && Shows(t, "ICE.ANS") && Shows(t, "WIDE.BIN");
  })) << s->Screen().Dump();

  // The iCE picture: its SAUCE fields in the panel, given the room by z, its title in the
  // list's column.
  s->Send(kEnd + kUp + "z");
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) {
    return Shows(t, "Title    Bright Lagoon") && Shows(t, "iCE      yes") &&
           Shows(t, "Author   tester") && Shows(t, "Date     1996-07-04");
  })) << s->Screen().Dump();

  // Its full view: bright blue behind the text, not a blink.
  s->Send(kEnter);
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) {
    const auto at = t.Find("BRIGHT LAGOON");
    return at && at->first == 1 && at->second == 1;
  })) << s->Screen().Dump();
  {
    const Terminal& t = s->Screen();
    const Colour bg = t.Bg(1, 1);
    EXPECT_TRUE(bg.is_rgb && bg.rgb == 0x5555FF) << "background " << bg.rgb;
    EXPECT_FALSE(t.Blink(1, 1));
  }
  // i turns iCE off: the blink comes back on a dark blue.
  s->Send("i");
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return t.Blink(1, 1); })) << s->Screen().Dump();
  EXPECT_EQ(s->Screen().Bg(1, 1).rgb, 0x0000AAu);
  s->Send("q");
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return Shows(t, "WIDE.BIN"); }));

  // The 160-column BIN in an 80-column terminal: its right edge comes into view sideways.
  s->Send(kEnd + kEnter);
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) {
    const auto at = t.Find("LEFT");
    return at && at->first == 1 && at->second == 1;
  })) << s->Screen().Dump();
  EXPECT_FALSE(Shows(s->Screen(), "EDGE"));
  s->Send(kCtrlRight + kCtrlRight);
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) {
    const auto at = t.Find("EDGE");
    return at && at->first == 71 && at->second == 1 && !t.Find("LEFT");
  })) << s->Screen().Dump();
  s->Send(kEsc);
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return Shows(t, "HELLO.ANS"); }));

  // Play at 9600 baud, as the status names it; the text arrives.
  s->Send(kHome + kDown + "p");
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) {
    return Shows(t, "9600 baud") && Shows(t, "Hello from the pack") && Shows(t, "done");
  })) << s->Screen().Dump();
  s->Send(kEsc);
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return Shows(t, "WIDE.BIN"); }));

  // Help names the keys; Esc closes it.
  s->Send(kF1);
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) {
    return Shows(t, "Keys") && Shows(t, "iCE on/off");
  })) << s->Screen().Dump();
  s->Send(kEsc);
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return !Shows(t, "iCE on/off"); }));

  // Up out of the pack, then Esc quits from the starting list.
  s->Send(kBackspace);
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return Shows(t, "README.TXT"); }))
      << s->Screen().Dump();
  s->Send(kEsc);
  ASSERT_TRUE(s->WaitExit()) << s->Screen().Dump();
  EXPECT_EQ(s->exit_code, 0);
  EXPECT_TRUE(s->ModesRestored());
  EXPECT_TRUE(Shows(s->Screen(), "$ quire-browse")) << s->Screen().Dump();
}

// A file saved with bare line feeds plays as `cat` shows it on a terminal: each line starts at the
// play's first column and the blank line stays (no staircase).
TEST_F(BrowseTest, PlayStartsEachBareLineFeedsLineAtTheFirstColumn) {
  dir_.Write("UNIX.ANS", "first line\n\n  third line\nfourth");
  auto s = Start();
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return Shows(t, "UNIX.ANS"); }))
      << s->Screen().Dump();
  s->Send("/UNIX");
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return !Shows(t, "README.TXT"); }))
      << s->Screen().Dump();
  s->Send(kEnter + kHome + "p");
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) {
    return Shows(t, "done") && Shows(t, "fourth") && Shows(t, "third line");
  })) << s->Screen().Dump();
  const Terminal& t = s->Screen();
  const auto first = t.Find("first line"), third = t.Find("third line"), fourth = t.Find("fourth");
  ASSERT_TRUE(first && third && fourth) << t.Dump();
  EXPECT_EQ(third->first, first->first + 2) << t.Dump();
  EXPECT_EQ(third->second, first->second + 2) << t.Dump();
  EXPECT_EQ(fourth->first, first->first) << t.Dump();
  EXPECT_EQ(fourth->second, first->second + 3) << t.Dump();
  s->Send(kEsc);
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return Shows(t, "UNIX.ANS"); }));
}

TEST_F(BrowseTest, AFileOpensInFullAndLeavingShowsItsFolder) {
  dir_.Write("ICE.ANS", IceArt());
  auto s = Start({"ICE.ANS"});
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) {
    const auto at = t.Find("BRIGHT LAGOON");
    return at && at->first == 1 && at->second == 1;
  })) << s->Screen().Dump();
  s->Send("q");
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) {
    return Shows(t, "pack.zip") && Shows(t, "Title    Bright Lagoon");
  })) << s->Screen().Dump();
  s->Send("q");
  ASSERT_TRUE(s->WaitExit()) << s->Screen().Dump();
  EXPECT_EQ(s->exit_code, 0);
}

// The preview lies below the list on a narrow terminal and beside it on a wide one (where the
// list keeps room for its SAUCE columns), and follows a resize.
TEST_F(BrowseTest, LayoutFollowsTheTerminalsWidth) {
  auto s = Start();
  const std::string title = "\u2500 README.TXT \u2500";
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return Shows(t, "README.TXT"); }));
  s->Send("/READ" + kEnter + kHome);
  ASSERT_TRUE(s->WaitFor([&title](const Terminal& t) {
    const auto at = t.Find(title);
    return at && at->second > 5 && t.Find("Read me first");
  })) << s->Screen().Dump();
  s->Resize(160, 40);
  ASSERT_TRUE(s->WaitFor([&title](const Terminal& t) {
    const auto at = t.Find(title);
    const auto info = t.Find("\u2500 Info \u2500");
    return at && at->second == 1 && at->first > 40 && info && info->first < 40 &&
           t.Find("Read me first");
  })) << s->Screen().Dump();
}

// Hostile packs: an entry that inflates past the entry limit, a pack cut short, and names that
// hold control bytes. Each is a message or escapes; the browser goes on and the terminal is never
// acted on by what the pack holds.
TEST_F(BrowseTest, HostilePacksAreMessagesAndTheBrowserGoesOn) {
  dir_.Write("bomb.zip", Zip({{"BOMB.ANS", std::string((64u << 20) + 1, '\0')}}));
  std::string cut = Zip({{"A.ANS", std::string(4000, 'a')}, {"B.ANS", std::string(4000, 'b')}});
  dir_.Write("cut.zip", cut.substr(0, cut.size() / 2));
  dir_.Write("evil.zip", Zip({{"EVIL\x1b[2J\x1b]0;owned\x07.ANS", "x"}}));
  struct Case {
    const char* filter;
    std::string keys;
    std::string shows;
  };
  const Case cases[] = {
      {"bomb", kEnd, "too large"},
      {"cut", "", "damaged"},
      {"evil", kEnd, "EVIL\\x1b[2J\\x1b]0;owned\\x07.ANS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    auto s = Start();
    ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return Shows(t, "evil.zip"); }))
        << s->Screen().Dump();
    s->Send("/" + std::string(c.filter) + kEnter + kHome + kEnter + c.keys);
    ASSERT_TRUE(s->WaitFor([&c](const Terminal& t) { return Shows(t, c.shows); }))
        << s->Screen().Dump();
    EXPECT_EQ(s->Output().find("\x1b]0;owned"), std::string::npos);
    // Still browsing: Esc closes a message or goes up, and the folder's list is there.
    s->Send(kEsc);
    ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return Shows(t, "Name"); }))
        << s->Screen().Dump();
  }
}

// Under an address-space limit of 512 MiB, an entry that reads (60 MB, within the entry limit)
// but whose picture does not fit (32 Mi cells with 24-bit colours: over 300 MB) is that entry's
// message, never the out-of-memory ending (run-time error 203 and a request for a bug report);
// the next entry previews and Esc leaves as always.
TEST_F(BrowseTest, AnEntryTooLargeForTheMemoryLeftIsAMessageAndTheBrowserGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#endif
  const std::string huge = kEsc + "[1;255;0;0t" + std::string(60u << 20, 'A');
  dir_.Write("huge.zip", Zip({{"HUGE.ANS", huge}, {"SMALL.ANS", "small and quick\r\n"}}));
  Session s({"/bin/sh", "-c", "ulimit -v 524288 && exec \"$0\" huge.zip", QUIRE_BROWSE}, 100, 30,
            "$ quire-browse\r\n", dir_.path().string());
  ASSERT_TRUE(s.WaitFor([](const Terminal& t) { return Shows(t, "SMALL.ANS"); }))
      << s.Screen().Dump();
  s.Send(kDown);
  ASSERT_TRUE(s.WaitFor([](const Terminal& t) { return Shows(t, "too large to load"); },
                        std::chrono::seconds(30)))
      << s.Screen().Dump();
  s.Send(kDown);
  ASSERT_TRUE(s.WaitFor([](const Terminal& t) { return Shows(t, "small and quick"); }))
      << s.Screen().Dump();
  s.Send(kEsc);
  ASSERT_TRUE(s.WaitExit()) << s.Screen().Dump();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(s.Output().find("Please report"), std::string::npos);
}

// A pack named on the command line that lists only in part says why, as one entered from its
// folder does; its entries before the fault still list.
TEST_F(BrowseTest, APackCutShortNamedOnTheCommandLineSaysSo) {
  // Bytes that do not compress, so the cut falls inside the entries' data.
  auto noise = [](std::uint32_t seed) {
    std::string n(3000, '\0');
    for (char& c : n) c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
    return n;
  };
  std::string zip =
      Zip({{"FIRST.ANS", noise(1)}, {"SECOND.ANS", noise(2)}, {"THIRD.ANS", noise(3)}});
  dir_.Write("half.zip", zip.substr(0, zip.size() * 2 / 3));
  auto s = Start({"half.zip"});
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return Shows(t, "damaged"); }))
      << s->Screen().Dump();
  s->Send(kEnter);
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return Shows(t, "FIRST.ANS"); }))
      << s->Screen().Dump();
}

// File names in UTF-8 reach the terminal as the characters they are.
TEST_F(BrowseTest, Utf8FileNamesShowAsTheirCharacters) {
  dir_.Write("caf\xc3\xa9.ans", "art");
  auto s = Start();
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return Shows(t, "caf\u00e9.ans"); }))
      << s->Screen().Dump();
}

TEST_F(BrowseTest, CommandLineMistakes) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string says;
  };
  const Case cases[] = {
      {{"--bogus"}, 2, "unknown option '--bogus'"},
      {{"a", "b"}, 2, "one path at most"},
      {{"no-such-folder"}, 1, "no-such-folder"},
      {{"--help"}, 0, "Usage: quire-browse"},
  };
  for (const Case& c : cases) {
    RunOptions o;
    o.argv = {QUIRE_BROWSE};
    o.argv.insert(o.argv.end(), c.args.begin(), c.args.end());
    o.cwd = dir_.path().string();
    const RunResult r = RunInTerminal(o);
    ASSERT_TRUE(r.exited) << c.args[0];
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args[0];
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args[0] << ": " << r.output;
    EXPECT_TRUE(r.ModesRestored());
  }
}

}  // namespace
}  // namespace term
