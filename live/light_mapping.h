#pragma once

#include "core/colors.h"

#include <array>
#include <cstdint>

namespace nightglow::live {

// From a lamp's colour to the bytes a light is sent: each channel v becomes
// round(255 × brightness × (v / 255)^gamma), so black stays off, a gamma of 1 keeps the
// colour's proportions and a brightness cap keeps a matrix at full white within its supply.
class LightMapping {
public:
    static constexpr int kDefaultBrightness = 50; // per cent
    static constexpr double kDefaultGamma = 2.2;

    explicit LightMapping(int brightnessPercent = kDefaultBrightness, double gamma = kDefaultGamma);

    std::uint8_t Channel(std::uint8_t value) const { return table_[value]; }

    // Red, green and blue of a TColor (0x00BBGGRR) at `rgb`.
    void Write(TColor colour, std::uint8_t* rgb) const
    {
        rgb[0] = table_[colour & 0xFF];
        rgb[1] = table_[(colour >> 8) & 0xFF];
        rgb[2] = table_[(colour >> 16) & 0xFF];
    }

private:
    std::array<std::uint8_t, 256> table_{};
};

} // namespace nightglow::live
