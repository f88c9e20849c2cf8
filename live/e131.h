#pragma once

#include "live/packets.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// E1.31 (streaming ACN): DMX universes of 512 slots in ACN's root, framing and DMP layers.
// Each universe gets 170 lights (510 slots) unless the config's channels say otherwise.
// Every data packet names a synchronisation universe, and one sync packet after the frame's
// data packets tells the receivers to show them all at once.
namespace nightglow::live::e131 {

inline constexpr std::uint16_t kPort = 5568;
inline constexpr std::uint16_t kMaxUniverse = 63999;
inline constexpr std::uint8_t kPriority = 100;
inline constexpr std::size_t kSourceNameSize = 64; // UTF-8, NUL-terminated
inline constexpr std::size_t kHeaderSize = 126;     // through the DMX start code
inline constexpr std::size_t kSyncSize = 49;

using Cid = std::array<std::uint8_t, 16>;

struct Source {
    Cid cid{};
    std::string name; // UTF-8, cut to 63 bytes between characters
};

struct Config {
    Source source;
    std::uint16_t universe = 1;     // the first light's universe
    std::uint16_t syncUniverse = 0; // 0: no synchronisation
    UniverseSlots channels;
};

// Sequence numbers: one for each universe, and the sync universe's; each rises by one with
// every packet sent on it, wrapping from 255 to 0.
struct Sequences {
    std::vector<std::uint8_t> data;
    std::uint8_t sync = 0;
};

// One data packet for each universe the lights fill, the last with only the slots it needs,
// then the sync packet when the config names a sync universe.
void BuildFrame(std::span<const std::uint8_t> rgb, const Config& config, Sequences& sequences, Packets& out);

// The multicast group of a universe: 239.255.{high byte}.{low byte}, in host order.
constexpr std::uint32_t MulticastGroup(std::uint16_t universe)
{
    return 0xEFFF0000u | universe;
}

// One line on the packet's header, for --dry-run.
std::string Describe(std::span<const std::uint8_t> packet);

} // namespace nightglow::live::e131
