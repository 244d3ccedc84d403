/*
 * Lays the pictures out as boxes and draws in each a thumbnail image, text cells or a placeholder,
 * with the name below. Missing hands out the list rows that need a thumbnail, Store brings the
 * results into the cache, and Draw looks them up there. Two numberings meet here: the cache,
 * asked_ and the model count positions in items_, while callers use Item::row. A third, the slot,
 * is a box's place on the screen and indexes marks_ and sources_.
 */
#include "browse/grid_view.h"

#include <algorithm>
#include <utility>

#include "browse/canvas_view.h"
#include "browse/list_view.h"
#include "browse/pixel_source.h"
#include "framework/draw_buffer.h"
#include "framework/program.h"

namespace browse {
namespace {

// The name in a box's width, cut with its last cell a `»`.
std::string Fit(const std::string& name, int width) {
  // The early return also keeps width - 1 from wrapping round as an unsigned length. In width 5,
  // ABCDEFGH becomes ABCD and the mark.
  if (width <= 0) return "";
  if (static_cast<int>(name.size()) <= width) return name;
  return name.substr(0, static_cast<std::size_t>(width - 1)) + "\xAF";
}

}  // namespace

GridView::GridView(const TRect& bounds, std::vector<Item> items, std::size_t selected, bool pixels,
                   Open open, std::function<void(bool)> set_pixels)
    : ScreenGroup(bounds, false, {}),
      items_(std::move(items)),
      pixels_(pixels),
      open_(std::move(open)),
      set_pixels_(std::move(set_pixels)) {
  Options |= ofSelectable;
  EventMask |= evMouseWheel;
  asked_.assign(items_.size(), 0);
  model_.Reset(items_.size(), LayoutFor());
  // selected is a list row, so it has to be translated into a position in items_. If no item has
  // that row, the selection stays as Reset left it.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].row == selected) model_.Select(i);
  }
}

GridView::~GridView() {
  // Marks are handed out by the application, so their images have to be cleared there, unless it
  // is already gone.
  if (TProgram::Application == nullptr) return;
  for (const std::uint16_t mark : marks_) TProgram::Application->ClearImage(mark);
}

GridLayout GridView::LayoutFor() const {
  const console::GraphicsSupport& g = TerminalGraphics();
  const int width = Size.x, height = std::max(1, Size.y - 1);  // the footer's row
  if (pixels_ && console::ImagesUsable(g)) {
    // Divides rounding up, so that a full thumbnail of 160 x 100 pixels fits its box. With cells
    // of 9 x 20 pixels that is (160 + 8) / 9 = 18 columns and (100 + 19) / 20 = 5 rows.
    return GridLayout::For(width, height, (kMaxWidth + g.cell_width - 1) / g.cell_width,
                           (kMaxHeight + g.cell_height - 1) / g.cell_height);
  }
  return GridLayout::For(width, height, kCellColumns, kCellRows);
}

// Slots mean other places after a layout change, so the old images are cleared and marks and
// sources dropped before the new layout is set. Draw then builds both again. The thumbnails
// themselves stay in the cache.
void GridView::Relayout() {
  if (TProgram::Application != nullptr) {
    for (const std::uint16_t mark : marks_) TProgram::Application->ClearImage(mark);
  }
  marks_.clear();
  sources_.clear();
  model_.SetLayout(LayoutFor());
  DrawView();
  Ask();
}

void GridView::ChangeBounds(const TRect& bounds) {
  SetBounds(bounds);
  Relayout();
}

// An empty grid also answers 0, which is a valid row, so callers here check items_ first.
std::size_t GridView::SelectedRow() const {
  return items_.empty() ? 0 : items_[model_.Selected()].row;
}

// Finds the item by its list row and ignores a row the grid does not have. A null thumbnail is
// stored too: Draw tells "no picture" from "still waiting" by it. A redraw is needed only for a
// box in view.
void GridView::Store(std::size_t row, std::shared_ptr<const Thumbnail> thumbnail) {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].row != row) continue;
    cache_.Store(i, std::move(thumbnail));
    if (i >= model_.First() && i < model_.Last()) DrawView();
    return;
  }
}

std::vector<std::size_t> GridView::Missing(std::size_t most) {
  std::vector<std::size_t> rows;
  for (std::size_t i = model_.First(); i < model_.Last() && rows.size() < most; ++i) {
    if (cache_.Has(i) || asked_[i]) continue;
    // Marked when handed out, not when answered, so a repeated call does not ask twice. With 12
    // uncached items in view and most at 4, three calls give four rows each and the fourth gives
    // none.
    asked_[i] = 1;
    rows.push_back(items_[i].row);
  }
  return rows;
}

// Sends no request itself; it only resets flags so that Missing can hand those items out again.
void GridView::Ask() {
  // One dropped from the cache out of view is asked for again when it comes back.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (asked_[i] && !cache_.Has(i) && (i < model_.First() || i >= model_.Last())) asked_[i] = 0;
  }
}

void GridView::Draw() {
  const GridLayout& l = model_.Layout();
  const console::GraphicsSupport& g = TerminalGraphics();
  const bool images = pixels_ && console::ImagesUsable(g) && TProgram::Application != nullptr;
  const std::size_t slots = static_cast<std::size_t>(l.columns) * static_cast<std::size_t>(l.rows);
  if (images) {
    while (marks_.size() < slots) marks_.push_back(TProgram::Application->NewImageMark());
  }
  sources_.resize(slots);
  TDrawBuffer buf;
  // The ground, then each box over it.
  buf.MoveChar(0, ' ', 0x07, Size.x);
  WriteLine(0, 0, Size.x, std::max(0, Size.y - 1), buf);
  for (std::size_t slot = 0; slot < slots; ++slot) {
    const std::size_t item = model_.First() + slot;
    // Slots run left to right, then down: with 4 columns, slot 6 is column 2 of the second line of
    // boxes.
    const int x = static_cast<int>(slot % static_cast<std::size_t>(l.columns)) * l.BoxWidth();
    const int y = static_cast<int>(slot / static_cast<std::size_t>(l.columns)) * l.BoxHeight();
    const bool shown = item < items_.size();
    std::shared_ptr<const Thumbnail> thumb = shown ? cache_.Find(item) : nullptr;
    const bool image = images && thumb && thumb->Width() > 0 && thumb->Height() > 0;
    if (image) {
      auto& [held, source] = sources_[slot];
      // The source is rebuilt only for a different thumbnail; handing over the same object marks
      // the image as unchanged.
      if (held != thumb) {
        held = thumb;
        source = std::make_shared<const PixelSource>(thumb, g);
      }
      DrawImage(x, y, l.image_columns, l.image_rows, marks_[slot], source);
    } else {
      // Without this a former image would stay over the text cells. In cell mode marks_ may be
      // empty, hence the size test.
      sources_[slot] = {};
      if (slot < marks_.size()) TProgram::Application->ClearImage(marks_[slot]);
      for (int r = 0; r < l.image_rows && shown; ++r) {
        if (thumb) {
          DrawCanvasRow(&thumb->Cells(), r, 0, l.image_columns, buf);
        } else {
          buf.MoveChar(0, ' ', 0x08, l.image_columns);
          if (r == 0) buf.MoveStr(0, cache_.Has(item) ? "no picture" : "\xFA\xFA\xFA", 0x08);
        }
        WriteLine(x, y + r, l.image_columns, 1, buf);
      }
    }
    if (shown) {
      const bool selected = item == model_.Selected();
      buf.MoveChar(0, ' ', selected ? 0x70 : 0x07, l.image_columns);
      buf.MoveStr(0, Fit(items_[item].name, l.image_columns), selected ? 0x70 : 0x07);
      WriteLine(x, y + l.image_rows, l.image_columns, 1, buf);
    }
  }
  // Boxes beyond the last item show nothing.
  for (std::size_t slot = slots; slot < marks_.size(); ++slot)
    TProgram::Application->ClearImage(marks_[slot]);

  std::string text = " " + std::to_string(items_.size()) + " pictures";
  if (!items_.empty()) {
    text += "  " + std::to_string(model_.Selected() + 1) + ": " + items_[model_.Selected()].name;
  }
  text += images ? std::string("  pixels ") + console::ProtocolName(g.protocol) : "  cells";
  DrawFooter(*this, text, "~Enter~ Open  ~m~ Mode  ~Esc~ Back ", Size.y - 1);
}

// Letters call back in with the matching arrow key, so the redraw at the end happens in the inner
// call. True means the key was understood, even if the selection could not move.
bool GridView::ModeKey(std::uint16_t key_code) {
  const std::size_t before = model_.Selected(), first = model_.First();
  switch (key_code) {
    case kbLeft:
      model_.Move(-1, 0);
      break;
    case kbRight:
      model_.Move(1, 0);
      break;
    case kbUp:
      model_.Move(0, -1);
      break;
    case kbDown:
      model_.Move(0, 1);
      break;
    case kbPgUp:
      model_.Page(-1);
      break;
    case kbPgDn:
      model_.Page(1);
      break;
    case kbHome:
      model_.Home();
      break;
    case kbEnd:
      model_.End();
      break;
    case kbEnter:
      if (!items_.empty() && open_) open_(SelectedRow());
      return true;
    default:
      switch (key_code & 0xFF) {
        // A pager's letters stand for the arrows and the ends.
        case 'h':
          return ModeKey(kbLeft);
        case 'l':
          return ModeKey(kbRight);
        case 'k':
          return ModeKey(kbUp);
        case 'j':
          return ModeKey(kbDown);
        case 'g':
          return ModeKey(kbHome);
        case 'G':
          return ModeKey(kbEnd);
        case 'm':
        case 'M':
          // The flip must come before Relayout, because LayoutFor picks the box size by it.
          pixels_ = !pixels_;
          if (set_pixels_) set_pixels_(pixels_);
          Relayout();
          return true;
        default:
          return false;
      }
  }
  if (model_.Selected() != before) DrawView();
  // Flags need resetting only when the view has scrolled, as other items are then out of view.
  if (model_.First() != first) Ask();
  return true;
}

void GridView::HandleEvent(TEvent& event) {
  // The application's Enter once the selection's picture is loaded.
  if (event.What == evCommand && event.Message.Command == cmOpen) {
    if (!items_.empty() && open_) open_(SelectedRow());
    ClearEvent(event);
    return;
  }
  ScreenGroup::HandleEvent(event);
  if (event.What == evMouseWheel) {
    // The wheel moves the selection by one line of boxes, as the arrow keys do.
    ModeKey(event.Mouse.Wheel == mwUp ? kbUp : kbDown);
    ClearEvent(event);
  }
}

}  // namespace browse
