/*
 * Splits a frame of RGB bytes into WLED packets, each with its own start index so that it can be
 * shown without the others. Frames and the release share one header writer.
 */
#include "live/wled.h"

#include <algorithm>
#include <cstring>

namespace nightglow::live::wled {

namespace {

std::span<std::uint8_t> AddPacket(Packets& out, std::uint8_t timeout, std::size_t start, std::size_t lights)
{
    const auto packet = out.Add(kHeaderSize + 3 * lights);
    packet[0] = kDnrgb;
    packet[1] = timeout;
    PutU16(&packet[2], static_cast<unsigned>(start));
    return packet;
}

} // namespace

void BuildFrame(std::span<const std::uint8_t> rgb, std::uint8_t timeout, Packets& out)
{
    const std::size_t lights = rgb.size() / 3;
    // 1000 lights make packets of 489, 489 and 22, starting at 0, 489 and 978. An empty frame adds
    // no packet.
    for (std::size_t start = 0; start < lights; start += kMaxLights) {
        const std::size_t count = std::min(kMaxLights, lights - start);
        const auto packet = AddPacket(out, timeout, start, count);
        std::memcpy(&packet[kHeaderSize], rgb.data() + 3 * start, 3 * count);
    }
}

void BuildRelease(Packets& out)
{
    AddPacket(out, 0, 0, 0);
}

std::string Describe(std::span<const std::uint8_t> packet)
{
    // The header fields below may only be read once all four bytes are there.
    if (packet.size() < kHeaderSize)
        return "WLED, too short";
    return "WLED DNRGB timeout " + std::to_string(packet[1]) + ", start " + std::to_string(GetU16(&packet[2])) + ", "
        + std::to_string((packet.size() - kHeaderSize) / 3) + " lights";
}

} // namespace nightglow::live::wled
