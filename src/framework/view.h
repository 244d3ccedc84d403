// The view: a rectangle of the screen that draws itself and handles events. Bounds are in the
// owner's coordinates; a view writes through its owners into the program's screen buffer,
// clipped to every owner and to the views in front of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "console/cell.h"
#include "console/image_layer.h"
#include "framework/command_set.h"
#include "framework/constants.h"
#include "framework/draw_buffer.h"
#include "framework/event.h"
#include "framework/geometry.h"
#include "framework/palette.h"

class TGroup;

class TView {
 public:
  explicit TView(const TRect& bounds);
  TView(const TView&) = delete;
  TView& operator=(const TView&) = delete;
  // Removes the view from its owner (which redraws what it covered).
  virtual ~TView();

  // Hides, removes from the owner and deletes a view (null is ignored).
  static void Destroy(TView* view);

  virtual void Draw();
  virtual void HandleEvent(TEvent& event);
  virtual void SetState(std::uint16_t state, bool enable);
  virtual TPalette GetPalette() const;
  virtual void ChangeBounds(const TRect& bounds);
  virtual void CalcBounds(TRect& bounds, TPoint delta);
  virtual void SizeLimits(TPoint& min, TPoint& max);
  virtual bool Valid(std::uint16_t command);
  virtual void EndModal(std::uint16_t command);
  virtual std::uint16_t Execute();
  virtual void GetEvent(TEvent& event);
  virtual void PutEvent(const TEvent& event);
  virtual std::uint16_t GetHelpCtx();
  virtual void DragView(TEvent& event, std::uint8_t mode, const TRect& limits, TPoint min_size,
                        TPoint max_size);

  // Draws the view (and its shadow) if it is exposed.
  void DrawView();
  // A colour request of one or two palette indexes (low byte, high byte) as attributes.
  std::uint16_t GetColor(std::uint16_t colour);
  std::uint8_t MapColor(std::uint8_t index);

  // Writes w cells of buf to rows y .. y+h-1 from column x (view coordinates).
  void WriteLine(int x, int y, int w, int h, const TDrawBuffer& buf);
  // Writes a block of w x h cells, row after row.
  void WriteBuf(int x, int y, int w, int h, const console::Cell* cells);
  void WriteBuf(int x, int y, int w, int h, const TDrawBuffer& buf);
  // The text's bytes (a 0 byte too) in the palette colour.
  void WriteStr(int x, int y, std::string_view text, std::uint8_t colour);
  void WriteChar(int x, int y, std::uint8_t ch, std::uint8_t colour, int count);

  TRect GetExtent() const { return TRect(0, 0, Size.x, Size.y); }
  TRect GetBounds() const { return TRect(Origin, Origin + Size); }
  void SetBounds(const TRect& bounds);
  // Moves and sizes the view within its size limits, redrawing what changed.
  void Locate(TRect bounds);
  void MoveTo(int x, int y);

  void Select();
  void Show();
  void Hide();
  void MakeFirst();
  void PutInFrontOf(TView* target);
  bool GetState(std::uint16_t state) const { return (State & state) == state; }
  bool Exposed() const;
  void ClearEvent(TEvent& event);
  void SetCursor(int x, int y);
  void ShowCursor();
  void HideCursor();
  // Writes count cells as they are (no palette) at view row y from column x.
  void WriteCells(int x, int y, const console::Cell* cells, int count);
  // Writes w x h blanks in attr (no palette) that image mark covers where they stay visible
  // (TProgram::SetImage says what it shows); whatever is written over them later hides it there.
  void WriteImage(int x, int y, int w, int h, std::uint16_t mark, std::uint8_t attr);
  // Writes those blanks (black) and has image mark show source over them, from its pixel
  // (px, py) at their top-left.
  void DrawImage(int x, int y, int w, int h, std::uint16_t mark,
                 std::shared_ptr<const console::ImageSource> source, int px = 0, int py = 0);
  // Waits for the next event of mask (or a mouse release); false at the release.
  bool MouseEvent(TEvent& event, std::uint16_t mask);
  TPoint MakeGlobal(TPoint p) const;
  TPoint MakeLocal(TPoint p) const;
  bool MouseInView(TPoint mouse) const;
  bool ContainsMouse(const TEvent& event) const;
  // The innermost modal view above this one.
  TView* TopView();

  // The global set of enabled commands. It starts without the window commands, which a
  // selected window enables.
  static TCommandSet InitialCommands();
  static bool CommandEnabled(std::uint16_t cmd);
  static void GetCommands(TCommandSet& commands);
  static void SetCommands(const TCommandSet& commands);
  // The view ExecView runs, if any.
  static TView* TheTopView;
  static TCommandSet CurCommandSet;
  static bool CommandSetChanged;
  // Whether shadows are drawn (not on monochrome screens) and their attribute.
  static bool ShowShadows;
  static std::uint8_t ShadowAttr;
  static TPoint ShadowSize;

  TGroup* Owner = nullptr;
  TPoint Origin;
  TPoint Size;
  TPoint Cursor;
  std::uint8_t GrowMode = 0;
  std::uint8_t DragMode = dmLimitLoY;
  std::uint16_t HelpCtx = hcNoContext;
  std::uint16_t State = sfVisible;
  std::uint16_t Options = 0;
  std::uint16_t EventMask = evMouseDown | evKeyDown | evCommand;

 private:
  friend class TGroup;
  // The bounds CalcBounds last worked out before the size limits cut them, and the bounds it
  // answered: while the view still has the latter, the next change of its owner's size starts
  // from the former, so a view cut to its limits by a small owner gets its place back whole
  // when the owner grows again.
  TRect uncut_bounds_;
  TRect cut_bounds_;
  bool has_uncut_bounds_ = false;
  void DrawShadow();
  void WriteMarked(int x, int y, const console::Cell* cells, int count, std::uint16_t mark);
  void MoveGrow(TPoint p, TPoint s, const TRect& limits, TPoint min_size, TPoint max_size,
                std::uint8_t mode);
};

// Sends an event of kind what (command, info) straight to receiver's HandleEvent; answers
// the InfoPtr left by a handler that cleared it, or null when nobody did.
void* Message(TView* receiver, std::uint16_t what, std::uint16_t command, void* info);
