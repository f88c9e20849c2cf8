#pragma once

#include "live/light_mapping.h"
#include "live/wiring_layout.h"

#include <string_view>

namespace nightglow::live {

// The options of every program that turns frames into the lights' bytes: how the matrix is
// wired and how a lamp's colour becomes a light's bytes. nightglow-send and nightglow-render
// read them with the same words and defaults.
struct LightsOptions {
    WiringLayout layout;
    int brightness = LightMapping::kDefaultBrightness;
    double gamma = LightMapping::kDefaultGamma;

    LightMapping Mapping() const { return LightMapping(brightness, gamma); }
};

// Takes argv[i] (moving past its value) when it is one of the lights' options: --size,
// --first, --columns, --serpentine, --rotate, --offset, --panels, --panel-first,
// --panel-columns, --panel-serpentine, --brightness, --gamma. False for any other option;
// a UsageError for a bad value.
bool TakeLightsOption(int argc, char** argv, int& i, std::string_view arg, LightsOptions& options);

// A UsageError when the whole matrix is too large (checked once every option is read, since
// --size and --panels multiply).
void CheckMatrix(const WiringLayout& layout);

// The options' lines for --help, ending in a newline.
const char* LightsOptionsHelp();

} // namespace nightglow::live
