#pragma once

#include "core/program_options.h"
#include "live/lights_options.h"
#include "live/target.h"
#include "live/test_pattern.h"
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
    LightsOptions lights;
    std::uint8_t timeout = wled::kDefaultTimeout;
    std::optional<TestPattern> testPattern;
    // E1.31 and Art-Net, given to the target once the command line is read.
    std::optional<int> universeSize;
    std::optional<int> startChannel;
    bool dryRun = false;
};

using nightglow::UsageError; // status 2, with the usage

SendOptions ParseSendOptions(int argc, char** argv);

const char* SendUsageText();
std::string SendHelpText();

} // namespace nightglow::live
