/*
 * Turns a tile into kitty graphics commands. KittyImage gathers the control keys and the pixel
 * bytes, as PNG or raw RGB, and KittyChunks encodes the bytes and splits them over commands. A
 * tile that is refused or fails to encode gives an empty string, never a partial sequence.
 */
#include "formats/kitty_writer.h"

#include <algorithm>
#include <vector>

#include "formats/base64.h"
#include "formats/png_writer.h"

namespace formats {
namespace {

constexpr std::size_t kChunk = 4096;  // base64 bytes a command carries at most

}  // namespace

std::string KittyChunks(std::string_view keys, std::span<const std::uint8_t> payload) {
  const std::string text = Base64(payload);
  std::string out;
  out.reserve(text.size() + (text.size() / kChunk + 1) * (keys.size() + 16));
  std::size_t at = 0;
  // Runs at least once, so an empty payload still sends its keys. A 5000 byte payload is 6668
  // base64 bytes: chunks of 4096 and 2572.
  do {
    const std::size_t size = std::min(kChunk, text.size() - at);
    const bool more = at + size < text.size();
    out += "\x1b_G";
    if (at == 0) {
      out += keys;
      // A payload that fits one command carries no m key at all.
      if (more) out += keys.empty() ? "m=1" : ",m=1";
    } else {
      out += more ? "m=1" : "m=0";
    }
    out += ';';
    out.append(text, at, size);
    out += "\x1b\\";
    at += size;
  } while (at < text.size());
  return out;
}

std::string KittyImage(const PixelRows& pixels, const ImageTile& tile,
                       const KittyOptions& options) {
  if (!TileInside(pixels, tile)) return {};
  std::string keys = "a=T,q=2";
  if (options.image_id != 0) keys += ",i=" + std::to_string(options.image_id);
  if (options.keep_cursor) keys += ",C=1";
  std::vector<std::uint8_t> payload;
  if (options.payload == KittyPayload::kPng) {
    std::string error;
    if (!PngTileBytes(pixels, tile, payload, error)) return {};
    keys += ",f=100";
  } else {
    const auto width = static_cast<std::size_t>(tile.width);
    payload.resize(3 * width * static_cast<std::size_t>(tile.height));
    for (int y = 0; y < tile.height; ++y)
      pixels.RgbRow(tile.y + y, tile.x, tile.width,
                    payload.data() + 3 * width * static_cast<std::size_t>(y));
    // Raw pixels have no header, so their size must go in the keys; a PNG holds its own.
    keys += ",f=24,s=" + std::to_string(tile.width) + ",v=" + std::to_string(tile.height);
  }
  return KittyChunks(keys, payload);
}

std::string KittyDelete(std::uint32_t image_id) {
  if (image_id == 0) return "\x1b_Ga=d,d=A,q=2\x1b\\";
  return "\x1b_Ga=d,d=I,i=" + std::to_string(image_id) + ",q=2\x1b\\";
}

}  // namespace formats
