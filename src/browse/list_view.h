// The list of the current level: a header row (the column names, or the filter being typed)
// and one row per entry with its name, size and SAUCE title, author and group. It draws from
// the ListModel and turns keys and the mouse into the model's moves; what opens, plays or goes
// up is the application's, reached by commands.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "browse/list_columns.h"
#include "browse/list_model.h"
#include "framework/view.h"

namespace browse {

// The browser's commands (below 256, so they can be disabled while a modal view runs).
inline constexpr std::uint16_t cmOpen = 100;
inline constexpr std::uint16_t cmBack = 101;
inline constexpr std::uint16_t cmPlay = 102;
inline constexpr std::uint16_t cmHelp = 103;
inline constexpr std::uint16_t cmFilter = 104;
inline constexpr std::uint16_t cmLeave = 105;   // Esc or q: clear the filter, go up, or quit
inline constexpr std::uint16_t cmRoom = 106;    // z: the room to the list or to the preview
inline constexpr std::uint16_t cmPixels = 107;  // m: pictures as pixels or as cells
inline constexpr std::uint16_t cmThumbs = 108;  // t: the thumbnail grid

class ListView : public TView {
 public:
  // on_change runs whenever the selection moves, so the preview follows.
  ListView(const TRect& bounds, ListModel& model, std::function<void()> on_change);

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void ChangeBounds(const TRect& bounds) override;
  TPalette GetPalette() const override;

  // Whether the name filter is being typed (keys go to it).
  bool Filtering() const { return filtering_; }
  void StartFilter();
  // The model changed under the view (a new level): keeps its rows in view, redraws.
  void Refresh();

 private:
  void Changed();
  bool FilterKey(std::uint16_t key_code);

  ListModel& model_;
  std::function<void()> on_change_;
  bool filtering_ = false;
};

}  // namespace browse
