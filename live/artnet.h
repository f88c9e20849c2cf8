#pragma once

#include "live/packets.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Art-Net: one ArtDmx packet for each universe, 170 lights (510 channels) in each unless told
// otherwise, addressed by
// a 15-bit port address (net, sub-net, universe), then one ArtSync telling the nodes to show
// what they received.
namespace nightglow::live::artnet {

inline constexpr std::uint16_t kPort = 6454;
inline constexpr std::uint16_t kMaxPortAddress = 0x7FFF;
inline constexpr std::size_t kDmxHeaderSize = 18;
inline constexpr std::size_t kSyncSize = 14;
inline constexpr std::uint16_t kOpDmx = 0x5000;
inline constexpr std::uint16_t kOpSync = 0x5200;
inline constexpr std::uint16_t kProtocolVersion = 14;

// net 0–127, sub-net 0–15, universe 0–15.
constexpr std::uint16_t PortAddress(int net, int subnet, int universe)
{
    return static_cast<std::uint16_t>(net << 8 | subnet << 4 | universe);
}

// One sequence number for each universe: 1 to 255, then 1 again (0 turns reordering off).
using Sequences = std::vector<std::uint8_t>;

// ArtDmx packets for the port addresses from `portAddress` on, each with an even number of
// channels (a last odd one is padded with 0), then ArtSync.
void BuildFrame(std::span<const std::uint8_t> rgb, std::uint16_t portAddress, Sequences& sequences, Packets& out,
                const UniverseSlots& channels = {}); // not `slots`: Qt defines it away

// One line on the packet's header, for --dry-run.
std::string Describe(std::span<const std::uint8_t> packet);

} // namespace nightglow::live::artnet
