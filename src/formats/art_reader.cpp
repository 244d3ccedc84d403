#include "formats/art_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "support/ansi.h"
#include "support/colour_map.h"

namespace formats {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kEndOfFile = 0x1A;
// The reference looks this far past "ESC[" for the byte that ends a sequence; a sequence that
// ends later is no sequence (unless it is parameters alone): "ESC[" and the byte after it are
// dropped, the rest is text.
constexpr std::size_t kSequenceWindow = 14;
constexpr std::size_t kLongestParameters = 255;
constexpr std::uint32_t kNoColour = Canvas::kPaletteColour;

// The bytes that end a sequence for the reference; the others are parameters to it.
constexpr std::array<bool, 256> kFinalBytes = [] {
  std::array<bool, 256> finals{};
  for (const char c : std::string_view("ABCDHfJKhlmpstu"))
    finals[static_cast<std::uint8_t>(c)] = true;
  return finals;
}();

// The bytes that are no glyph: line ends, TAB, ESC and the end of the art.
constexpr std::array<bool, 256> kControlBytes = [] {
  std::array<bool, 256> controls{};
  for (const std::uint8_t c :
       {std::uint8_t{'\n'}, std::uint8_t{'\r'}, std::uint8_t{'\t'}, kEsc, kEndOfFile})
    controls[c] = true;
  return controls;
}();

// The ";"-separated fields of a sequence's parameters: empty, or a number (capped), or anything
// else, which reads as 0 as in the reference.
class Fields {
 public:
  explicit Fields(std::span<const std::uint8_t> text) : p_(text.data()), end_(p_ + text.size()) {}
  bool Done() const { return done_; }
  // The next field: false when it is empty.
  bool Next(std::int64_t& value) {
    value = 0;
    const std::uint8_t* const start = p_;
    while (p_ < end_ && *p_ == ' ') ++p_;
    for (; p_ < end_ && ansi::IsDigit(*p_); ++p_)
      value = std::min<std::int64_t>(value * 10 + (*p_ - '0'), kCap);
    if (p_ < end_ && *p_ != ';') {
      value = 0;
      while (p_ < end_ && *p_ != ';') ++p_;
    }
    const bool empty = p_ == start;
    if (p_ < end_)
      ++p_;
    else
      done_ = true;
    return !empty;
  }
  // The next field as a count of cells: empty or 0 mean 1.
  std::int64_t Count() {
    std::int64_t value = 0;
    Next(value);
    return std::max<std::int64_t>(value, 1);
  }

 private:
  static constexpr std::int64_t kCap = 1'000'000'000;
  const std::uint8_t* p_;
  const std::uint8_t* end_;
  bool done_ = false;
};

// The palette colour nearest to rgb among the first count (8 or 16).
int NearestColour(std::uint32_t rgb, int count) {
  int best = 0;
  long best_distance = std::numeric_limits<long>::max();
  for (int i = 0; i < count; ++i) {
    const std::uint32_t p = kVgaPalette[static_cast<std::size_t>(i)];
    long distance = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const long d =
          static_cast<long>((rgb >> shift) & 0xFF) - static_cast<long>((p >> shift) & 0xFF);
      distance += d * d;
    }
    if (distance < best_distance) best = i, best_distance = distance;
  }
  return best;
}

// The xterm 256-colour palette's colour n (16 and up) as 0xRRGGBB.
std::uint32_t Xterm256(std::int64_t n) {
  if (n >= 232) {
    const auto level = static_cast<std::uint32_t>(8 + 10 * (n - 232));
    return level * 0x010101u;
  }
  static constexpr std::uint32_t kLevels[] = {0, 95, 135, 175, 215, 255};
  const std::int64_t cube = n - 16;
  return kLevels[cube / 36] << 16 | kLevels[cube / 6 % 6] << 8 | kLevels[cube % 6];
}

class ArtReader {
 public:
  ArtReader(std::span<const std::uint8_t> bytes, const ArtReadOptions& options)
      : bytes_(bytes),
        width_(std::max(options.width, 1)),
        max_rows_(std::max<std::size_t>(options.max_cells / static_cast<std::size_t>(width_), 1)),
        ice_(options.ice),
        controls_(kControlBytes) {
    if (options.form_feed_clears) controls_['\f'] = true;
    const std::size_t n = bytes.size();
    // Room for a row a line feed at the start, which most art needs, instead of growing into it.
    std::size_t lines = 1;
    // Never memchr on an empty input: its data may be null, which memchr must not be given.
    for (const std::uint8_t *p = bytes.data(), *end = p + n;
         p != end && (p = static_cast<const std::uint8_t*>(
                          std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr;
         ++p)
      ++lines;
    cells_.reserve(std::min(lines, max_rows_) * static_cast<std::size_t>(width_) * 2);
  }

  bool Read(Canvas& canvas) {
    ReadTo(bytes_.size());
    Finish(canvas);
    return !cut_;
  }

  void ReadTo(std::size_t until) {
    const std::span<const std::uint8_t> bytes = bytes_;
    const std::size_t n = std::min(until, bytes.size());
    while (pos_ < n) {
      // The wrap after a row's last column waits for the next byte, whatever it is.
      if (x_ == width_) {
        x_ = 0;
        ++y_;
      }
      const std::uint8_t ch = bytes[pos_];
      switch (ch) {
        case kEndOfFile:
          pos_ = bytes.size();
          continue;
        case '\n':
          x_ = 0;
          ++y_;
          break;
        case '\r':
          break;
        case '\t':
          x_ += 8;
          break;
        case '\f':  // a glyph unless a terminal plays the file
          if (!controls_['\f']) {
            PutRun(bytes.data() + pos_, 1);
            break;
          }
          Clear();
          break;
        case kEsc: {
          const std::size_t end = Sequence(bytes, pos_, n);
          if (end == 0) return;  // ends past until: it waits
          pos_ = end;
          continue;
        }
        default: {
          // A run of glyphs, written a row's stretch at a time.
          std::size_t end = pos_ + 1;
          while (end < n && !controls_[bytes[end]]) ++end;
          PutRun(bytes.data() + pos_, end - pos_);
          pos_ = end;
          continue;
        }
      }
      ++pos_;
    }
  }

  std::size_t Position() const { return pos_; }
  bool Done() const { return pos_ >= bytes_.size(); }
  int Width() const { return width_; }
  std::size_t Rows() const { return rows_; }
  std::span<const std::uint8_t> Cells() const { return {cells_.data(), rows_ * RowBytes()}; }
  std::span<const std::uint32_t> Rgb() const {
    if (rgb_.empty()) return {};
    return {rgb_.data(), rows_ * RowBytes()};
  }
  std::size_t MostRows() const { return most_rows_; }
  bool EverRgb() const { return ever_rgb_; }
  std::uint64_t Glyphs() const { return glyphs_; }
  bool Cut() const { return cut_; }

 private:
  // The sequence at bytes[at] (an ESC): done, and where the text goes on; 0 when it ends past
  // until (nothing is done then).
  std::size_t Sequence(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t until) {
    const auto ends = [&](std::size_t end) { return end <= until || until >= bytes.size(); };
    if (at + 1 >= bytes.size() || bytes[at + 1] != '[') {
      if (!ends(at + 2) && at + 1 < bytes.size()) return 0;
      return at + 1;  // a lone ESC is dropped
    }
    const std::size_t start = at + 2;
    const std::size_t stop = std::min(bytes.size(), start + kSequenceWindow);
    for (std::size_t j = start; j < stop; ++j) {
      if (!kFinalBytes[bytes[j]]) continue;
      if (!ends(j + 1)) return 0;
      Control(bytes[j], bytes.subspan(start, j - start));
      return j + 1;
    }
    // Past the window, parameters alone (38;2;255;255;255, or 38;2;105;0;200 whose final byte is
    // the first past it) still make a sequence: the window is the reference's limit, not the
    // art's.
    std::size_t j = start;
    while (j < bytes.size() && j - start < kLongestParameters && ansi::IsParameterByte(bytes[j]))
      ++j;
    if (j >= stop && j < bytes.size() && kFinalBytes[bytes[j]]) {
      if (!ends(j + 1)) return 0;
      Control(bytes[j], bytes.subspan(start, j - start));
      return j + 1;
    }
    const std::size_t end = std::min(bytes.size(), at + 3);
    return ends(std::max({end, stop, std::min(j + 1, bytes.size())})) ? end : 0;
  }

  void Control(std::uint8_t final_byte, std::span<const std::uint8_t> params) {
    Fields fields(params);
    switch (final_byte) {
      case 'H':
      case 'f': {
        std::int64_t row = 1, column = 1;
        fields.Next(row);
        fields.Next(column);
        y_ = std::max<std::int64_t>(row, 1) - 1;
        x_ = std::max<std::int64_t>(column, 1) - 1;
        break;
      }
      case 'A':
        y_ = std::max<std::int64_t>(y_ - fields.Count(), 0);
        break;
      case 'B':
        y_ += fields.Count();
        break;
      case 'C':
        x_ = std::min<std::int64_t>(x_ + fields.Count(), width_);
        break;
      case 'D':
        x_ = std::max<std::int64_t>(x_ - fields.Count(), 0);
        break;
      case 'J': {
        std::int64_t mode = 0;
        if (fields.Next(mode) && mode == 2) Clear();
        break;
      }
      case 'm':
        SelectRendition(fields);
        break;
      case 's':
        saved_x_ = x_;
        saved_y_ = y_;
        break;
      case 'u':
        x_ = saved_x_;
        y_ = saved_y_;
        break;
      case 't':
        TrueColour(fields);
        break;
      default:  // K, h, l, p: nothing in a still picture
        break;
    }
  }

  void SelectRendition(Fields& fields) {
    while (!fields.Done()) {
      std::int64_t p = 0;
      // An empty field is 0, so ESC[m resets as on every terminal (the reference skips it).
      fields.Next(p);
      if (p == 0) {
        foreground_ = 7, background_ = 0;
        bold_ = blink_ = reverse_ = false;
        fg_rgb_ = bg_rgb_ = kNoColour;
      } else if (p == 1) {
        bold_ = true;
        fg_rgb_ = kNoColour;
      } else if (p == 5) {
        blink_ = true;
        bg_rgb_ = kNoColour;
      } else if (p == 7) {
        reverse_ = true;
      } else if (p >= 30 && p <= 37) {
        foreground_ = ColourMap[static_cast<std::size_t>(p - 30)];
        fg_rgb_ = kNoColour;
      } else if (p >= 40 && p <= 47) {
        background_ = ColourMap[static_cast<std::size_t>(p - 40)];
        bg_rgb_ = kNoColour;
      } else if (p == 38 || p == 48) {
        ExtendedColour(fields, p == 38 ? fg_rgb_ : bg_rgb_);
      }
    }
    Recolour();
  }

  // 38;2;r;g;b or 38;5;n (and 48;...): a colour outside the attribute's 16.
  void ExtendedColour(Fields& fields, std::uint32_t& rgb) {
    std::int64_t kind = 0;
    fields.Next(kind);
    if (kind == 2) {
      std::uint32_t colour = 0;
      for (int c = 0; c < 3; ++c) {
        std::int64_t level = 0;
        fields.Next(level);
        colour = colour << 8 | static_cast<std::uint32_t>(std::min<std::int64_t>(level, 255));
      }
      rgb = colour;
    } else if (kind == 5) {
      std::int64_t index = 0;
      fields.Next(index);
      index = std::min<std::int64_t>(index, 255);
      rgb = index < 16 ? kVgaPalette[ColourMap[static_cast<std::size_t>(index & 7)] +
                                     static_cast<std::size_t>(index & 8)]
                       : Xterm256(index);
    }
  }

  // PabloDraw's ESC[0;R;G;Bt (background) and ESC[1;R;G;Bt (foreground).
  void TrueColour(Fields& fields) {
    std::int64_t values[4] = {};
    int count = 0;
    while (!fields.Done() && count < 5) {
      std::int64_t v = 0;
      fields.Next(v);
      if (count < 4) values[count] = v;
      ++count;
    }
    if (count != 4 || values[0] > 1) return;
    const std::uint32_t colour =
        static_cast<std::uint32_t>(std::min<std::int64_t>(values[1], 255)) << 16 |
        static_cast<std::uint32_t>(std::min<std::int64_t>(values[2], 255)) << 8 |
        static_cast<std::uint32_t>(std::min<std::int64_t>(values[3], 255));
    (values[0] == 1 ? fg_rgb_ : bg_rgb_) = colour;
    Recolour();
  }

  // The attribute and 24-bit colours cells are written with from now on, as the reference draws
  // them: reverse video takes the intensity and (with iCE) the blink into the new foreground and
  // shows no 24-bit colour.
  void Recolour() {
    int fg = foreground_ | (bold_ ? 8 : 0);
    int bg = background_ | (blink_ ? 8 : 0);
    std::uint32_t fg_rgb = fg_rgb_, bg_rgb = bg_rgb_;
    if (fg_rgb != kNoColour) fg = NearestColour(fg_rgb, 16);
    // Without iCE, bit 7 is blink: a 24-bit background's nearest colour is a dark one.
    if (bg_rgb != kNoColour) bg = NearestColour(bg_rgb, ice_ ? 16 : 8);
    if (reverse_) {
      fg = background_ | (bold_ || (blink_ && ice_) ? 8 : 0);
      bg = foreground_ | (blink_ && !ice_ ? 8 : 0);
      fg_rgb = bg_rgb = kNoColour;
    }
    attr_ = static_cast<std::uint8_t>(bg << 4 | fg);
    fg_rgb_shown_ = fg_rgb;
    bg_rgb_shown_ = bg_rgb;
  }

  void Put(std::uint8_t ch) {
    if (x_ >= 0 && x_ < width_ && y_ >= 0) {
      if (static_cast<std::uint64_t>(y_) >= max_rows_) {
        cut_ = true;
      } else {
        const auto y = static_cast<std::size_t>(y_);
        if (y >= rows_) Grow(y + 1);
        const std::size_t at =
            (y * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x_)) * 2;
        cells_[at] = ch;
        cells_[at + 1] = attr_;
        ++glyphs_;
        if (fg_rgb_shown_ != kNoColour || bg_rgb_shown_ != kNoColour || !rgb_.empty()) {
          if (rgb_.empty()) rgb_.assign(cells_.size(), kNoColour), ever_rgb_ = true;
          rgb_[at] = fg_rgb_shown_;
          rgb_[at + 1] = bg_rgb_shown_;
        }
        height_ = std::max(height_, y + 1);
      }
    }
    ++x_;
  }

  // count glyphs, as Put would write them one after another.
  void PutRun(const std::uint8_t* glyphs, std::size_t count) {
    while (count > 0) {
      if (x_ == width_) {
        x_ = 0;
        ++y_;
      }
      if (x_ < 0 || x_ >= width_ || y_ < 0 || static_cast<std::uint64_t>(y_) >= max_rows_) {
        Put(*glyphs++);  // off the picture: dropped, the cursor still moves
        --count;
        continue;
      }
      const auto y = static_cast<std::size_t>(y_);
      if (y >= rows_) Grow(y + 1);
      const auto take = std::min<std::size_t>(count, static_cast<std::size_t>(width_ - x_));
      const std::size_t at =
          (y * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x_)) * 2;
      std::uint8_t* cell = cells_.data() + at;
      for (std::size_t k = 0; k < take; ++k, cell += 2) {
        cell[0] = glyphs[k];
        cell[1] = attr_;
      }
      glyphs_ += take;
      if (fg_rgb_shown_ != kNoColour || bg_rgb_shown_ != kNoColour || !rgb_.empty()) {
        if (rgb_.empty()) rgb_.assign(cells_.size(), kNoColour), ever_rgb_ = true;
        for (std::size_t k = 0; k < take; ++k) {
          rgb_[at + 2 * k] = fg_rgb_shown_;
          rgb_[at + 2 * k + 1] = bg_rgb_shown_;
        }
      }
      height_ = std::max(height_, y + 1);
      x_ += static_cast<std::int64_t>(take);
      glyphs += take;
      count -= take;
    }
  }

  // Room for rows rows, blanks in light grey on black.
  void Grow(std::size_t rows) {
    const std::size_t row_bytes = static_cast<std::size_t>(width_) * 2;
    if (blank_row_.empty()) {
      blank_row_.resize(row_bytes);
      for (std::size_t i = 0; i < row_bytes; i += 2) {
        blank_row_[i] = ' ';
        blank_row_[i + 1] = 0x07;
      }
    }
    const std::size_t cells = rows * row_bytes;
    if (cells > cells_.capacity()) cells_.reserve(std::max(cells, cells_.capacity() * 2));
    while (cells_.size() < cells) cells_.insert(cells_.end(), blank_row_.begin(), blank_row_.end());
    if (!rgb_.empty()) rgb_.resize(cells, kNoColour);
    rows_ = rows;
    most_rows_ = std::max(most_rows_, rows);
  }

  std::size_t RowBytes() const { return static_cast<std::size_t>(width_) * 2; }

  void Clear() {
    cells_.clear();
    rgb_.clear();
    rows_ = height_ = 0;
    x_ = y_ = 0;
  }

  void Finish(Canvas& canvas) {
    cells_.resize(height_ * static_cast<std::size_t>(width_) * 2);
    if (!rgb_.empty()) rgb_.resize(cells_.size());
    canvas.width = width_;
    canvas.height = static_cast<int>(height_);
    canvas.fill_attr = 0x07;
    canvas.cells = std::move(cells_);
    canvas.rgb = std::move(rgb_);
    canvas.drawn_rows = canvas.height;
  }

  const std::span<const std::uint8_t> bytes_;
  const int width_;
  const std::size_t max_rows_;
  const bool ice_;
  std::array<bool, 256> controls_;
  std::size_t pos_ = 0;
  std::uint64_t glyphs_ = 0;
  std::size_t most_rows_ = 0;
  bool ever_rgb_ = false;
  std::vector<std::uint8_t> cells_;
  std::vector<std::uint32_t> rgb_;
  std::vector<std::uint8_t> blank_row_;
  std::size_t rows_ = 0;    // rows cells_ has room for
  std::size_t height_ = 0;  // rows down to the last one drawn
  std::int64_t x_ = 0, y_ = 0;
  std::int64_t saved_x_ = 0, saved_y_ = 0;
  int foreground_ = 7, background_ = 0;  // palette colours 0-7
  bool bold_ = false, blink_ = false, reverse_ = false;
  std::uint32_t fg_rgb_ = kNoColour, bg_rgb_ = kNoColour;
  std::uint8_t attr_ = 0x07;
  std::uint32_t fg_rgb_shown_ = kNoColour, bg_rgb_shown_ = kNoColour;
  bool cut_ = false;
};

}  // namespace

bool ReadAnsiArt(std::span<const std::uint8_t> bytes, const ArtReadOptions& options,
                 Canvas& canvas) {
  ArtReader reader(bytes, options);
  return reader.Read(canvas);
}

class ArtReading::Reader : public ArtReader {
 public:
  using ArtReader::ArtReader;
};

ArtReading::ArtReading(std::span<const std::uint8_t> bytes, const ArtReadOptions& options)
    : reader_(std::make_unique<Reader>(bytes, options)) {}
ArtReading::~ArtReading() = default;
void ArtReading::ReadTo(std::size_t until) {
  reader_->ReadTo(until);
}
std::size_t ArtReading::Position() const {
  return reader_->Position();
}
bool ArtReading::Done() const {
  return reader_->Done();
}
int ArtReading::Width() const {
  return reader_->Width();
}
std::size_t ArtReading::Rows() const {
  return reader_->Rows();
}
std::span<const std::uint8_t> ArtReading::Cells() const {
  return reader_->Cells();
}
std::span<const std::uint32_t> ArtReading::Rgb() const {
  return reader_->Rgb();
}
std::size_t ArtReading::MostRows() const {
  return reader_->MostRows();
}
bool ArtReading::EverRgb() const {
  return reader_->EverRgb();
}
std::uint64_t ArtReading::Glyphs() const {
  return reader_->Glyphs();
}
bool ArtReading::Cut() const {
  return reader_->Cut();
}

}  // namespace formats
