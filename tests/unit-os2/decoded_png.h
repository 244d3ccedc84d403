// A PNG image's pixels read back through libpng, as red, green, blue bytes, for the writers'
// tests to compare with what they drew; and a picture's PNG as the PNG writer draws it.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formats/png_writer.h"

namespace formats {

struct Image {
  int width = 0, height = 0;
  int colour_type = -1;  // as the PNG's header says: 2 RGB, 3 palette
  std::vector<std::uint8_t> rgb;
  std::uint32_t At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return static_cast<std::uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  }
};

// A failure is the test's (0 x 0 back).
inline Image DecodePng(std::span<const std::uint8_t> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Image out;
  if (bytes.size() > 25) out.colour_type = bytes[25];
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    ADD_FAILURE() << "not a PNG: " << image.message;
    return out;
  }
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) << image.message;
  return out;
}

// canvas as WritePng writes it, read back.
inline Image PngOf(const Canvas& canvas, const Font* replacement = nullptr) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
  std::string error;
  EXPECT_TRUE(WritePng(canvas, replacement, file.get(), error)) << error;
  std::vector<std::uint8_t> bytes;
  std::rewind(file.get());
  for (int c; (c = std::fgetc(file.get())) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
  return DecodePng(bytes);
}

}  // namespace formats
