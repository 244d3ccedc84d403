#include "browse/play_view.h"

#include <algorithm>
#include <string>

#include "browse/list_view.h"
#include "formats/motion.h"
#include "framework/draw_buffer.h"

namespace browse {

namespace {

constexpr std::uint8_t kEndOfText = 0x1A;

std::string BaudText(std::uint32_t baud) {
  return baud == 0 ? std::string("unpaced") : std::to_string(baud) + " baud";
}

}  // namespace

std::span<const std::uint8_t> PlayedBytes(std::span<const std::uint8_t> file) {
  const auto end = std::find(file.begin(), file.end(), kEndOfText);
  return file.first(static_cast<std::size_t>(end - file.begin()));
}

Playback::Playback(std::vector<std::uint8_t> bytes, int width, bool ice, std::uint32_t baud,
                   Clock clock)
    : bytes_(std::move(bytes)), clock_(std::move(clock)), baud_(baud) {
  const std::size_t played = PlayedBytes(bytes_).size();
  bytes_.resize(played);
  reading_ =
      std::make_unique<formats::ArtReading>(bytes_, formats::PlayedReading(width, ice, kMostCells));
  SetBaud(baud);
}

console::Cell Playback::CellAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Rows()) return {};
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width()) +
                          static_cast<std::size_t>(x)) *
                         2;
  const std::span<const std::uint8_t> cells = reading_->Cells();
  return {cells[at], cells[at + 1]};
}

void Playback::PlayTo(std::size_t end) {
  next_ = end;
  reading_->ReadTo(end);
}

// Drops any booked byte along with the old pacer; the byte itself is unplayed, as next_ has not
// moved, and is booked again at the new pace.
void Playback::SetBaud(std::uint32_t baud) {
  baud_ = baud;
  due_.reset();
  last_due_.reset();
  if (baud == 0) {
    pacer_.reset();
  } else {
    // A new schedule from now: a change of pace never makes up for the old one.
    pacer_.emplace(baud);
  }
}

void Playback::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  // The schedule starts again after a pause instead of catching up.
  if (!paused) SetBaud(baud_);
}

bool Playback::Step() {
  // The way to the end goes on through a pause.
  if ((paused_ && !skipping_) || Done()) return false;
  const std::size_t before = next_;
  if (skipping_ || !pacer_) {
    PlayTo(std::min(bytes_.size(), next_ + (skipping_ ? kSkipStep : kUnpacedStep)));
    return true;
  }
  const std::chrono::nanoseconds now = clock_();
  std::size_t end = next_;
  while (end < bytes_.size()) {
    if (!due_) {
      const std::chrono::nanoseconds asked =
          last_due_ && now - *last_due_ <= kStall ? *last_due_ : now;
      due_ = asked + pacer_->Next(asked);
    }
    if (*due_ > now) break;
    last_due_ = due_;
    due_.reset();
    ++end;
  }
  if (end != before) PlayTo(end);
  return next_ != before;
}

void Playback::SkipToEnd() {
  skipping_ = true;
  due_.reset();
  last_due_.reset();
  Step();
}

// The picture's cells as they are; its last rows when it is taller than the view, as a terminal
// that scrolled would show them.
class PlayView::ScreenView : public TView {
 public:
  ScreenView(const TRect& bounds, const Playback& play) : TView(bounds), play_(play) {}
  void Draw() override {
    const int top = std::max(0, play_.Rows() - Size.y);
    const int w = std::min(Size.x, play_.Width());
    TDrawBuffer buf;
    for (int y = 0; y < Size.y; ++y) {
      buf.MoveChar(0, ' ', 0x07, Size.x);
      for (int x = 0; x < w; ++x) buf[x] = play_.CellAt(x, top + y);
      WriteLine(0, y, Size.x, 1, buf);
    }
  }

 private:
  const Playback& play_;
};

class PlayView::Footer : public TView {
 public:
  Footer(const TRect& bounds, const PlayView& owner) : TView(bounds), owner_(owner) {}
  void Draw() override {
    const Playback& p = owner_.play_;
    std::string text = " " + owner_.title_ + "  " + BaudText(p.Baud());
    text += p.Done()       ? "  done"
            : p.Paused()   ? "  paused"
            : p.Skipping() ? "  to the end"
                           : "  playing";
    text += "  " + std::to_string(p.Played()) + "/" + std::to_string(p.Total());
    DrawFooter(*this, text, "~+-~ Pace  ~Space~ Pause  ~End~ Skip  ~Esc~ Back ");
  }

 private:
  const PlayView& owner_;
};

PlayView::PlayView(const TRect& bounds, std::vector<std::uint8_t> bytes, std::string title,
                   std::uint32_t baud, bool ice, Playback::Clock clock,
                   std::function<void(bool)> set_ice, int columns)
    : ScreenGroup(bounds, ice, std::move(set_ice)),
      play_(std::move(bytes), columns, ice, baud, std::move(clock)),
      title_(std::move(title)) {
  Options |= ofSelectable;
  TRect r = GetExtent();
  r.b.y = std::max(r.a.y, r.b.y - 1);
  screen_ = new ScreenView(r, play_);
  screen_->GrowMode = gfGrowHiX | gfGrowHiY;
  Insert(screen_);
  footer_ = new Footer(TRect(0, r.b.y, Size.x, Size.y), *this);
  footer_->GrowMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
  Insert(footer_);
}

void PlayView::Tick() {
  if (play_.Step()) {
    screen_->DrawView();
    footer_->DrawView();
  }
}

bool PlayView::ModeKey(std::uint16_t key_code) {
  const auto rate = std::find(std::begin(kBaudRates), std::end(kBaudRates), play_.Baud());
  const std::size_t at = static_cast<std::size_t>(rate - std::begin(kBaudRates));
  const std::size_t last = std::size(kBaudRates) - 1;
  switch (key_code) {
    case kbEnd:
      play_.SkipToEnd();
      break;
    case kbRight:
    case kbUp:
      play_.SetBaud(kBaudRates[at >= last ? last : at + 1]);
      break;
    case kbLeft:
    case kbDown:
      play_.SetBaud(kBaudRates[at == 0 || at > last ? 0 : at - 1]);
      break;
    default:
      switch (key_code & 0xFF) {
        case '+':
          play_.SetBaud(kBaudRates[at >= last ? last : at + 1]);
          break;
        case '-':
          play_.SetBaud(kBaudRates[at == 0 || at > last ? 0 : at - 1]);
          break;
        case ' ':
          play_.SetPaused(!play_.Paused());
          break;
        default:
          return false;
      }
  }
  screen_->DrawView();
  footer_->DrawView();
  return true;
}

}  // namespace browse
