#pragma once

#include "live/packets.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// WLED's realtime UDP protocol in its DNRGB form: a protocol byte, a timeout, a 16-bit start
// index and RGB triples. The receiver shows each packet's lights as they come and goes back to
// its own effects once no packet has come for the timeout.
namespace nightglow::live::wled {

inline constexpr std::uint16_t kPort = 21324;
inline constexpr std::uint8_t kDnrgb = 4;
inline constexpr std::size_t kHeaderSize = 4;
inline constexpr std::size_t kMaxLights = 489;
inline constexpr std::uint8_t kDefaultTimeout = 2; // seconds
inline constexpr std::size_t kMaxStartIndex = 0xFFFF;

// The frame's packets, each with `timeout` seconds (1 to 255).
void BuildFrame(std::span<const std::uint8_t> rgb, std::uint8_t timeout, Packets& out);

// A packet with timeout 0, which hands the lights back to the receiver's own effects at once.
void BuildRelease(Packets& out);

// One line on the packet's header, for --dry-run.
std::string Describe(std::span<const std::uint8_t> packet);

} // namespace nightglow::live::wled
