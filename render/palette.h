#pragma once

#include "core/colors.h"

#include <array>
#include <cstdint>

namespace nightglow::render {

// One palette for every picture the renderer writes: the nine lamp colours in letter order and
// silver (the editor's rings and edge).
// Nothing else is ever drawn: decoding paints lamp colours only, outlines are black or silver.
inline constexpr std::uint8_t kSilverIndex = 9;
inline constexpr int kPaletteColors = 10; // entries that are real colours
inline constexpr int kPaletteSize = 16;   // a GIF colour table is a power of two: 4-bit codes
inline constexpr int kPaletteBits = 4;

constexpr std::array<TColor, kPaletteColors> kPalette = [] {
    std::array<TColor, kPaletteColors> colors{};
    for (std::size_t i = 0; i < kLamps.size(); ++i)
        colors[i] = kLamps[i].color;
    colors[kSilverIndex] = clSilver;
    return colors;
}();

constexpr std::uint8_t Red(TColor c)
{
    return static_cast<std::uint8_t>(c & 0xFF);
}
constexpr std::uint8_t Green(TColor c)
{
    return static_cast<std::uint8_t>((c >> 8) & 0xFF);
}
constexpr std::uint8_t Blue(TColor c)
{
    return static_cast<std::uint8_t>((c >> 16) & 0xFF);
}

} // namespace nightglow::render
