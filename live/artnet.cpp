/*
 * Turns a frame of RGB bytes into Art-Net packets and reads their headers back as text. BuildFrame
 * asks `slots` how the bytes split into universes, writes one data packet for each and ends with
 * the sync packet. The caller keeps `sequences` between frames, because each universe's count goes
 * on from its last value.
 */
#include "live/artnet.h"

#include <algorithm>
#include <cstring>

namespace nightglow::live::artnet {

namespace {

constexpr std::uint8_t kId[8] = {'A', 'r', 't', '-', 'N', 'e', 't', 0};

// ID, OpCode (little-endian, unlike every other field) and protocol version.
void PutHeader(std::span<std::uint8_t> packet, std::uint16_t opCode)
{
    std::memcpy(&packet[0], kId, sizeof kId);
    packet[8] = static_cast<std::uint8_t>(opCode & 0xFF);
    packet[9] = static_cast<std::uint8_t>(opCode >> 8);
    PutU16(&packet[10], kProtocolVersion);
}

} // namespace

void BuildFrame(std::span<const std::uint8_t> rgb, std::uint16_t portAddress, Sequences& sequences, Packets& out,
                const UniverseSlots& slots)
{
    const std::size_t universes = slots.Universes(rgb.size());
    sequences.resize(universes, 0);
    for (std::size_t u = 0; u < universes; ++u) {
        const std::size_t channels = slots.Count(u, rgb.size());
        // Rounds up to an even number: 509 channels give a length of 510, and 510 stay 510.
        const std::size_t length = channels + (channels & 1);
        const auto packet = out.Add(kDmxHeaderSize + length);
        PutHeader(packet, kOpDmx);
        std::uint8_t& sequence = sequences[u];
        // A new universe starts from 0, so its first packet carries 1; after 255 the count skips
        // 0.
        sequence = sequence == 255 ? 1 : static_cast<std::uint8_t>(sequence + 1);
        packet[12] = sequence;
        packet[13] = 0; // physical input port: informational only
        const auto address = static_cast<std::uint16_t>(portAddress + u);
        packet[14] = static_cast<std::uint8_t>(address & 0xFF); // SubUni: sub-net and universe
        packet[15] = static_cast<std::uint8_t>(address >> 8);   // Net
        PutU16(&packet[16], static_cast<unsigned>(length));
        slots.Fill(u, rgb, &packet[kDmxHeaderSize]);
    }
    PutHeader(out.Add(kSyncSize), kOpSync); // Aux1 and Aux2 stay 0
}

std::string Describe(std::span<const std::uint8_t> packet)
{
    // The sync packet is known by its size alone, and first: at 14 bytes it would fail the 18-byte
    // test below.
    if (packet.size() == kSyncSize)
        return "Art-Net ArtSync";
    if (packet.size() < kDmxHeaderSize)
        return "Art-Net, too short";
    // Bytes 0x23 and 0x01 give 0x0123: net 1, sub-net 2, universe 3.
    const unsigned address = static_cast<unsigned>(packet[15]) << 8 | packet[14];
    return "Art-Net ArtDmx net " + std::to_string(address >> 8) + ", sub-net " + std::to_string((address >> 4) & 15)
        + ", universe " + std::to_string(address & 15) + ", sequence " + std::to_string(packet[12]) + ", "
        + std::to_string(GetU16(&packet[16])) + " channels";
}

} // namespace nightglow::live::artnet
