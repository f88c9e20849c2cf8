#pragma once

#include "live/packets.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nightglow::live {

enum class Protocol { ddp, e131, artnet, wled };

// Where the lights are and how they are spoken to, from a URL:
//   ddp://HOST[:PORT]                          (a bare HOST[:PORT] too: DDP is the default)
//   e131://HOST[:PORT][/UNIVERSE]              first universe 1 to 63999, default 1
//   artnet://HOST[:PORT][/NET.SUBNET.UNIVERSE] default 0.0.0
//   wled://HOST[:PORT]
// HOST is a name, an IPv4 address or an IPv6 address in brackets.
struct Target {
    Protocol protocol = Protocol::ddp;
    std::string host;
    std::uint16_t port = 0;
    std::uint16_t universe = 0; // E1.31: the first universe; Art-Net: the first port address
    // E1.31 and Art-Net: the channels of a universe the lights fill, and where they start.
    UniverseSlots channels;

    // The URL form, with the port and universe spelt out.
    std::string Text() const;
};

// Throws nightglow::Error naming what is wrong with the URL.
Target ParseTarget(std::string_view url);

// The universes a frame of `lights` lights fills from the target's first on (E1.31's sync
// universe not counted); 0 for protocols without universes. How lights fill universes is
// known here alone, for the range check and the packets alike.
std::size_t UniversesFilled(const Target& target, int lights);

// The one range check of every program that sends to a target: throws nightglow::Error when a
// frame of `lights` lights needs a universe (or, for E1.31, a sync universe after them) past
// the protocol's last, a WLED start index past 65535, or when the target's channels are none
// a universe has (510 or 512 a universe, the start within the first).
void CheckTargetFits(const Target& target, int lights);

std::uint16_t DefaultPort(Protocol protocol);

} // namespace nightglow::live
