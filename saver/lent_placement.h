#pragma once

#include "core/looks.h"

namespace nightglow::saver {

// A lent window draws the grid from its own origin, outlined in black like the player's.
inline constexpr DecodeSettings kLentDecoding = kLentLook.decoding;
// The part of the canvas that holds lights; only this is shown in a lent window.
inline constexpr Box kLentLights = LightsRect(kLentDecoding);

// Where the lights go in a lent window of a given size: centred, scaled up by the largest whole
// factor that fits, or scaled down to fit whole with their proportions kept.
struct LentPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int scale = 0; // the whole factor; 0 when scaled down
    friend bool operator==(const LentPlacement&, const LentPlacement&) = default;
};

LentPlacement PlaceLights(int windowWidth, int windowHeight);

} // namespace nightglow::saver
