/*
 * Draws the model's rows as a table under one header line, and turns keys, wheel and clicks into
 * moves of the model's selection. Opening, going back, playing and leaving are put on the event
 * queue as commands for others to carry out. Rows, filter text, selection and scroll position live
 * in the model, which has to be told the height again when the view is resized. While a filter is
 * being typed, FilterKey sees each key first, and the keys it refuses go on to the ordinary key
 * handling. A selection moved by a key, the wheel or a click ends in Changed(), which redraws and
 * runs the callback.
 */
#include "browse/list_view.h"

#include <algorithm>

#include "framework/draw_buffer.h"

namespace browse {

namespace {

// Palette: normal, folder or archive, selected, header, SAUCE text.
const std::uint8_t kListPalette[] = {1, 2, 7, 3, 6};

// Draw also measures the name column with this text, so the added slash is counted in the width.
std::string ListedName(const Entry& e) {
  if (e.kind == EntryKind::kFolder || e.kind == EntryKind::kParent) return e.Shown() + "/";
  return e.Shown();
}

}  // namespace

// Only a reference to the model is kept, so the model must outlive the view. One line goes to the
// header, and the height told to the model never falls below 1.
ListView::ListView(const TRect& bounds, ListModel& model, std::function<void()> on_change)
    : TView(bounds), model_(model), on_change_(std::move(on_change)) {
  Options |= ofSelectable | ofFirstClick;
  EventMask |= evMouseWheel;
  GrowMode = gfGrowHiX | gfGrowHiY;
  model_.SetViewHeight(static_cast<std::size_t>(std::max(1, Size.y - 1)));
}

// Draw asks for colours 1 to 5 by their place in this palette, so the order of its entries
// matters.
TPalette ListView::GetPalette() const {
  return TPalette(kListPalette, sizeof kListPalette);
}

// The height is worked out after the base class has taken the new bounds: 25 lines give 24 rows of
// entries.
void ListView::ChangeBounds(const TRect& bounds) {
  TView::ChangeBounds(bounds);
  model_.SetViewHeight(static_cast<std::size_t>(std::max(1, Size.y - 1)));
}

// Does not run on_change_, so a caller that needs the preview updated must see to that itself.
void ListView::Refresh() {
  model_.SetViewHeight(static_cast<std::size_t>(std::max(1, Size.y - 1)));
  DrawView();
}

void ListView::Draw() {
  const std::uint8_t normal = static_cast<std::uint8_t>(GetColor(1));
  const std::uint8_t folder = static_cast<std::uint8_t>(GetColor(2));
  const std::uint8_t selected = static_cast<std::uint8_t>(GetColor(3));
  const std::uint8_t header = static_cast<std::uint8_t>(GetColor(4));
  const std::uint8_t sauce_colour = static_cast<std::uint8_t>(GetColor(5));
  // The name column fits the names in view, so short names leave room for the SAUCE columns.
  int longest = 0;
  const std::size_t rows_in_view = static_cast<std::size_t>(std::max(0, Size.y - 1));
  // Stops at the last row: with 10 rows, Top() at 8 and 5 lines in view, only rows 8 and 9 are
  // measured.
  const std::size_t end = std::min(model_.RowCount(), model_.Top() + rows_in_view);
  for (std::size_t row = model_.Top(); row < end; ++row) {
    longest = std::max(longest, static_cast<int>(ListedName(model_.Row(row)).size()));
  }
  const ListColumns c = ListColumns::For(Size.x, longest);
  // Columns start at cell 1 with one blank cell between them: a name width of 20 and a size width
  // of 6 put the size at 22 and the title at 29.
  const int size_at = 1 + c.name + 1;
  const int title_at = size_at + c.size + 1;
  const int author_at = title_at + c.title + 1;
  const int group_at = author_at + c.author + 1;

  TDrawBuffer buf;
  buf.MoveChar(0, ' ', header, Size.x);
  if (filtering_ || !model_.Filter().empty()) {
    // The end of a filter wider than the row, where the typing is.
    std::string_view text = model_.Filter();
    // The text starts at cell 9, after the label, and one cell is kept for the cursor: a width of
    // 80 leaves room for 70 bytes in cells 9 to 78, with the cursor at 79.
    const std::size_t room = static_cast<std::size_t>(std::max(1, Size.x - 10));
    if (text.size() > room) text.remove_prefix(text.size() - room);
    buf.MoveStr(1, "Filter: ", header);
    buf.MoveStr(9, text, header);
  } else {
    buf.MoveStr(1, "Name", header);
    // Four is the length of the word, which sets it against the column's right edge like the sizes
    // below it.
    buf.MoveStr(size_at + c.size - 4, "Size", header);
    if (c.title > 0) {
      buf.MoveStr(title_at, "Title", header);
      buf.MoveStr(author_at, "Author", header);
      buf.MoveStr(group_at, "Group", header);
    }
  }
  WriteLine(0, 0, Size.x, 1, buf);
  if (filtering_) {
    SetCursor(std::min(Size.x - 1, 9 + static_cast<int>(model_.Filter().size())), 0);
    ShowCursor();
  } else {
    HideCursor();
  }

  const std::optional<std::size_t> sel = model_.Selected();
  for (int y = 1; y < Size.y; ++y) {
    const std::size_t row = model_.Top() + static_cast<std::size_t>(y - 1);
    buf.MoveChar(0, ' ', normal, Size.x);
    if (row < model_.RowCount()) {
      const Entry& e = model_.Row(row);
      const bool is_sel = sel && *sel == row;
      const bool dir = e.kind != EntryKind::kFile;
      const std::uint8_t name_colour = is_sel ? selected : dir ? folder : normal;
      const std::uint8_t text_colour = is_sel ? selected : sauce_colour;
      // Fills the line before any text is written, so the bar also covers the gaps between
      // columns.
      if (is_sel) buf.MoveChar(0, ' ', selected, Size.x);
      buf.MoveStr(1, CutToWidth(ListedName(e), c.name), name_colour);
      std::string size;
      if (e.kind == EntryKind::kFile || e.kind == EntryKind::kArchive) {
        // Asked for files and archives only, so drawing a folder row starts no read. The record
        // may still be empty when reads are deferred.
        const EntryDetails& d = model_.Details(row);
        // The size from the details wins over the one in the listing. With neither, a file's
        // column stays blank and an archive shows its tag.
        const std::optional<std::uint64_t> bytes = d.size ? d.size : e.size;
        if (bytes) size = SizeColumn(*bytes);
        if (c.title > 0 && d.sauce) {
          buf.MoveStr(title_at, CutToWidth(d.sauce->title, c.title), text_colour);
          buf.MoveStr(author_at, CutToWidth(d.sauce->author, c.author), text_colour);
          buf.MoveStr(group_at, CutToWidth(d.sauce->group, c.group), text_colour);
        }
        if (e.kind == EntryKind::kArchive && size.empty()) size = "<PACK>";
      } else if (e.kind == EntryKind::kFolder) {
        size = "<DIR>";
      } else if (e.kind == EntryKind::kOther) {
        size = "<" + std::string(e.other) + ">";
      }
      size = CutToWidth(size, c.size);
      // Right-aligned: a 3-character size in a 6-wide column at 22 starts at 25.
      buf.MoveStr(size_at + c.size - static_cast<int>(size.size()), size, name_colour);
    } else if (row == 0 && !model_.ListingError().empty()) {
      // Reached only when no row shows at all, so the error appears once, just below the header.
      buf.MoveStr(1, CutToWidth(model_.ListingError(), Size.x - 2), normal);
    }
    WriteLine(0, y, Size.x, 1, buf);
  }
}

void ListView::Changed() {
  DrawView();
  if (on_change_) on_change_();
}

void ListView::StartFilter() {
  filtering_ = true;
  DrawView();
}

// Returns true when the key is used up. Enter ends the typing and keeps the text, while Esc ends
// it and clears the text. Backspace on an empty filter leaves typing on. A key that is neither one
// of these nor printable ASCII returns false with nothing changed, so arrows still move the
// selection during typing.
bool ListView::FilterKey(std::uint16_t key_code) {
  std::string text = model_.Filter();
  if (key_code == kbEnter) {
    filtering_ = false;
  } else if (key_code == kbEsc) {
    filtering_ = false;
    text.clear();
  } else if (key_code == kbBack) {
    if (!text.empty()) text.pop_back();
  } else if (const std::uint8_t ch = key_code & 0xFF; ch >= 0x20 && ch < 0x7F) {
    // Past the longest filter a key changes nothing and costs nothing: a paste runs out quickly.
    if (text.size() >= ListModel::kMaxFilter) return true;
    text += static_cast<char>(ch);
  } else {
    return false;
  }
  if (text != model_.Filter()) {
    // Compares entries, not row numbers: the same entry may go from row 7 to row 2 as others are
    // filtered out, and the preview then has nothing new to show.
    const Entry* before = model_.SelectedEntry();
    model_.SetFilter(text);
    // The preview follows only a selection that moved.
    if (model_.SelectedEntry() != before) {
      Changed();
      return true;
    }
  }
  DrawView();
  return true;
}

void ListView::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  auto command = [this](std::uint16_t cmd) {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = cmd;
    PutEvent(e);
  };
  if (event.What == evKeyDown) {
    const std::uint16_t key = event.KeyDown.KeyCode;
    // Must come before the shortcuts, so that a 'q' or 'j' typed into the filter is a letter and
    // not a command.
    if (filtering_ && FilterKey(key)) {
      ClearEvent(event);
      return;
    }
    // Kept for the test after the switch: a move stopped at either end, such as Down on the last
    // row, does not run the callback again.
    const std::optional<std::size_t> before = model_.Selected();
    const long page = static_cast<long>(std::max<std::size_t>(1, model_.ViewHeight()));
    bool handled = true;
    switch (key) {
      case kbUp:
        model_.MoveBy(-1);
        break;
      case kbDown:
        model_.MoveBy(1);
        break;
      case kbPgUp:
        model_.MoveBy(-page);
        break;
      case kbPgDn:
        model_.MoveBy(page);
        break;
      case kbHome:
        model_.Home();
        break;
      case kbEnd:
        model_.End();
        break;
      case kbEnter:
      case kbRight:
        command(cmOpen);
        break;
      case kbBack:
      case kbLeft:
        command(cmBack);
        break;
      case kbEsc:
        command(cmLeave);
        break;
      default:
        // Only the low byte, the character, is compared. 'g' and 'G' differ (first and last row),
        // while the other letters listed in both cases act alike.
        switch (key & 0xFF) {
          case 'k':
            model_.MoveBy(-1);
            break;
          case 'j':
            model_.MoveBy(1);
            break;
          case 'l':
            command(cmOpen);
            break;
          case 'h':
            command(cmBack);
            break;
          case '?':
            command(cmHelp);
            break;
          case 'z':
          case 'Z':
            command(cmRoom);
            break;
          case 'm':
          case 'M':
            command(cmPixels);
            break;
          case 't':
          case 'T':
            command(cmThumbs);
            break;
          case 'g':
            model_.Home();
            break;
          case 'G':
            model_.End();
            break;
          case 'p':
          case 'P':
            command(cmPlay);
            break;
          case '/':
            StartFilter();
            break;
          case 'q':
          case 'Q':
            command(cmLeave);
            break;
          default:
            handled = false;
        }
    }
    // The event is left uncleared, so another view can still use the key.
    if (!handled) return;
    ClearEvent(event);
    if (model_.Selected() != before) Changed();
    return;
  }
  if (event.What == evMouseWheel && ContainsMouse(event)) {
    model_.MoveBy(event.Mouse.Wheel == mwUp ? -3 : 3);
    Changed();
    ClearEvent(event);
    return;
  }
  if (event.What == evMouseDown) {
    const TPoint p = MakeLocal(event.Mouse.Where);
    if (p.y >= 1) {
      const std::size_t row = model_.Top() + static_cast<std::size_t>(p.y - 1);
      if (row < model_.RowCount()) {
        const std::optional<std::size_t> before = model_.Selected();
        model_.Select(row);
        if (model_.Selected() != before) Changed();
        // Queued after the selection is set, so the command finds the clicked row selected.
        if (event.Mouse.EventFlags & meDoubleClick) command(cmOpen);
      }
    }
    ClearEvent(event);
  }
}

}  // namespace browse
