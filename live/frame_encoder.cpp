/*
 * Passes each frame to the builder of the one protocol chosen at construction, refilling the
 * caller's packet list from empty. Sequence numbers stay here between frames, so a show needs the
 * same encoder throughout, and encoding a frame uses up numbers even if its packets are never
 * sent.
 */
#include "live/frame_encoder.h"

#include "live/ddp.h"

namespace nightglow::live {

FrameEncoder::FrameEncoder(const Target& target, int lights, const e131::Source& source, std::uint8_t wledTimeout)
    : protocol_(target.protocol), portAddress_(target.universe), wledTimeout_(wledTimeout), slots_(target.channels)
{
    // Whatever a program checked before, no packet goes to a universe the protocol lacks.
    CheckTargetFits(target, lights);
    if (protocol_ == Protocol::e131) {
        e131_.source = source;
        e131_.universe = target.universe;
        // With 170 lights a universe, 820 lights starting at universe 1 fill 1 to 5, so the sync
        // universe is 6.
        e131_.syncUniverse = static_cast<std::uint16_t>(target.universe + UniversesFilled(target, lights));
        e131_.channels = target.channels;
    }
}

void FrameEncoder::Encode(std::span<const std::uint8_t> rgb, Packets& out)
{
    out.Clear();
    switch (protocol_) {
    case Protocol::ddp:
        ddpSequence_ = ddp::NextSequence(ddpSequence_);
        ddp::BuildFrame(rgb, ddpSequence_, out);
        break;
    case Protocol::e131:
        e131::BuildFrame(rgb, e131_, e131Sequences_, out);
        break;
    case Protocol::artnet:
        artnet::BuildFrame(rgb, portAddress_, artnetSequences_, out, slots_);
        break;
    case Protocol::wled:
        wled::BuildFrame(rgb, wledTimeout_, out);
        break;
    }
}

void FrameEncoder::Release(Packets& out)
{
    // Cleared for every protocol, so the last frame's packets cannot go out again as a release.
    out.Clear();
    if (protocol_ == Protocol::wled)
        wled::BuildRelease(out);
}

std::string FrameEncoder::Describe(std::span<const std::uint8_t> packet) const
{
    switch (protocol_) {
    case Protocol::e131:
        return e131::Describe(packet);
    case Protocol::artnet:
        return artnet::Describe(packet);
    case Protocol::wled:
        return wled::Describe(packet);
    case Protocol::ddp:
        break;
    }
    // DDP breaks to here, so every path returns a value.
    return ddp::Describe(packet);
}

} // namespace nightglow::live
