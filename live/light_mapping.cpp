/*
 * Fills a 256-entry table once, so mapping a colour later takes only look-ups.
 */
#include "live/light_mapping.h"

#include <cmath>

namespace nightglow::live {

LightMapping::LightMapping(int brightnessPercent, double gamma)
{
    const double brightness = brightnessPercent / 100.0;
    // At 50 per cent, 255 gives 127.5, which lround makes 128.
    for (int v = 0; v < 256; ++v)
        table_[static_cast<std::size_t>(v)]
            = static_cast<std::uint8_t>(std::lround(255.0 * brightness * std::pow(v / 255.0, gamma)));
}

} // namespace nightglow::live
