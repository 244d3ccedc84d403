// Images over the cells: which strips a frame sends, that a picture scrolled by whole rows is
// moved by the terminal and costs one strip, that nothing drawn stays behind when the image goes
// (sixel's cells drawn again, kitty's images deleted), and that a window over an image stays text.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "console/recording_sink.h"
#include "console/terminal.h"

namespace console {
namespace {

// Stands for an encoder: each strip is an APC string naming its pixels (a terminal ignores it).
class MarkerSource : public ImageSource {
 public:
  MarkerSource(int w, int h) : w_(w), h_(h) {}
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  void Encode(ImageProtocol, int x, int y, int w, int h, std::uint32_t id,
              std::string& out) const override {
    char buf[96];
    std::snprintf(buf, sizeof buf, "\x1b_Q%d,%d,%d,%d,%u\x1b\\", x, y, w, h, id);
    out += buf;
  }

 private:
  int w_, h_;
};

struct StripSeen {
  int row, col, x, y, w, h;
  unsigned id;
};

constexpr int kW = 80, kH = 25;

// The strips of bytes, each where a terminal (libvterm) has its cursor when the strip comes.
std::vector<StripSeen> Strips(const std::string& bytes) {
  static VTerm* vt = [] {
    VTerm* t = vterm_new(kH, kW);
    vterm_set_utf8(t, 1);
    vterm_screen_reset(vterm_obtain_screen(t), 1);
    return t;
  }();
  std::vector<StripSeen> seen;
  static const std::regex strip("\x1b_Q(\\d+),(\\d+),(\\d+),(\\d+),(\\d+)\x1b\\\\");
  std::size_t fed = 0;
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), strip);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const std::size_t at = static_cast<std::size_t>(m.position(0));
    vterm_input_write(vt, bytes.data() + fed, at - fed);
    fed = at + static_cast<std::size_t>(m.length(0));
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
    auto num = [&](int i) { return std::stoi(m[i]); };
    seen.push_back(
        {pos.row + 1, pos.col + 1, num(1), num(2), num(3), num(4), static_cast<unsigned>(num(5))});
  }
  vterm_input_write(vt, bytes.data() + fed, bytes.size() - fed);
  return seen;
}

class Frames : public ::testing::Test {
 protected:
  void Start(ImageProtocol protocol) {
    GraphicsSupport g;
    g.protocol = protocol;
    g.cell_width = 8;
    g.cell_height = 16;
    term_.SetGraphics(g);
  }
  // A frame: the cells (a footer on the last row, the rest blanks) and the images.
  std::string Frame(std::vector<ImagePlacement> images, int text_row = -1, int text_from = 0,
                    int text_to = 0) {
    std::vector<Cell> cells(static_cast<std::size_t>(kW * kH), Cell{' ', 0x00});
    for (int c = 0; c < kW; ++c) cells[static_cast<std::size_t>((kH - 1) * kW + c)] = {'F', 0x70};
    for (int c = text_from; c < text_to; ++c)
      cells[static_cast<std::size_t>(text_row * kW + c)] = {'W', 0x1F};
    sink_.Clear();
    term_.SetImages(std::move(images));
    term_.Show(cells, kW, kH, false, 0, 0);
    strips_ = Strips(sink_.Bytes());
    return sink_.Bytes();
  }
  ImagePlacement Picture(int y, std::vector<std::uint8_t> visible = {}) {
    ImagePlacement p;
    p.source = source_;
    p.col = 0;
    p.row = 0;
    p.cols = kW;
    p.rows = kH - 1;
    p.y = y;
    p.visible = std::move(visible);
    return p;
  }

  RecordingSink sink_;
  Terminal term_{sink_};
  std::vector<StripSeen> strips_;  // the last frame's
  std::shared_ptr<MarkerSource> source_ = std::make_shared<MarkerSource>(640, 100 * 16);
};

TEST_F(Frames, AStepDownScrollsTheRowsAndSendsOnlyTheNewOne) {
  for (const ImageProtocol protocol : {ImageProtocol::kSixel, ImageProtocol::kKitty}) {
    SCOPED_TRACE(ProtocolName(protocol));
    Start(protocol);
    term_.Invalidate();
    std::string first = Frame({Picture(0)});
    // One write, shown whole.
    EXPECT_EQ(sink_.Writes().size(), 1u);
    EXPECT_EQ(first.rfind("\x1b[?2026h", 0), 0u);
    EXPECT_EQ(first.substr(first.size() - 8), "\x1b[?2026l");
    const std::vector<StripSeen> all = strips_;
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kH - 1));
    for (int r = 0; r < kH - 1; ++r) {
      EXPECT_EQ(all[static_cast<std::size_t>(r)].row, r + 1);
      EXPECT_EQ(all[static_cast<std::size_t>(r)].y, r * 16);
      EXPECT_EQ(all[static_cast<std::size_t>(r)].w, 640);
      EXPECT_EQ(all[static_cast<std::size_t>(r)].h, 16);
    }
    // Nothing changed: nothing sent.
    EXPECT_EQ(Frame({Picture(0)}), "");
    // Down: the terminal moves rows 1-24 up one, the new bottom row is the only strip.
    const std::string step = Frame({Picture(16)});
    EXPECT_NE(step.find("\x1b[1;24r\x1b[S\x1b[r"), std::string::npos) << step;
    const std::vector<StripSeen> one = strips_;
    ASSERT_EQ(one.size(), 1u) << step;
    EXPECT_EQ(one[0].row, kH - 1);
    EXPECT_EQ(one[0].y, 16 + (kH - 2) * 16);
    EXPECT_LT(step.size(), 120u) << step;
    // Up again: the top row.
    Frame({Picture(0)});
    const std::vector<StripSeen> back = strips_;
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].row, 1);
    EXPECT_EQ(back[0].y, 0);
  }
}

TEST_F(Frames, AClosedPictureLeavesNothingBehind) {
  // Sixel: the cells under it are drawn again (blanks included), which overwrites its pixels.
  Start(ImageProtocol::kSixel);
  Frame({Picture(0)});
  const std::string gone = Frame({});
  EXPECT_TRUE(strips_.empty());
  EXPECT_GE(std::count(gone.begin(), gone.end(), ' '), kW * (kH - 1)) << gone;
  EXPECT_FALSE(term_.Images().Showing());
  EXPECT_EQ(Frame({}), "");

  // Kitty: each strip's image is deleted, with its pixels.
  Start(ImageProtocol::kKitty);
  term_.Invalidate();
  Frame({Picture(0)});
  const std::vector<StripSeen> drawn = strips_;
  const std::string deleted = Frame({});
  for (const StripSeen& s : drawn) {
    EXPECT_NE(deleted.find("\x1b_Ga=d,d=I,i=" + std::to_string(s.id) + ",q=2\x1b\\"),
              std::string::npos);
  }
  EXPECT_FALSE(term_.Images().Showing());
}

TEST_F(Frames, AWindowOverThePictureStaysText) {
  for (const ImageProtocol protocol : {ImageProtocol::kSixel, ImageProtocol::kKitty}) {
    SCOPED_TRACE(ProtocolName(protocol));
    Start(protocol);
    term_.Invalidate();
    Frame({Picture(0)});
    // A window on row 5, columns 20-39: the strip of that row is cut around it.
    std::vector<std::uint8_t> visible(static_cast<std::size_t>(kW * (kH - 1)), 1);
    for (int c = 20; c < 40; ++c) visible[static_cast<std::size_t>(5 * kW + c)] = 0;
    const std::string covered = Frame({Picture(0, visible)}, 5, 20, 40);
    const std::vector<StripSeen> cut = strips_;
    ASSERT_EQ(cut.size(), 2u) << covered;
    EXPECT_EQ(cut[0].row, 6);
    EXPECT_EQ(cut[0].col, 1);
    EXPECT_EQ(cut[0].w, 160);
    EXPECT_EQ(cut[1].col, 41);
    EXPECT_EQ(cut[1].x, 320);
    EXPECT_EQ(cut[1].w, 320);
    // The window goes: the whole row comes back as one strip.
    Frame({Picture(0)});
    const std::vector<StripSeen> whole = strips_;
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].w, 640);
  }
}

TEST_F(Frames, ForgettingTheScreenDrawsEveryStripAgain) {
  Start(ImageProtocol::kKitty);
  term_.Invalidate();
  Frame({Picture(0)});
  term_.Invalidate();  // a resume, a resize
  const std::string again = Frame({Picture(0)});
  EXPECT_NE(again.find("\x1b_Ga=d,d=A,q=2\x1b\\"), std::string::npos);
  EXPECT_LT(again.find("\x1b_Ga=d,d=A"), again.find("\x1b[2J"));
  EXPECT_EQ(strips_.size(), static_cast<std::size_t>(kH - 1));
}

TEST_F(Frames, NoSixelOnTheLastRowAndNothingPastThePicture) {
  Start(ImageProtocol::kSixel);
  term_.Invalidate();
  ImagePlacement p = Picture(0);
  p.rows = kH;  // down to the last row, which would scroll the screen
  p.source = std::make_shared<MarkerSource>(300, 40);
  Frame({p});
  const std::vector<StripSeen> s = strips_;
  ASSERT_EQ(s.size(), 3u);  // 40 pixel rows: 16 + 16 + 8
  EXPECT_EQ(s[2].h, 8);
  EXPECT_EQ(s[0].w, 300);
}

TEST_F(Frames, AStripWiderThanTheTerminalsLargestSixelIsCutAtCells) {
  GraphicsSupport g;
  g.protocol = ImageProtocol::kSixel;
  g.cell_width = 8;
  g.cell_height = 16;
  g.sixel_max_width = 300;  // 37 cells
  term_.SetGraphics(g);
  term_.Invalidate();
  Frame({Picture(0)});
  std::vector<StripSeen> row1;
  for (const StripSeen& s : strips_)
    if (s.row == 1) row1.push_back(s);
  ASSERT_EQ(row1.size(), 3u);
  EXPECT_EQ(row1[0].w, 296);
  EXPECT_EQ(row1[1].col, 38);
  EXPECT_EQ(row1[1].x, 296);
  EXPECT_EQ(row1[2].w, 640 - 592);
}

TEST_F(Frames, TheCellsNeverScrollAcrossAnImage) {
  Start(ImageProtocol::kSixel);
  term_.Invalidate();
  ImagePlacement p = Picture(0);
  p.row = 12;
  p.rows = 12;
  std::vector<Cell> cells(static_cast<std::size_t>(kW * kH), Cell{' ', 0x00});
  auto list = [&](int first) {
    for (int r = 0; r < 12; ++r)
      for (int c = 0; c < kW; ++c)
        cells[static_cast<std::size_t>(r * kW + c)] = {
            static_cast<std::uint8_t>('A' + (first + r + c) % 26), 0x07};
  };
  list(0);
  term_.SetImages({p});
  term_.Show(cells, kW, kH, false, 0, 0);
  sink_.Clear();
  // The list above moves up a row: the updater may scroll rows 1-12, never into the picture.
  list(1);
  term_.SetImages({p});
  term_.Show(cells, kW, kH, false, 0, 0);
  const std::string& out = sink_.Bytes();
  static const std::regex region("\x1b\\[(\\d+);(\\d+)r");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), region); it != std::sregex_iterator();
       ++it)
    EXPECT_LE(std::stoi((*it)[2]), 12) << out;
  EXPECT_EQ(out.find("\x1b_Q"), std::string::npos);
}

}  // namespace
}  // namespace console
