/*
 * Fits the fixed lights area into a window, trying whole factors first and falling back to a
 * proportional reduction, then centres the result.
 */
#include "saver/light_placement.h"

#include <algorithm>

namespace nightglow::saver {

LightPlacement PlaceLights(int windowWidth, int windowHeight)
{
    const int w = kShownLights.x2 - kShownLights.x1;
    const int h = kShownLights.y2 - kShownLights.y1;
    LightPlacement placement;
    // Zero when either side is too small. For lights of 100 × 50, a window of 80 × 60 gives min(0,
    // 1) = 0, then 80 × 40 at (0, 10).
    placement.scale = std::min(std::max(windowWidth, 0) / w, std::max(windowHeight, 0) / h);
    if (placement.scale > 0) {
        placement.width = w * placement.scale;
        placement.height = h * placement.scale;
    } else if (static_cast<long long>(w) * windowHeight >= static_cast<long long>(h) * windowWidth) {
        // Wider than the window in proportion: the width decides.
        placement.width = windowWidth;
        placement.height = static_cast<int>(static_cast<long long>(h) * windowWidth / w);
    } else {
        placement.height = windowHeight;
        placement.width = static_cast<int>(static_cast<long long>(w) * windowHeight / h);
    }
    placement.x = (windowWidth - placement.width) / 2;
    placement.y = (windowHeight - placement.height) / 2;
    return placement;
}

} // namespace nightglow::saver
