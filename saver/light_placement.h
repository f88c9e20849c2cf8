#pragma once

#include "core/looks.h"

namespace nightglow::saver {

// The part of the show's canvas that holds lights; only this is shown in a window.
inline constexpr Box kShownLights = LightsRect(kLentLook.decoding);

// Where the lights go in a window of a given size, lent, full-screen or ordinary: centred,
// scaled up by the largest whole factor that fits, or scaled down to fit whole with their
// proportions kept.
struct LightPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int scale = 0; // the whole factor; 0 when scaled down
    friend bool operator==(const LightPlacement&, const LightPlacement&) = default;
};

LightPlacement PlaceLights(int windowWidth, int windowHeight);

} // namespace nightglow::saver
