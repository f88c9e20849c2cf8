#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace nightglow {

// 0x00BBGGRR: red in the low byte.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clSilver = 0xC0C0C0;

// Returned for reads outside a surface: it has a high byte set, so it is no lamp colour.
inline constexpr TColor clNone = 0x1FFFFFFF;

struct Lamp {
    char letter;
    TColor color;
    const char* name;
};

// The nine lamp colours in letter order; everything that maps letters and colours asks this table.
inline constexpr std::array<Lamp, 9> kLamps{{
    {'A', clBlack, "black"},
    {'B', clWhite, "white"},
    {'C', clYellow, "yellow"},
    {'D', clRed, "red"},
    {'E', clBlue, "blue"},
    {'F', clGreen, "green"},
    {'G', clMaroon, "maroon"},
    {'H', clPurple, "purple"},
    {'I', clFuchsia, "fuchsia"},
}};

constexpr std::optional<TColor> ColorOfLetter(char letter)
{
    if (letter < 'A' || letter > 'I')
        return std::nullopt;
    return kLamps[static_cast<std::size_t>(letter - 'A')].color;
}

constexpr std::optional<char> LetterOfColor(TColor color)
{
    for (const Lamp& lamp : kLamps)
        if (lamp.color == color)
            return lamp.letter;
    return std::nullopt;
}

} // namespace nightglow
