/*
 * Splits a frame of RGB bytes into DDP packets that each carry their own byte offset, and
 * describes a packet from its header fields.
 */
#include "live/ddp.h"

#include <algorithm>
#include <cstring>

namespace nightglow::live::ddp {

void BuildFrame(std::span<const std::uint8_t> rgb, std::uint8_t sequence, Packets& out)
{
    // 3000 bytes give packets of 1440, 1440 and 120; an empty frame gives none, so no push flag
    // goes out.
    for (std::size_t offset = 0; offset < rgb.size(); offset += kMaxData) {
        const std::size_t size = std::min(kMaxData, rgb.size() - offset);
        const auto packet = out.Add(kHeaderSize + size);
        packet[0] = kVersion1 | (offset + size == rgb.size() ? kPush : 0);
        packet[1] = sequence;
        packet[2] = kTypeRgb8;
        packet[3] = kDefaultOutput;
        PutU32(&packet[4], static_cast<std::uint32_t>(offset));
        PutU16(&packet[8], static_cast<unsigned>(size));
        std::memcpy(&packet[kHeaderSize], rgb.data() + offset, size);
    }
}

std::string Describe(std::span<const std::uint8_t> packet)
{
    if (packet.size() < kHeaderSize)
        return "DDP, too short";
    // Joins two 16-bit halves, high one first: bytes 0, 0, 5, 160 give 1440.
    const std::uint32_t offset = static_cast<std::uint32_t>(GetU16(&packet[4])) << 16 | GetU16(&packet[6]);
    return "DDP sequence " + std::to_string(packet[1]) + ", offset " + std::to_string(offset) + ", "
        + std::to_string(GetU16(&packet[8])) + " bytes" + ((packet[0] & kPush) ? ", push" : "");
}

} // namespace nightglow::live::ddp
