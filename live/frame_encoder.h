#pragma once

#include "live/artnet.h"
#include "live/e131.h"
#include "live/packets.h"
#include "live/target.h"
#include "live/wled.h"

#include <cstdint>
#include <span>
#include <string>

namespace nightglow::live {

// A target's protocol with the state it keeps from frame to frame (sequence numbers): turns
// each frame's light bytes into the packets to send.
class FrameEncoder {
public:
    // `lights` fixes E1.31's sync universe, the first after the lights' universes. Throws
    // nightglow::Error when the lights need universes the protocol does not have.
    FrameEncoder(const Target& target, int lights, const e131::Source& source = {},
                 std::uint8_t wledTimeout = wled::kDefaultTimeout);

    // `out` holds the frame's packets afterwards, and nothing else.
    void Encode(std::span<const std::uint8_t> rgb, Packets& out);
    // What tells the receiver the show has ended: WLED's hand-back; nothing for the others.
    void Release(Packets& out);
    std::string Describe(std::span<const std::uint8_t> packet) const;

    const e131::Config& E131() const { return e131_; }

private:
    Protocol protocol_;
    std::uint16_t portAddress_;
    std::uint8_t wledTimeout_;
    UniverseSlots slots_;
    std::uint8_t ddpSequence_ = 0;
    e131::Config e131_;
    e131::Sequences e131Sequences_;
    artnet::Sequences artnetSequences_;
};

} // namespace nightglow::live
