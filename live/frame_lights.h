#pragma once

#include "core/colors.h"
#include "live/light_mapping.h"
#include "live/wiring_layout.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace nightglow::live {

// The bytes a matrix is sent for a frame: three a light (red, green, blue) in wiring order.
// The layout is worked out once; every frame then costs one pass over the lights.
class FrameLights {
public:
    explicit FrameLights(const WiringLayout& layout = {}, const LightMapping& mapping = LightMapping());

    int Lights() const { return static_cast<int>(cells_.size()); }

    // A frame line as the saver shows it (its colour starts black for every frame). The span
    // is valid until the next call.
    std::span<const std::uint8_t> Frame(std::string_view line);
    // The same with the colour a caller carries from frame to frame, as the editor does.
    std::span<const std::uint8_t> Frame(std::string_view line, TColor& colour);
    // Every light off.
    std::span<const std::uint8_t> Black();
    // The walking light: light `step` (modulo the number of lights) in white, the others off,
    // so a user can follow the wiring by eye.
    std::span<const std::uint8_t> WalkingLight(int step);

private:
    std::vector<int> cells_;
    LightMapping mapping_;
    std::vector<std::uint8_t> rgb_;
};

} // namespace nightglow::live
