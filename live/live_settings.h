#pragma once

#include "live/light_mapping.h"
#include "live/target.h"
#include "live/wiring_layout.h"
#include "live/wled.h"

#include <cstdint>
#include <string>

namespace nightglow::live {

// The settings store's key for live output, shared by every program that sends to lights.
inline constexpr char kLiveOutputKey[] = "Software\\Quorvane\\Nightglow\\Live Output";

// Where a user's lights are and how they are wired, as nightglow-send's options give them,
// remembered in the settings store under kLiveOutputKey.
struct LiveSettings {
    std::string target; // a URL as --to takes it; empty until the user gives one
    int brightness = LightMapping::kDefaultBrightness;
    double gamma = LightMapping::kDefaultGamma;
    WiringLayout layout;
    std::uint8_t timeout = wled::kDefaultTimeout; // WLED's, in seconds

    // The target to send to; throws nightglow::Error saying what is wrong with the URL or why
    // the lights do not fit it.
    Target CheckedTarget() const;
    friend bool operator==(const LiveSettings&, const LiveSettings&);
};

// The stored settings; a value that is missing, of another type or out of range gives its default.
LiveSettings LoadLiveSettings();
// Keeps them; a store that cannot be written is left as it is (they hold for this run).
void SaveLiveSettings(const LiveSettings& settings);

} // namespace nightglow::live
