// The info panel: what the browser knows of the selected entry, a line at a time. Its lines come
// from InfoLines, a pure function of the loaded entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/load.h"
#include "framework/view.h"

namespace browse {

// Every SAUCE field of the entry (title, author, group, date, data and file type, width and
// lines, font, iCE and letter-spacing flags, comments), or its kind, size and why nothing can be
// shown. Text is code page 437 bytes as the record holds them.
std::vector<std::string> InfoLines(std::string_view name, std::uint64_t size,
                                   const formats::Loaded& loaded);

class InfoPanel : public TView {
 public:
  explicit InfoPanel(const TRect& bounds);

  void Draw() override;
  TPalette GetPalette() const override;
  void SetLines(std::vector<std::string> lines);
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace browse
