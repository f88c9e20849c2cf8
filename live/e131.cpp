#include "live/e131.h"

#include <algorithm>
#include <cstring>

namespace nightglow::live::e131 {

namespace {

constexpr std::uint8_t kAcnIdentifier[12] = {'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
constexpr std::uint32_t kVectorRootData = 0x00000004;
constexpr std::uint32_t kVectorRootExtended = 0x00000008;
constexpr std::uint32_t kVectorFramingData = 0x00000002;
constexpr std::uint32_t kVectorFramingSync = 0x00000001;
constexpr std::uint8_t kVectorDmpSetProperty = 0x02;
constexpr std::uint8_t kDmpAddressAndDataType = 0xA1;
constexpr std::size_t kFramingStart = 38;
constexpr std::size_t kDmpStart = 115;

// A PDU's flags and length field: the length counts from the field itself to the packet's end.
void PutFlagsAndLength(std::uint8_t* at, std::size_t length)
{
    PutU16(at, 0x7000u | static_cast<unsigned>(length));
}

// Preamble, post-amble, packet identifier, root PDU header and the sender's CID.
void PutRootLayer(std::span<std::uint8_t> packet, std::uint32_t vector, const Cid& cid)
{
    PutU16(&packet[0], 0x0010);
    PutU16(&packet[2], 0x0000);
    std::memcpy(&packet[4], kAcnIdentifier, sizeof kAcnIdentifier);
    PutFlagsAndLength(&packet[16], packet.size() - 16);
    PutU32(&packet[18], vector);
    std::memcpy(&packet[22], cid.data(), cid.size());
}

// How much of the source name fits the field before its NUL: cut before a UTF-8 character
// that does not fit whole (at most three bytes back), so that no receiver shows half of one.
std::size_t NameBytes(const std::string& name)
{
    if (name.size() < kSourceNameSize)
        return name.size();
    std::size_t size = kSourceNameSize - 1;
    const auto continues = [&](std::size_t at) { return (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80; };
    while (size > kSourceNameSize - 4 && continues(size))
        --size;
    return size;
}

} // namespace

void BuildFrame(std::span<const std::uint8_t> rgb, const Config& config, Sequences& sequences, Packets& out)
{
    const std::size_t universes = config.channels.Universes(rgb.size());
    sequences.data.resize(universes);
    const std::size_t nameSize = NameBytes(config.source.name);
    for (std::size_t u = 0; u < universes; ++u) {
        const std::size_t slots = config.channels.Count(u, rgb.size());
        const auto universe = static_cast<std::uint16_t>(config.universe + u);
        const auto packet = out.Add(kHeaderSize + slots, universe);
        PutRootLayer(packet, kVectorRootData, config.source.cid);

        PutFlagsAndLength(&packet[kFramingStart], packet.size() - kFramingStart);
        PutU32(&packet[40], kVectorFramingData);
        std::memcpy(&packet[44], config.source.name.data(), nameSize);
        packet[108] = kPriority;
        PutU16(&packet[109], config.syncUniverse);
        packet[111] = sequences.data[u]++;
        packet[112] = 0; // options: not a preview, not terminated, not forced
        PutU16(&packet[113], universe);

        PutFlagsAndLength(&packet[kDmpStart], packet.size() - kDmpStart);
        packet[117] = kVectorDmpSetProperty;
        packet[118] = kDmpAddressAndDataType;
        PutU16(&packet[119], 0x0000); // first property address
        PutU16(&packet[121], 0x0001); // address increment
        PutU16(&packet[123], static_cast<unsigned>(slots + 1));
        packet[125] = 0x00; // DMX start code
        config.channels.Fill(u, rgb, &packet[kHeaderSize]);
    }
    if (config.syncUniverse == 0)
        return;
    const auto sync = out.Add(kSyncSize, config.syncUniverse);
    PutRootLayer(sync, kVectorRootExtended, config.source.cid);
    PutFlagsAndLength(&sync[kFramingStart], sync.size() - kFramingStart);
    PutU32(&sync[40], kVectorFramingSync);
    sync[44] = sequences.sync++;
    PutU16(&sync[45], config.syncUniverse);
    // Two reserved bytes stay 0.
}

std::string Describe(std::span<const std::uint8_t> packet)
{
    if (packet.size() == kSyncSize)
        return "E1.31 sync universe " + std::to_string(GetU16(&packet[45])) + ", sequence "
            + std::to_string(packet[44]);
    if (packet.size() < kHeaderSize)
        return "E1.31, too short";
    return "E1.31 universe " + std::to_string(GetU16(&packet[113])) + ", sequence " + std::to_string(packet[111])
        + ", priority " + std::to_string(packet[108]) + ", sync universe " + std::to_string(GetU16(&packet[109]))
        + ", " + std::to_string(GetU16(&packet[123]) - 1) + " slots";
}

} // namespace nightglow::live::e131
