// Loads any art file the packs hold into a Canvas: ANSI and plain text through the art reader,
// BIN, XBin, PCBoard, ArtWorx ADF, iCE Draw IDF and TundraDraw TND by their own loaders. Bytes in,
// picture out: no file or terminal is touched, so archives' entries load from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formats/canvas.h"
#include "formats/sauce.h"

namespace formats {

enum class ArtKind { kAnsi, kText, kBin, kXBin, kPcBoard, kAdf, kIdf, kTnd, kOther };

// The kind a file's name says (its extension, any case): .ANS/.ICE/.DRK/.CIA and unknown text
// are ANSI; .ASC/.NFO/.DIZ/.TXT text; .BIN; .XB; .PCB; .ADF; .IDF; .TND. The bytes decide where
// the name does not (an XBin, iCE Draw or TundraDraw header, SAUCE's types, a PCBoard "@X"
// code); images, archives and executables are kOther.
ArtKind KindOf(std::string_view name, std::span<const std::uint8_t> bytes);
std::string_view KindName(ArtKind kind);

struct LoadOptions {
  int width = 0;            // columns; 0: what SAUCE says, else the format's own default
  std::optional<bool> ice;  // none: what SAUCE (or the XBin header) says
  // The most cells a picture gets (64 MiB of cells by default; a fifth of them for a picture
  // with 24-bit colours, whose cells take five times the room); rows past them are cut and
  // Canvas::note says so. Tall or hostile files stay within memory this way.
  std::size_t max_cells = std::size_t{1} << 25;
};

struct Loaded {
  Canvas canvas;
  std::optional<SauceRecord> sauce;
  ArtKind kind = ArtKind::kOther;
  std::string error;  // why nothing could be drawn (kOther, damaged data); canvas empty then
};

Loaded LoadArt(std::string_view name, std::span<const std::uint8_t> bytes,
               const LoadOptions& options = {});

}  // namespace formats
