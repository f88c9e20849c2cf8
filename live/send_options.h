#pragma once

#include "core/program_options.h"
#include "live/light_mapping.h"
#include "live/target.h"
#include "live/wiring_layout.h"
#include "live/wled.h"

#include <cstdint>
#include <optional>
#include <string>

namespace nightglow::live {

inline constexpr const char* kSendProgramName = "nightglow-send";

struct SendOptions : CommonOptions {
    std::string scene; // a path, or "-" for standard input
    Target target;
    int fps = 50;
    bool loop = false;
    std::optional<FrameRange> frames;
    int brightness = LightMapping::kDefaultBrightness;
    double gamma = LightMapping::kDefaultGamma;
    WiringLayout layout;
    std::uint8_t timeout = wled::kDefaultTimeout;
    bool testPattern = false;
    bool dryRun = false;
};

using nightglow::UsageError; // status 2, with the usage

SendOptions ParseSendOptions(int argc, char** argv);

const char* SendUsageText();
std::string SendHelpText();

} // namespace nightglow::live
