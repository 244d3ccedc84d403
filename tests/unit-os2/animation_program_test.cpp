// quire-convert's animations as a reader that is none of ours sees them: GIF, APNG and WebP
// decoded by Pillow (its last frame against our PNG of the finished picture, pixel for pixel; its
// frames and duration against the baud rate), the asciicast replayed through libvterm against
// the UTF-8 text of the finished picture. And the inputs that must not run away.
#include <gtest/gtest.h>
#include <vterm.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../unit/platform_temp_dir.h"
#include "console/encoder.h"
#include "program_runner.h"
#include "sauce_fixture.h"
#include "vterm_screen.h"

namespace formats {
namespace {

const std::string kConvert = QUIRE_CONVERT;
const std::string kDecoder = std::string(QUIRE_SOURCE_DIR) + "/tests/animation/decode_frames.py";
// Debian's Python, which python3-pil installs Pillow for.
const std::string kPython = "/usr/bin/python3";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Decoded {
  std::string format;
  int frames = 0;
  long duration_ms = 0;
  bool same = false;  // the last frame is the reference picture
  std::string loop;
  long shortest_ms = 0;
};

// Each animation as Pillow decodes it; skips the test where Pillow is missing.
std::vector<Decoded> Decode(const std::string& reference, const std::vector<std::string>& files,
                            bool& skip) {
  std::vector<std::string> args{kDecoder, reference};
  args.insert(args.end(), files.begin(), files.end());
  const ProgramRun run = RunProgram(kPython, args);
  skip = run.exit_code == 3 || run.exit_code == 127;
  std::vector<Decoded> out;
  std::istringstream lines(run.out);
  for (Decoded d; lines >> d.format >> d.frames >> d.duration_ms;) {
    std::string same;
    lines >> same >> d.loop >> d.shortest_ms;
    d.same = same == "same";
    out.push_back(d);
  }
  if (!skip) {
    EXPECT_EQ(out.size(), files.size()) << run.err;
  }
  return out;
}

#define DECODE_OR_SKIP(result, reference, files)                                             \
  bool skip_##result = false;                                                                \
  const std::vector<Decoded> result = Decode(reference, files, skip_##result);               \
  if (skip_##result) GTEST_SKIP() << "Pillow for /usr/bin/python3 (python3-pil) is missing"; \
  ASSERT_EQ(result.size(), std::size(files))

// An ansimation of our own: a bar that grows in colours, a spinner drawn over itself at one
// place, a block that walks along a row and rubs itself out behind, text over a background.
std::string Ansimation() {
  std::string art = "\x1b[2J\x1b[0;1;37;44m  title over blue  \x1b[0m\r\n";
  const char spinner[] = "|/-\\";
  for (int i = 0; i < 40; ++i) {
    art += "\x1b[3;" + std::to_string(i + 1) + "H\x1b[0;" + std::to_string(31 + i % 7) + "m\xdb";
    art += "\x1b[5;10H\x1b[1;33m";
    art += spinner[i % 4];
    art += "\x1b[7;" + std::to_string(i + 1) + "H\x1b[0;32m \xb2";
  }
  art += "\x1b[9;1H\x1b[0;36mthe end\x1b[0m\r\n";
  return art;
}

std::string Convert(const std::vector<std::string>& args, int want_exit = 0) {
  const ProgramRun run = RunProgram(kConvert, args);
  EXPECT_EQ(run.exit_code, want_exit) << run.err;
  return run.err;
}

TEST(Animations, LastFramesArePixelForPixelThePictureAndTheTimingIsTheBaudRates) {
  TempDir dir;
  const std::string art = Ansimation();
  const std::string file = dir.MakeFile("anim.ans", art);
  const std::string png = dir.path() + "/anim.png";
  Convert({"--to", "png", "-o", png, file});
  const int baud = 2400, fps = 10;
  std::vector<std::string> outputs;
  for (const char* to : {"gif", "apng", "webp"}) {
    outputs.push_back(dir.path() + "/anim." + to);
    Convert({"--to", to, "--baud", std::to_string(baud), "--fps", std::to_string(fps), "-o",
             outputs.back(), file});
  }
  DECODE_OR_SKIP(decoded, png, outputs);
  // The last byte arrives after size * 10 / baud seconds; the last frame shows at the first
  // frame time after it and stays 3 s.
  const double seconds = static_cast<double>(art.size()) * 10.0 / baud;
  const long want_ms = std::lround(std::ceil(seconds * fps) * 1000.0 / fps) + 3000;
  const int samples = static_cast<int>(std::ceil(seconds * fps)) + 1;
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    SCOPED_TRACE(outputs[i]);
    EXPECT_TRUE(decoded[i].same);
    EXPECT_NEAR(decoded[i].duration_ms, want_ms, 1000 / fps);
    // Every sample changes a cell here, but a few change none of the pixels (a blank drawn over
    // a blank), which the WebP encoder merges into the frame before.
    EXPECT_LE(decoded[i].frames, samples);
    EXPECT_GE(decoded[i].frames, samples * 3 / 4);
    EXPECT_EQ(decoded[i].loop, "0");
  }
  EXPECT_EQ(decoded[0].frames, decoded[1].frames);  // GIF and APNG keep the same frames
  // The GIF is near what gifsicle's best makes of it, and the WebP is smaller.
  const std::size_t gif_size = ReadAll(outputs[0]).size();
  EXPECT_LT(ReadAll(outputs[2]).size(), gif_size);
  if (::access("/usr/bin/gifsicle", X_OK) == 0) {
    const std::string optimised = dir.path() + "/O3.gif";
    ASSERT_EQ(RunProgram("/usr/bin/gifsicle", {"-O3", outputs[0], "-o", optimised}).exit_code, 0);
    EXPECT_LE(static_cast<double>(gif_size), 1.25 * static_cast<double>(ReadAll(optimised).size()));
  }

  // --loop 3 plays three times; --fps 50 gives five times the frames, none shorter than 20 ms.
  const std::string gif = dir.path() + "/fast.gif";
  Convert({"--to", "gif", "--baud", std::to_string(baud), "--fps", "50", "--loop", "3", "-o", gif,
           file});
  DECODE_OR_SKIP(fast, png, std::vector<std::string>{gif});
  EXPECT_TRUE(fast[0].same);
  EXPECT_EQ(fast[0].loop, "2");  // GIF counts the repeats after the first play
  EXPECT_GT(fast[0].frames, decoded[0].frames);
  EXPECT_GE(fast[0].shortest_ms, 20);
  EXPECT_NEAR(fast[0].duration_ms, want_ms, 100);
}

// Many files as the other formats go: into a directory, by workers, a file that fails named and
// the rest written, no temporary file left.
TEST(Animations, ABatchGoesIntoADirectory) {
  TempDir dir;
  const std::string a = dir.MakeFile("a.ans", Ansimation());
  const std::string b = dir.MakeFile("b.ans", "\x1b[31mB");
  const std::string out = dir.path() + "/out";
  const std::string err =
      Convert({"--to", "webp", "-j", "2", "-o", out, a, dir.path() + "/missing.ans", b}, 1);
  EXPECT_NE(err.find("missing.ans"), std::string::npos) << err;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(out))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.webp", "b.webp"}));
  EXPECT_EQ(ReadAll(out + "/b.webp").substr(0, 4), "RIFF");
}

TEST(Animations, TwentyFourBitColoursAndBlink) {
  TempDir dir;
  // 24-bit colours: the GIF's palette holds them exactly.
  std::string rgb;
  for (int i = 0; i < 64; ++i)
    rgb += "\x1b[38;2;" + std::to_string(i * 4) + ";100;" + std::to_string(255 - i * 4) +
           "m\xdb\x1b[1;" + std::to_string(i * 2) + ";0;0t\xdc";
  const std::string file = dir.MakeFile("rgb.ans", rgb);
  const std::string png = dir.path() + "/rgb.png";
  Convert({"--to", "png", "-o", png, file});
  std::vector<std::string> outputs;
  for (const char* to : {"gif", "apng", "webp"}) {
    outputs.push_back(dir.path() + "/rgb." + to);
    Convert({"--to", to, "-o", outputs.back(), file});
  }
  DECODE_OR_SKIP(decoded, png, outputs);
  for (const Decoded& d : decoded) EXPECT_TRUE(d.same) << d.format;

  // More colours than a GIF's palette holds: the APNG and the WebP keep every one exactly, the
  // GIF draws those past its 255 most used in the nearest it has.
  std::string many;
  for (int i = 0; i < 400; ++i)
    many += "\x1b[48;2;" + std::to_string(i % 256) + ";" + std::to_string(i / 2) + ";7m ";
  const std::string many_file = dir.MakeFile("many.ans", many);
  const std::string many_png = dir.path() + "/many.png";
  Convert({"--to", "png", "-o", many_png, many_file});
  std::vector<std::string> many_outputs;
  for (const char* to : {"gif", "apng", "webp"}) {
    many_outputs.push_back(dir.path() + "/many." + to);
    Convert({"--to", to, "--baud", "0", "-o", many_outputs.back(), many_file});
  }
  DECODE_OR_SKIP(exact, many_png, many_outputs);
  EXPECT_FALSE(exact[0].same);
  EXPECT_TRUE(exact[1].same);
  EXPECT_TRUE(exact[2].same);

  // A still that blinks is two frames of the VGA's blink phase, the lit one first; --no-blink
  // is the picture alone.
  const std::string blink = dir.MakeFile("blink.ans", "\x1b[5;33;44mBLINK\x1b[0m steady");
  const std::string blink_png = dir.path() + "/blink.png";
  Convert({"--to", "png", "-o", blink_png, blink});
  std::vector<std::string> loops, stills;
  for (const char* to : {"gif", "apng", "webp"}) {
    loops.push_back(dir.path() + "/blink." + to);
    Convert({"--to", to, "--baud", "0", "-o", loops.back(), blink});
    stills.push_back(dir.path() + "/still." + to);
    Convert({"--to", to, "--baud", "0", "--no-blink", "-o", stills.back(), blink});
  }
  DECODE_OR_SKIP(looped, blink_png, loops);
  DECODE_OR_SKIP(lit, blink_png, stills);
  for (std::size_t i = 0; i < looped.size(); ++i) {
    SCOPED_TRACE(loops[i]);
    EXPECT_EQ(looped[i].frames, 2);
    EXPECT_FALSE(looped[i].same);  // the dark phase is last
    EXPECT_NEAR(looped[i].duration_ms, 457, 5);
    EXPECT_EQ(lit[i].frames, 1);
    EXPECT_TRUE(lit[i].same);
  }
}

// The asciicast's header numbers and its events' output, read back from its JSON lines.
struct Cast {
  int width = 0, height = 0;
  std::string theme;
  std::vector<double> times;
  std::string output;
};

std::string Unescape(const std::string& json, std::size_t& at) {
  std::string out;
  for (++at; at < json.size() && json[at] != '"'; ++at) {
    if (json[at] != '\\') {
      out += json[at];
      continue;
    }
    const char c = json[++at];
    if (c == 'u') {
      out += static_cast<char>(std::stoi(json.substr(at + 1, 4), nullptr, 16));
      at += 4;
    } else {
      out += c == 'n' ? '\n' : c;
    }
  }
  return out;
}

Cast ReadCast(const std::string& text) {
  Cast cast;
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  std::sscanf(line.c_str(), "{\"version\": 2, \"width\": %d, \"height\": %d", &cast.width,
              &cast.height);
  const std::size_t palette = line.find("\"palette\": ");
  if (palette != std::string::npos) {
    std::size_t at = palette + 11;
    cast.theme = Unescape(line, at);
  }
  while (std::getline(lines, line)) {
    cast.times.push_back(std::stod(line.substr(1)));
    std::size_t at = line.find(", \"o\", ") + 7;
    cast.output += Unescape(line, at);
  }
  return cast;
}

// A cell's colour as 0xRRGGBB, the default ones taken as the theme's (light grey on black).
long Resolved(const Terminal& term, VTermColor c, bool foreground) {
  const long rgb = Rgb(term, c);
  return rgb >= 0 ? rgb : foreground ? 0xAAAAAA : 0x000000;
}

TEST(Animations, TheCastReplayedEndsOnTheCellsOfTheText) {
  TempDir dir;
  struct Piece {
    const char* name;
    std::string art;
    const char* font;  // SAUCE's, or none
    int height;
    char32_t first;  // the character the replay shows at the top left, or 0
  };
  const Piece pieces[] = {
      {"anim", Ansimation() + "\x1b[10;5H\x1b[5;35mblinks\x1b[0;38;2;1;2;3;48;2;250;200;100mrgb",
       nullptr, 10, 0},
      // The characters the font draws, as the text has them: ISO 8859-1 (an e acute, not a
      // theta), and a SAUCE code page (a Cyrillic Pe, not an a grave).
      {"amiga", "\x1b[1;33m\xe9t\xe9 \xdf\xff\xb0\r\n\x1b[0mcaf\xe9", "Amiga Topaz 1", 2,
       U'\u00e9'},
      {"cyrillic", "\x8f\xe0\xa8\xa2\xa5\xe2 \xdb\xb0", "IBM VGA 866", 1, U'\u041f'},
  };
  for (const Piece& piece : pieces) {
    SCOPED_TRACE(piece.name);
    const std::string file = dir.MakeFile(
        std::string(piece.name) + ".ans",
        piece.font ? piece.art + "\x1a" + Sauce("t", "a", 80, 0, piece.art.size(), 1, piece.font)
                   : piece.art);
    for (const char* colours : {"24bit", "256"}) {
      SCOPED_TRACE(colours);
      const std::string cast_file = dir.path() + "/" + piece.name + ".cast";
      Convert({"--to", "cast", "--baud", "9600", "--colours", colours, "-o", cast_file, file});
      const Cast cast = ReadCast(ReadAll(cast_file));
      ASSERT_EQ(cast.width, 80);
      ASSERT_EQ(cast.height, piece.height);
      EXPECT_EQ(cast.theme.substr(0, 16), "#000000:#aa0000:");  // the terminal's order: red second
      ASSERT_FALSE(cast.times.empty());
      // Timed by where the bytes are at the baud rate: the last at the file's end, within a frame.
      EXPECT_NEAR(cast.times.back(), piece.art.size() * 10.0 / 9600, 0.1);
      for (std::size_t i = 1; i < cast.times.size(); ++i)
        EXPECT_LE(cast.times[i - 1], cast.times[i]);

      const ProgramRun text = RunProgram(kConvert, {"--to", "utf8", "--colours", colours, file});
      ASSERT_EQ(text.exit_code, 0);
      // The text's last line break needs a row below the picture.
      Terminal replayed(cast.width, cast.height), shown(cast.width, cast.height + 1);
      replayed.FeedRaw(cast.output);
      shown.Feed(text.out);
      if (piece.first != 0) {
        EXPECT_EQ(replayed.Cell(0, 0).chars[0], piece.first);
      }
      for (int y = 0; y < cast.height; ++y)
        for (int x = 0; x < cast.width; ++x) {
          SCOPED_TRACE("cell " + std::to_string(x) + "," + std::to_string(y));
          const VTermScreenCell a = replayed.Cell(x, y), b = shown.Cell(x, y);
          const std::uint32_t ca = a.chars[0] == 0 ? ' ' : a.chars[0];
          const std::uint32_t cb = b.chars[0] == 0 ? ' ' : b.chars[0];
          ASSERT_EQ(ca, cb);
          EXPECT_EQ(Resolved(replayed, a.bg, false), Resolved(shown, b.bg, false));
          if (ca != ' ') {
            EXPECT_EQ(Resolved(replayed, a.fg, true), Resolved(shown, b.fg, true));
            EXPECT_EQ(a.attrs.blink, b.attrs.blink);
          }
        }
    }
  }
}

// 300 rows at 400 columns: frames hold 80 of them. The loader and the frames cut at the same
// row, and the cut is said once, in every writer, for a played file and a still alike.
TEST(Animations, ARowCutIsSaidOnce) {
  TempDir dir;
  std::string lines;
  for (int i = 0; i < 300; ++i) lines += "line " + std::to_string(i) + "\r\n";
  std::string cells;
  for (int i = 0; i < 400 * 300; ++i) cells += "A\x1f";
  for (const std::string& file :
       {dir.MakeFile("played.ans", lines), dir.MakeFile("still.bin", cells)})
    for (const char* to : {"gif", "apng", "webp", "cast"}) {
      const std::string err = Convert({"--to", to, "--width", "400", "-o", file + "." + to, file});
      EXPECT_EQ(err, "quire-convert: " + file + ": picture cut at 80 rows\n") << to;
    }
}

TEST(Animations, InputsThatWouldRunAwayStayBounded) {
  TempDir dir;
  // 10 MB of cursor moves that draw nothing: one frame held, whatever the pace.
  std::string moves;
  moves.reserve(10 << 20);
  while (moves.size() < (10u << 20)) moves += "\x1b[1;1H\x1b[C\x1b[s";
  const std::string idle = dir.MakeFile("idle.ans", "IDLE" + moves);
  // 10 MB that never stops drawing: cut at the most frames, the last the finished picture.
  std::string drawing;
  drawing.reserve(10 << 20);
  for (int i = 0; drawing.size() < (10u << 20); ++i)
    drawing += "\x1b[1;1H" + std::string(1, static_cast<char>('A' + i % 26));
  const std::string busy = dir.MakeFile("busy.ans", drawing);
  const std::string empty = dir.MakeFile("empty.ans", "");
  // A SAUCE record that claims 10,000 rows of a picture of two.
  const std::string two_rows = "one\r\ntwo";
  const std::string claims = dir.MakeFile(
      "claims.ans", two_rows + "\x1a" + Sauce("t", "a", 80, 0, two_rows.size(), 10000));
  // A picture that really draws 10,000 rows: the animation keeps its first 400.
  std::string tall;
  for (int i = 0; i < 10000; ++i) tall += std::to_string(i) + "\n";
  const std::string tall_file = dir.MakeFile("tall.ans", tall);

  const auto gif = [&](const std::string& name) { return dir.path() + "/" + name + ".gif"; };
  Convert({"--to", "gif", "-o", gif("idle"), idle});
  EXPECT_LT(ReadAll(gif("idle")).size(), 4096u);
  const std::string cut = Convert({"--to", "gif", "--max-frames", "50", "-o", gif("busy"), busy});
  EXPECT_NE(cut.find("animation cut at 50 frames"), std::string::npos) << cut;
  Convert({"--to", "gif", "-o", gif("empty"), empty});
  Convert({"--to", "gif", "-o", gif("claims"), claims});
  const std::string rows = Convert({"--to", "gif", "--baud", "0", "-o", gif("tall"), tall_file});
  EXPECT_NE(rows.find("cut at 400 rows"), std::string::npos) << rows;
  EXPECT_EQ(rows.find("cut at 400 rows"), rows.rfind("cut at 400 rows")) << rows;  // said once
  for (const char* name : {"idle", "busy", "empty", "claims"})
    Convert(
        {"--to", "png", "-o", dir.path() + "/" + name + ".png", dir.path() + "/" + name + ".ans"});

  bool skip = false;
  const auto one = [&](const char* name) {
    const std::vector<Decoded> d = Decode(dir.path() + "/" + name + ".png", {gif(name)}, skip);
    return d.empty() ? Decoded{} : d[0];
  };
  const Decoded idle_gif = one("idle");
  if (skip) GTEST_SKIP() << "Pillow for /usr/bin/python3 (python3-pil) is missing";
  // The blank start, then IDLE held for the hour the moves take (in frames of one pixel past the
  // longest delay a GIF holds).
  EXPECT_GE(idle_gif.frames, 2);
  EXPECT_LE(idle_gif.frames, 8);
  EXPECT_NEAR(idle_gif.duration_ms, (4 + moves.size()) * 10'000.0 / 28'800 + 3000, 100);
  EXPECT_TRUE(idle_gif.same);
  const Decoded busy_gif = one("busy");
  EXPECT_EQ(busy_gif.frames, 50);
  EXPECT_TRUE(busy_gif.same);
  EXPECT_EQ(one("empty").frames, 1);
  EXPECT_TRUE(one("claims").same);
  EXPECT_EQ(ReadAll(gif("claims")).substr(6, 4), std::string("\x80\x02\x20\x00", 4));  // 640 x 32
  EXPECT_EQ(ReadAll(gif("tall")).substr(6, 4), std::string("\x80\x02\x00\x19", 4));    // 640 x 6400
}

}  // namespace
}  // namespace formats
