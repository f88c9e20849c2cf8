#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nightglow::render {

// One picture of palette indices (Width × Height) as a PNG file's bytes (libpng does the
// deflate): an indexed PNG of 4 bits per pixel with the palette's ten colours, scaled by
// whole pixels.
std::string EncodePng(const std::vector<std::uint8_t>& picture, int width, int height, int scale);

} // namespace nightglow::render
