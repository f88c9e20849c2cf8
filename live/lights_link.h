#pragma once

#include "live/frame_encoder.h"
#include "live/packets.h"
#include "live/target.h"
#include "live/udp_sender.h"
#include "live/wled.h"

#include <cstdint>
#include <span>
#include <string>

namespace nightglow::live {

// A show's frames on their way to the lights at one target: the protocol's packets, sent without
// ever waiting. An error the socket reports is told once when it starts or changes, not for each
// frame, and the show goes on: the receiver may come back.
class LightsLink {
public:
    // Resolves the host, once; throws nightglow::Error when it cannot, or when the lights need
    // universes the target's protocol does not have (CheckTargetFits). An E1.31 target sends as
    // the user's own source.
    LightsLink(const Target& target, int lights, std::uint8_t wledTimeout = wled::kDefaultTimeout);

    // Sends one frame's light bytes. Returns an error that is new since the last frame, in words,
    // or an empty string.
    std::string Send(std::span<const std::uint8_t> rgb);
    // Turns the lights off (`black` is every light's bytes at 0) and hands a WLED matrix back to
    // its own effects at once.
    void End(std::span<const std::uint8_t> black);
    // Whether any frame met an error.
    bool Failed() const { return failed_; }
    // The error the last frame met (an errno value), or 0.
    int LastError() const { return shownError_; }

private:
    Target target_;
    FrameEncoder encoder_;
    UdpSender sender_;
    Packets packets_;
    int shownError_ = 0;
    bool failed_ = false;
};

} // namespace nightglow::live
