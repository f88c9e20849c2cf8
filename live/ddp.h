#pragma once

#include "live/packets.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Distributed Display Protocol: a 10-byte header and raw RGB bytes at a byte offset into the
// display's buffer. The push flag on a frame's last packet tells the receiver to show what it
// has, so a frame split into several packets never shows half new, half old.
namespace nightglow::live::ddp {

inline constexpr std::uint16_t kPort = 4048;
inline constexpr std::size_t kHeaderSize = 10;
inline constexpr std::size_t kMaxData = 1440; // 480 lights: a packet stays below Ethernet's MTU

inline constexpr std::uint8_t kVersion1 = 0x40; // version in bits 7–6
inline constexpr std::uint8_t kPush = 0x01;
inline constexpr std::uint8_t kTypeRgb8 = 0x0B; // type RGB (001) in bits 5–3, 8 bits a channel (011)
inline constexpr std::uint8_t kDefaultOutput = 1;

// The frame's packets, all with `sequence` (1 to 15; receivers use it to spot lost packets).
void BuildFrame(std::span<const std::uint8_t> rgb, std::uint8_t sequence, Packets& out);

// 1, 2, … 15, 1: 0 would mean "no sequence".
constexpr std::uint8_t NextSequence(std::uint8_t sequence)
{
    return sequence >= 15 ? 1 : static_cast<std::uint8_t>(sequence + 1);
}

// One line on the packet's header, for --dry-run.
std::string Describe(std::span<const std::uint8_t> packet);

} // namespace nightglow::live::ddp
