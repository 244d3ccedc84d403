// A tile of a window of a picture as one image of kitty's graphics protocol (kitty, Ghostty,
// WezTerm, Konsole): transmitted and shown at the cursor in one go (a=T), the payload our PNG
// (f=100) or raw RGB (f=24), in base64 chunks of at most 4096 bytes (m=1 on all but the last),
// quiet (q=2: the terminal sends no answer that could be taken for keys).
//
//   std::string bytes = formats::KittyImage(pixels, tile, {.keep_cursor = true});
//
// See image_window.h for the window and the tiles.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "formats/image_window.h"

namespace formats {

enum class KittyPayload { kPng, kRgb };

struct KittyOptions {
  KittyPayload payload = KittyPayload::kPng;
  std::uint32_t image_id = 0;  // i=, to delete or replace it later; 0: none
  bool keep_cursor = false;    // C=1: the cursor stays where the image starts
};

// The image's escape sequences. Empty for an empty tile or one outside the window.
std::string KittyImage(const PixelRows& pixels, const ImageTile& tile,
                       const KittyOptions& options = {});

// payload in base64 as graphics commands: the first with keys (and m=1 when more follow), the
// rest with m= alone. Each chunk of base64 is at most 4096 bytes, a multiple of 4 but the last.
std::string KittyChunks(std::string_view keys, std::span<const std::uint8_t> payload);

// Deletes image image_id and frees its data, or with 0 every image on the screen.
std::string KittyDelete(std::uint32_t image_id = 0);

}  // namespace formats
