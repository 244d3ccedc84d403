// The frame model: bytes played at a baud rate into timed frames of cells, only those that differ
// kept, each with the rectangle it changed; blink, the unpaced screenfuls, the limits. And the
// art reading a stretch at a time, which must come to the picture the whole reading gives.
#include "formats/motion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "formats/art_reader.h"

namespace formats {
namespace {

std::span<const std::uint8_t> Span(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

struct Shot {
  std::vector<std::string> picture;
  CellRect changed;
  std::int64_t start_us, duration_us;
  std::size_t played;
  Canvas canvas;
};

std::vector<Shot> Play(Motion& motion) {
  std::vector<Shot> shots;
  Frame f;
  while (motion.Next(f))
    shots.push_back(
        {Picture(*f.picture), f.changed, f.start_us, f.duration_us, f.played, *f.picture});
  return shots;
}

std::vector<Shot> Play(const std::string& bytes, MotionOptions options, int width = 80,
                       bool ice = false) {
  Canvas look;
  look.width = width;
  look.ice = ice;
  Motion motion(look, Span(bytes), options);
  return Play(motion);
}

MotionOptions At(std::uint32_t baud, int fps = 10) {
  MotionOptions o;
  o.baud = baud;
  o.fps = fps;
  return o;
}

TEST(Motion, SamplesAtTheBaudRateAndKeepsOnlyFramesThatDiffer) {
  // 1,000 baud is 100 bytes a second: 10 bytes a frame at 10 frames a second.
  const std::vector<Shot> shots = Play(
      "ABCDEFGHIJ"
      "KLMNOPQRST",
      At(1000));
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[0].picture, std::vector<std::string>({""}));  // nothing has arrived at 0 s
  EXPECT_EQ(shots[1].picture, std::vector<std::string>({"ABCDEFGHIJ"}));
  EXPECT_EQ(shots[2].picture, std::vector<std::string>({"ABCDEFGHIJKLMNOPQRST"}));
  EXPECT_EQ(shots[1].start_us, 100'000);
  EXPECT_EQ(shots[2].start_us, 200'000);
  EXPECT_EQ(shots[2].duration_us, 3'000'000);  // the last frame is held
  EXPECT_EQ(shots[0].changed, (CellRect{0, 0, 80, 1}));
  EXPECT_EQ(shots[2].changed, (CellRect{10, 0, 10, 1}));
  EXPECT_EQ(shots[2].played, 20u);

  // Bytes that change nothing (the cursor saved again and again) merge their time into the frame
  // before: one frame of 1 s, not ten.
  std::string padded = "A";
  for (int i = 0; i < 33; ++i) padded += "\x1b[s";
  padded += "B";
  const std::vector<Shot> merged = Play(padded, At(1000));
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[1].picture, std::vector<std::string>({"A"}));
  EXPECT_EQ(merged[1].duration_us, 1'000'000);
  EXPECT_EQ(merged[2].picture, std::vector<std::string>({"AB"}));
  EXPECT_EQ(merged[2].changed, (CellRect{1, 0, 1, 1}));
}

TEST(Motion, PlaysAsATerminalShowsTheFile) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> last;
  };
  const Case cases[] = {
      {"a line feed starts the next line", "AB\nC", {"AB", "C"}},
      {"a form feed clears", "AB\nCD\fE", {"E", ""}},
      {"ESC[2J clears", "AB\nCD\x1b[2JE", {"E", ""}},
      {"overdrawing", "ABC\x1b[1;2HX", {"AXC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Shot> shots = Play(c.bytes, At(0));
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(shots.back().picture, c.last);
  }
  // The frames are as tall as the picture ever was, though a clear left it shorter.
  EXPECT_EQ(Play("A\nB\nC\x1b[2JD", At(0)).back().canvas.height, 3);
}

TEST(Motion, ASequenceWaitsForItsLastByte) {
  // "ESC[31m" arrives over two frames (1 byte a frame at 100 baud and 10 fps): no frame shows
  // a half-read sequence's bytes as glyphs, and the red A comes with the A.
  const std::vector<Shot> shots = Play("\x1b[31mA", At(100));
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[1].picture, std::vector<std::string>({"A"}));
  EXPECT_EQ(shots[1].start_us, 600'000);
  EXPECT_EQ(shots[1].canvas.Attr(0, 0), 0x04);
}

TEST(Motion, UnpacedItIsAFrameAScreenful) {
  // 25 rows of 4 columns are a screenful of 100 glyphs; 250 glyphs are three frames.
  const std::vector<Shot> shots = Play(std::string(250, 'x'), At(0), 4);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[0].canvas.height, 63);
  EXPECT_EQ(Picture(shots[0].canvas)[24], "xxxx");
  EXPECT_EQ(Picture(shots[0].canvas)[25], "");
  EXPECT_EQ(shots[1].start_us, 100'000);
  EXPECT_EQ(shots[2].changed, (CellRect{0, 50, 4, 13}));
}

TEST(Motion, BlinkingCellsBlinkAtTheVgaRate) {
  // A still that blinks is a two-frame loop: lit, then the glyph in its background's colour.
  Canvas still = MakeCanvas({"blink", 3, {"AB"}, {{0x9E, 0x07}}});
  Motion motion(still, MotionOptions{});
  std::vector<Shot> shots = Play(motion);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].duration_us, kBlinkPhaseUs);
  EXPECT_EQ(shots[1].duration_us, kBlinkPhaseUs);
  EXPECT_EQ(shots[0].canvas.Attr(0, 0), 0x9E);
  EXPECT_EQ(shots[1].canvas.Attr(0, 0), 0x91);  // yellow on blue drawn blue on blue
  EXPECT_EQ(shots[1].changed, (CellRect{0, 0, 1, 1}));
  // Without blink, with iCE, or with nothing blinking: one frame.
  MotionOptions no_blink;
  no_blink.blink = false;
  Motion still_lit(still, no_blink);
  EXPECT_EQ(Play(still_lit).size(), 1u);
  still.ice = true;
  Motion ice(still, MotionOptions{});
  EXPECT_EQ(Play(ice).size(), 1u);

  // So is art that is whole in its first frame.
  const std::vector<Shot> whole = Play("\x1b[5mB", At(0));
  ASSERT_EQ(whole.size(), 2u);
  EXPECT_EQ(whole[1].canvas.Attr(0, 0), 0x80);
  EXPECT_EQ(whole[1].duration_us, kBlinkPhaseUs);

  // Playing, blinking cells go dark in every other phase; the last frame is the lit picture.
  const std::vector<Shot> played = Play("\x1b[5mB" + std::string(50, ' '), At(100));
  ASSERT_GE(played.size(), 3u);
  EXPECT_EQ(played.back().canvas.Attr(0, 0), 0x87);
  bool dark = false;
  for (const Shot& s : played) dark = dark || s.canvas.Attr(0, 0) == 0x80;
  EXPECT_TRUE(dark);
}

TEST(Motion, StaysWithinItsLimits) {
  // Past the most frames, the last one shows the finished picture.
  MotionOptions few = At(100);
  few.max_frames = 3;
  Canvas look;
  const std::string long_art = std::string(100, 'a') + "Z";
  Motion cut(look, Span(long_art), few);
  const std::vector<Shot> shots = Play(cut);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots.back().picture,
            std::vector<std::string>({std::string(80, 'a'), "aaaaaaaaaaaaaaaaaaaaZ"}));
  EXPECT_EQ(cut.Note(), "animation cut at 3 frames");
  // Rows past the most cells are cut.
  MotionOptions small = At(0);
  small.max_cells = 80 * 2;
  const std::string rows = "1\n2\n3\n4\n";
  Motion tall(look, Span(rows), small);
  EXPECT_EQ(tall.Height(), 2);
  EXPECT_EQ(Play(tall).back().picture, std::vector<std::string>({"1", "2"}));
  EXPECT_EQ(tall.Note(), "animation cut at 2 rows");
  // Nothing at all is one blank frame.
  const std::vector<Shot> empty = Play("", At(28800));
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].canvas.height, 1);
  // A long file of cursor moves that draws nothing is one frame held, however long it plays.
  std::string moves;
  for (int i = 0; i < 100'000; ++i) moves += "\x1b[A";
  const std::vector<Shot> idle = Play(moves, At(28800, 50));
  ASSERT_EQ(idle.size(), 1u);
  // It lasts while the moves play (300,000 bytes at 2,880 a second, to the next 20 ms), then 3 s.
  EXPECT_EQ(idle[0].duration_us, 104'180'000 + 3'000'000);
}

TEST(Motion, RewindPlaysTheSameFramesAgain) {
  Canvas look;
  const std::string art = "\x1b[1;31mHello\x1b[2;1H\x1b[0;44mWorld\x1b[1;1HJ";
  Motion motion(look, Span(art), At(300));
  const std::vector<Shot> first = Play(motion);
  motion.Rewind();
  const std::vector<Shot> again = Play(motion);
  ASSERT_EQ(first.size(), again.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].canvas.cells, again[i].canvas.cells);
    EXPECT_EQ(first[i].start_us, again[i].start_us);
  }
}

TEST(ArtReading, AStretchAtATimeComesToTheWholeReading) {
  // Every place the reading can stop: inside sequences (short, long, past the window), between
  // CR and LF, inside 24-bit colours, before 0x1A.
  const std::string art =
      "\x1b[0;1;31mRed\r\n\x1b[38;2;10;20;30mtrue\x1b[0;0;0;255t\x1b[1;1;1;1;1;1;1;1;1;1;mX"
      "\x1b[5;5zQRS\x1b[3;70Hwrapping past the edge\x1b[sA\x1b[uB\tC\x1b\x1b[2D\x1a after";
  Canvas whole;
  ASSERT_TRUE(ReadAnsiArt(Span(art), {}, whole));
  for (std::size_t cut = 0; cut <= art.size(); ++cut) {
    for (std::size_t step : {std::size_t{1}, std::size_t{3}}) {
      ArtReading reading(Span(art), {});
      reading.ReadTo(cut);
      for (std::size_t at = cut; !reading.Done(); at += step) reading.ReadTo(at);
      SCOPED_TRACE("cut at " + std::to_string(cut) + ", then every " + std::to_string(step));
      ASSERT_EQ(reading.Rows(), static_cast<std::size_t>(whole.height));
      EXPECT_TRUE(std::equal(reading.Cells().begin(), reading.Cells().end(), whole.cells.begin()));
      EXPECT_TRUE(std::equal(reading.Rgb().begin(), reading.Rgb().end(), whole.rgb.begin()));
    }
  }
}

}  // namespace
}  // namespace formats
