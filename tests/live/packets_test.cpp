// Packet builders against packets written out by hand from the protocols' definitions: every
// header byte of a small frame, and the header fields where a whole grid splits into packets.
#include "live/artnet.h"
#include "live/ddp.h"
#include "live/e131.h"
#include "live/wled.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace nightglow::live {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte runs written one field at a time.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
Bytes Text(const std::string& text, std::size_t size)
{
    Bytes bytes(text.begin(), text.end());
    bytes.resize(size, 0);
    return bytes;
}
Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t size)
{
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(from + size)};
}
// Every light different: byte i is i modulo 251.
Bytes Lights(std::size_t lights)
{
    Bytes rgb(3 * lights);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<std::uint8_t>(i % 251);
    return rgb;
}
std::vector<Bytes> All(const Packets& packets)
{
    std::vector<Bytes> all;
    for (std::size_t i = 0; i < packets.Count(); ++i)
        all.emplace_back(packets[i].begin(), packets[i].end());
    return all;
}

const Bytes kTwoLights{0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
constexpr std::size_t kGrid = 41 * 20;

// A frame through one protocol's builder, against the packets written out by hand.
struct FrameCase {
    const char* name;
    std::function<void(Packets& out)> build;
    std::vector<Bytes> packets;
    friend void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }
};

class Frame : public testing::TestWithParam<FrameCase> {};

TEST_P(Frame, matchesTheHandWrittenPackets)
{
    Packets out;
    GetParam().build(out);
    EXPECT_EQ(All(out), GetParam().packets);
}

std::string CaseName(const testing::TestParamInfo<FrameCase>& info)
{
    return info.param.name;
}

// --- DDP -------------------------------------------------------------------------------------

std::function<void(Packets&)> Ddp(const Bytes& rgb, std::uint8_t sequence)
{
    return [=](Packets& out) { ddp::BuildFrame(rgb, sequence, out); };
}

// Header: flags (version 1 = 0x40, push 0x01), sequence, data type (RGB, 8 bits = 0x0B),
// destination (1), byte offset (32 bits), length (16 bits), all big-endian.
INSTANTIATE_TEST_SUITE_P(
    Ddp, Frame,
    testing::Values(
        FrameCase{"twoLightsInOnePushedPacket", Ddp(kTwoLights, 5),
                  {Cat({{0x41, 0x05, 0x0B, 0x01, 0, 0, 0, 0, 0x00, 0x06}, kTwoLights})}},
        FrameCase{"480LightsFillOnePacketExactly", Ddp(Lights(480), 15),
                  {Cat({{0x41, 0x0F, 0x0B, 0x01, 0, 0, 0, 0, 0x05, 0xA0}, Lights(480)})}},
        FrameCase{"theGridSplitsAt1440BytesAndPushesOnlyTheLast", Ddp(Lights(kGrid), 1),
                  {Cat({{0x40, 0x01, 0x0B, 0x01, 0, 0, 0, 0, 0x05, 0xA0}, Slice(Lights(kGrid), 0, 1440)}),
                   Cat({{0x41, 0x01, 0x0B, 0x01, 0, 0, 0x05, 0xA0, 0x03, 0xFC}, Slice(Lights(kGrid), 1440, 1020)})}}),
    CaseName);

TEST(DdpSequence, runsFrom1To15AndNeverTakes0)
{
    std::uint8_t s = 0;
    std::vector<int> seen;
    for (int i = 0; i < 17; ++i)
        seen.push_back(s = ddp::NextSequence(s));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 2}));
}

// --- E1.31 -----------------------------------------------------------------------------------

const e131::Cid kCid{0x5c, 0x0e, 0xf2, 0x1a, 0x8d, 0x3b, 0x4e, 0x67, 0x9a, 0x01, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
const Bytes kCidBytes(kCid.begin(), kCid.end());
const Bytes kAcn{0x00, 0x10, 0x00, 0x00, 'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};

// A data packet of `slots` slots, written field by field.
Bytes E131Data(std::uint16_t universe, std::uint8_t sequence, std::uint16_t sync, const Bytes& slots)
{
    const std::size_t size = 126 + slots.size();
    auto flagsLength = [](std::size_t length) {
        return Bytes{static_cast<std::uint8_t>(0x70 | length >> 8), static_cast<std::uint8_t>(length)};
    };
    const auto u16 = [](unsigned v) { return Bytes{static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)}; };
    return Cat({kAcn, flagsLength(size - 16), {0, 0, 0, 0x04}, kCidBytes,                       // root layer
                flagsLength(size - 38), {0, 0, 0, 0x02}, Text("Nightglow test", 64), {100}, // framing layer
                u16(sync), {sequence}, {0}, u16(universe),
                flagsLength(size - 115), {0x02, 0xA1, 0x00, 0x00, 0x00, 0x01}, u16(slots.size() + 1), // DMP layer
                {0x00}, slots});
}

Bytes E131Sync(std::uint8_t sequence, std::uint16_t sync)
{
    return Cat({kAcn, {0x70, 33}, {0, 0, 0, 0x08}, kCidBytes, {0x70, 11}, {0, 0, 0, 0x01}, {sequence},
                {static_cast<std::uint8_t>(sync >> 8), static_cast<std::uint8_t>(sync)}, {0, 0}});
}

e131::Config E131Config(std::uint16_t universe, std::uint16_t sync, UniverseSlots slots = {})
{
    return {{kCid, "Nightglow test"}, universe, sync, slots};
}

TEST(E131Frame, twoLightsMakeOneDataPacketAndTheSyncPacket)
{
    Packets out;
    e131::Sequences sequences;
    e131::BuildFrame(kTwoLights, E131Config(7, 8), sequences, out);
    EXPECT_EQ(All(out), (std::vector<Bytes>{E131Data(7, 0, 8, kTwoLights), E131Sync(0, 8)}));
    EXPECT_EQ(out.Universe(0), 7);
    EXPECT_EQ(out.Universe(1), 8); // the sync packet goes to the sync universe's group
}

TEST(E131Frame, theGridFillsFiveUniversesOf170LightsAndEachSequenceRises)
{
    const Bytes rgb = Lights(kGrid);
    Packets out;
    e131::Sequences sequences;
    e131::BuildFrame(rgb, E131Config(1, 6), sequences, out);
    e131::BuildFrame(rgb, E131Config(1, 6), sequences, out); // a second frame in the same list
    ASSERT_EQ(out.Count(), 12u);
    for (std::uint8_t frame = 0; frame < 2; ++frame) {
        for (std::uint16_t u = 0; u < 5; ++u) {
            const std::size_t slots = u < 4 ? 510 : 420;
            EXPECT_EQ(Bytes(out[frame * 6u + u].begin(), out[frame * 6u + u].end()),
                      E131Data(static_cast<std::uint16_t>(1 + u), frame, 6, Slice(rgb, u * 510u, slots)))
                << "frame " << int(frame) << " universe " << 1 + u;
        }
        EXPECT_EQ(Bytes(out[frame * 6u + 5].begin(), out[frame * 6u + 5].end()), E131Sync(frame, 6));
    }
}

TEST(E131Frame, universesOf512ChannelsSplitALightAndAStartChannelLeadsWithZeros)
{
    // 200 lights from channel 5: 4 zeros and 600 channels. The first universe takes the zeros
    // and 508 of the lights' bytes, so light 170 (bytes 507 to 509) spans the two.
    const Bytes rgb = Lights(200);
    Packets out;
    e131::Sequences sequences;
    e131::BuildFrame(rgb, E131Config(3, 5, {512, 5}), sequences, out);
    ASSERT_EQ(out.Count(), 3u);
    EXPECT_EQ(Bytes(out[0].begin(), out[0].end()), E131Data(3, 0, 5, Cat({Bytes(4, 0), Slice(rgb, 0, 508)})));
    EXPECT_EQ(Bytes(out[1].begin(), out[1].end()), E131Data(4, 0, 5, Slice(rgb, 508, 92)));
    EXPECT_EQ(Bytes(out[2].begin(), out[2].end()), E131Sync(0, 5));
}

TEST(E131Frame, sequenceNumbersWrapFrom255To0)
{
    e131::Config config = E131Config(1, 0);
    e131::Sequences sequences{{255}, 0};
    Packets out;
    e131::BuildFrame(kTwoLights, config, sequences, out);
    ASSERT_EQ(out.Count(), 1u); // no sync universe, no sync packet
    EXPECT_EQ(out[0][111], 255);
    EXPECT_EQ(sequences.data[0], 0);
}

std::string Times(int count, const std::string& text)
{
    std::string repeated;
    for (int i = 0; i < count; ++i)
        repeated += text;
    return repeated;
}

// The name field holds 63 bytes and a NUL; a longer name is cut before the first character
// that does not fit whole, so a receiver shows no broken character.
TEST(E131Frame, aLongSourceNameIsCutBetweenCharacters)
{
    struct Case {
        std::string name;
        std::string sent;
    };
    const Case cases[] = {
        {std::string(80, 'n'), std::string(63, 'n')},
        {Times(40, "\u00e9"), Times(31, "\u00e9")},                         // 2 bytes each: 62
        {"n" + Times(21, "\u20ac"), "n" + Times(20, "\u20ac")},             // 3 bytes each: 61
        {Times(21, "\u20ac") + "n", Times(21, "\u20ac")},                   // 63, a whole fit
        {"nnn" + Times(16, "\U0001F600"), "nnn" + Times(15, "\U0001F600")}, // 4 bytes each: 63
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e131::Config config = E131Config(1, 0);
        config.source.name = c.name;
        e131::Sequences sequences;
        Packets out;
        e131::BuildFrame(kTwoLights, config, sequences, out);
        EXPECT_EQ(Bytes(out[0].begin() + 44, out[0].begin() + 108), Text(c.sent, 64));
    }
}

// --- Art-Net ---------------------------------------------------------------------------------

const Bytes kArtNet{'A', 'r', 't', '-', 'N', 'e', 't', 0};
const Bytes kArtSync = Cat({kArtNet, {0x00, 0x52, 0x00, 14, 0, 0}});

Bytes ArtDmx(std::uint8_t sequence, std::uint8_t subUni, std::uint8_t net, const Bytes& data)
{
    return Cat({kArtNet, {0x00, 0x50, 0x00, 14, sequence, 0, subUni, net},
                {static_cast<std::uint8_t>(data.size() >> 8), static_cast<std::uint8_t>(data.size())}, data});
}

std::function<void(Packets&)> ArtNet(const Bytes& rgb, std::uint16_t portAddress, UniverseSlots slots = {})
{
    return [=](Packets& out) {
        artnet::Sequences sequences;
        artnet::BuildFrame(rgb, portAddress, sequences, out, slots);
    };
}

// OpCode little-endian, protocol version 14 big-endian, sequence from 1, SubUni (sub-net in
// the high nibble, universe in the low), Net, an even length big-endian.
INSTANTIATE_TEST_SUITE_P(
    ArtNet, Frame,
    testing::Values(FrameCase{"twoLightsThenArtSync", ArtNet(kTwoLights, artnet::PortAddress(1, 2, 3)),
                              {ArtDmx(1, 0x23, 0x01, kTwoLights), kArtSync}},
                    FrameCase{"anOddChannelCountIsPaddedToEven", ArtNet({9, 8, 7}, 0),
                              {ArtDmx(1, 0x00, 0x00, {9, 8, 7, 0}), kArtSync}},
                    FrameCase{"universesCarryIntoTheSubNetAndTheNet",
                              ArtNet(Lights(341), artnet::PortAddress(3, 15, 15)),
                              {ArtDmx(1, 0xFF, 0x03, Slice(Lights(341), 0, 510)),
                               ArtDmx(1, 0x00, 0x04, Slice(Lights(341), 510, 510)),
                               ArtDmx(1, 0x01, 0x04, Cat({Slice(Lights(341), 1020, 3), {0}})), kArtSync}},
                    // From channel 3 in universes of 512: 2 + 513 channels, the last alone and padded.
                    FrameCase{"fullUniversesFromAStartChannel", ArtNet(Lights(171), 0, {512, 3}),
                              {ArtDmx(1, 0x00, 0x00, Cat({{0, 0}, Slice(Lights(171), 0, 510)})),
                               ArtDmx(1, 0x01, 0x00, Cat({Slice(Lights(171), 510, 3), {0}})), kArtSync}}),
    CaseName);

TEST(ArtNetSequence, risesWithEachFrameAndSkips0AfterTheWrap)
{
    Packets out;
    artnet::Sequences sequences{254};
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        out.Clear();
        artnet::BuildFrame(kTwoLights, 0, sequences, out);
        seen.push_back(out[0][12]);
    }
    EXPECT_EQ(seen, (std::vector<int>{255, 1, 2}));
}

// --- WLED ------------------------------------------------------------------------------------

TEST(WledFrame, dnrgbPacketsCarry489LightsFromTheirStartIndex)
{
    const Bytes rgb = Lights(kGrid);
    Packets out;
    wled::BuildFrame(rgb, 2, out);
    EXPECT_EQ(All(out), (std::vector<Bytes>{Cat({{4, 2, 0x00, 0x00}, Slice(rgb, 0, 1467)}),
                                            Cat({{4, 2, 0x01, 0xE9}, Slice(rgb, 1467, 993)})}));
}

TEST(WledFrame, theTimeoutIsTheUsersAndTheReleaseHasTimeout0)
{
    Packets out;
    wled::BuildFrame(kTwoLights, 255, out);
    wled::BuildRelease(out);
    EXPECT_EQ(All(out), (std::vector<Bytes>{Cat({{4, 255, 0, 0}, kTwoLights}), Bytes{4, 0, 0, 0}}));
}

} // namespace
} // namespace nightglow::live
