// The real nightglow-send against small UDP listeners on 127.0.0.1: what arrives, in what
// order, with which sequence numbers, at what pace; the end of a show on a signal; a port
// nobody listens on; and its command line.
#include "core/colors.h"
#include "core/grid.h"
#include "live/send.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/udp_listener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using nightglow::test_support::RunProgram;
using nightglow::test_support::Bytes;

using Listener = nightglow::test_support::UdpListener;

// Each test gets a scratch folder of its own, and the registry path in the environment points into
// it before a program starts, so what one run keeps is there for the next run of the same test.
// Tests write a scene, bind a Listener, build a target from its port, run the program and compare
// the datagrams that arrived.
class SendProgram : public ScratchFolder {
protected:
    void SetUp() override
    {
        // The base goes first because the next line already asks for a path in its folder.
        ScratchFolder::SetUp();
        ::setenv("NIGHTGLOW_REGISTRY", Path("registry.reg").c_str(), 1);
    }

    // A scene of the given lines, each followed by CR LF.
    std::string Scene(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        // The file name is fixed, so a second call in a test replaces the earlier scene. An empty
        // list gives an empty file, which the nothing-to-send test relies on.
        WriteBytes(Path("scene.ngq"), text);
        return Path("scene.ngq");
    }
    // The path brings its own slash: scheme e131, port 5000 and path "/9" end in ":5000/9".
    // Without a path nothing follows the port.
    static std::string Url(const char* scheme, int port, const char* path = "")
    {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
    }
    // Returns only once the program has ended, with its exit status and output. Tests that must
    // act on a running show use ChildProgram instead.
    static nightglow::test_support::ProgramResult Send(std::vector<std::string> args)
    {
        return RunProgram(NIGHTGLOW_SEND_PROGRAM, args);
    }
};

// One scene line that gives every cell of the grid the same letter, so a whole frame has one
// colour and any light in it can be checked alike.
std::string Filled(char letter)
{
    return std::string(nightglow::kGridCells, letter);
}

// Reads a big-endian field: bytes 0x05 0xA0 give 1440. at() throws on a packet that is too short,
// so the test fails instead of reading past its end.
unsigned U16(const Bytes& p, std::size_t at)
{
    return static_cast<unsigned>(p.at(at)) << 8 | p.at(at + 1);
}

TEST_F(SendProgram, ddpFramesArriveWholeWithThePushFlagLastAndRisingSequences)
{
    // The listener exists before the program starts, both to supply the port and so that packets
    // sent during the run wait in its socket until All() collects them.
    Listener matrix;
    // Red, then yellow, then green; at full brightness without gamma, the lamps' own bytes.
    const auto result = Send({Scene({Filled('D'), Filled('C'), Filled('F')}), "--to", Url("ddp", matrix.port()),
                              "--fps", "100", "--brightness", "100", "--gamma", "1"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<Bytes> packets = matrix.All();
    // Three frames of 2460 bytes, each split into 1440 and 1020. This must stop the test on
    // failure, since a seventh packet would index past the three colours below.
    ASSERT_EQ(packets.size(), 6u);
    const Bytes colours[] = {{255, 0, 0}, {255, 255, 0}, {0, 128, 0}};
    for (std::size_t p = 0; p < packets.size(); ++p) {
        const Bytes& packet = packets[p];
        // Packets alternate between a frame's first and second half, so p / 2 is the frame and an
        // odd p closes it. Packet 3 is the end of frame 1, with sequence 2 and the push flag.
        const bool last = p % 2 == 1;
        EXPECT_EQ(packet[0], last ? 0x41 : 0x40) << p;
        EXPECT_EQ(packet[1], p / 2 + 1) << p;
        // The offset has 32 bits, put together from two 16-bit halves; the second packet starts
        // where the first one's 1440 bytes stopped.
        EXPECT_EQ(U16(packet, 4) << 16 | U16(packet, 6), last ? 1440u : 0u) << p;
        EXPECT_EQ(U16(packet, 8), last ? 1020u : 1440u) << p;
        // Ties the datagram's real size to its length field before the loop below takes three
        // bytes at a time after the 10-byte header.
        ASSERT_EQ(packet.size(), 10 + U16(packet, 8));
        for (std::size_t i = 10; i < packet.size(); i += 3)
            ASSERT_EQ(Bytes(packet.begin() + i, packet.begin() + i + 3), colours[p / 2]) << "packet " << p << " at " << i;
    }
}

TEST_F(SendProgram, e131AndArtNetSendTheirSyncPacketAfterEachFramesData)
{
    struct Case {
        const char* scheme;
        const char* path;
        std::size_t dataSize; // a whole universe's packet
        std::size_t syncSize;
    };
    // The sync size also tells the protocols apart further down: 49 means E1.31, 14 means Art-Net.
    // Data sizes are the header plus 510 channels, so 636 and 528 bytes.
    for (const Case c : {Case{"e131", "/9", 126 + 510, 49}, Case{"artnet", "/0.0.3", 18 + 510, 14}}) {
        Listener receiver;
        const auto result
            = Send({Scene({Filled('B'), Filled('E')}), "--to", Url(c.scheme, receiver.port(), c.path), "--fps", "100"});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::vector<Bytes> packets = receiver.All();
        ASSERT_EQ(packets.size(), 12u) << c.scheme; // two frames of five universes and a sync
        for (std::size_t p = 0; p < packets.size(); ++p) {
            // Six packets make a frame, and index 5 is its sync. Packet 8, for example, is frame
            // 1, universe index 2.
            const std::size_t frame = p / 6, universe = p % 6;
            const Bytes& packet = packets[p];
            if (universe == 5) {
                ASSERT_EQ(packet.size(), c.syncSize) << c.scheme << " packet " << p;
                if (c.syncSize == 49) { // E1.31: the sync universe follows the data's, its sequence rises
                    // The data takes universes 9 to 13, so the sync universe is 14. The same
                    // number must stand in every data packet, as checked below at byte 109.
                    EXPECT_EQ(U16(packet, 45), 14u);
                    EXPECT_EQ(packet[44], frame);
                }
                continue;
            }
            // The 820 lights fill four universes of 170 and leave 140 for the fifth: 420 channels,
            // 90 fewer than a full one.
            ASSERT_EQ(packet.size(), universe < 4 ? c.dataSize : c.dataSize - 90) << c.scheme << " packet " << p;
            if (c.syncSize == 49) {
                EXPECT_EQ(U16(packet, 113), 9 + universe);
                EXPECT_EQ(U16(packet, 109), 14u);
                EXPECT_EQ(packet[111], frame);
            } else {
                // Byte 14 holds sub-net and universe together. Starting at 0.0.3 the five packets
                // count 3 to 7, which stays inside the low nibble.
                EXPECT_EQ(packet[14], 3 + universe);
                // Art-Net's numbering starts at 1, because 0 is never used as a running sequence
                // there, while E1.31's above starts at 0.
                EXPECT_EQ(packet[12], frame + 1);
            }
        }
    }
}

TEST_F(SendProgram, theSourceCidIsKeptForTheUserAcrossRuns)
{
    Listener receiver;
    // Two separate processes send one frame each to the same listener, so nothing held in memory
    // can carry the identifier from one to the other.
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(Send({Scene({Filled('B')}), "--to", Url("e131", receiver.port())}).status, 0);
    const std::vector<Bytes> packets = receiver.All();
    ASSERT_EQ(packets.size(), 12u);
    // Each run sends five data packets and a sync, so packets 0 and 6 are the first of their runs.
    // The 16 bytes from 22 on are the CID in the root layer.
    const Bytes first(packets[0].begin() + 22, packets[0].begin() + 38);
    const Bytes second(packets[6].begin() + 22, packets[6].begin() + 38);
    EXPECT_EQ(first, second);
    // Without this, two runs that both sent an unset identifier would pass the comparison above.
    EXPECT_NE(first, Bytes(16, 0));
    EXPECT_EQ(first[6] >> 4, 4); // a random (version 4) UUID
}

// The expected lit index equals the step even with --serpentine: the walk follows the wire, so the
// layout options must not reorder it. A 3 by 2 matrix gives six steps, one packet each, and the 7
// in the header is the --timeout value.
TEST_F(SendProgram, theWalkingLightGoesThroughTheLightsInWiringOrderOverWled)
{
    Listener matrix;
    const auto result = Send({"--test-pattern", "--to", Url("wled", matrix.port()), "--size", "3x2", "--serpentine",
                              "--fps", "100", "--timeout", "7"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<Bytes> packets = matrix.All();
    ASSERT_EQ(packets.size(), 6u);
    for (std::size_t step = 0; step < packets.size(); ++step) {
        Bytes expected{4, 7, 0, 0};
        for (std::size_t light = 0; light < 6; ++light)
            expected.insert(expected.end(), 3, light == step ? 128 : 0); // white at half brightness
        EXPECT_EQ(packets[step], expected) << "step " << step;
    }
}

TEST_F(SendProgram, theGridPatternRunsRowByRowOverAChainOfPanels)
{
    // Two panels of 2 × 1 chained from the bottom: lights 0 and 1 are the matrix's bottom row.
    Listener matrix;
    const auto result = Send({"--test-pattern=grid", "--to", Url("wled", matrix.port()), "--size", "2x1", "--panels",
                              "1x2", "--panel-first", "bottom-left", "--fps", "100"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<Bytes> packets = matrix.All();
    ASSERT_EQ(packets.size(), 4u);
    // The pattern starts at the top row, which is the second panel in the chain, hence lights 2
    // and 3, and then comes down to 0 and 1. The chain's own order would give 0, 1, 2, 3.
    const std::size_t lit[] = {2, 3, 0, 1};
    for (std::size_t step = 0; step < packets.size(); ++step) {
        // No --timeout is passed here, so the second byte is the program's default of 2.
        Bytes expected{4, 2, 0, 0};
        for (std::size_t light = 0; light < 4; ++light)
            expected.insert(expected.end(), 3, light == lit[step] ? 128 : 0);
        EXPECT_EQ(packets[step], expected) << "step " << step;
    }
}

// However a show is ended (Ctrl+C, kill, its terminal closing), looping or not: on every
// protocol the last frame sent turns all the lights black, a WLED matrix is handed back, and
// the program ends by the signal, so that the shell reports 128 + its number.
TEST_F(SendProgram, aSignalTurnsTheLightsBlackAndEndsTheProgramByIt)
{
    struct Case {
        const char* scheme;
        const char* path;
        int signal;
        bool loop;
        std::size_t header;      // bytes before the lights' in a data packet
        std::size_t dataPackets; // a frame's
        std::size_t after;       // packets after a frame's data: a sync, or WLED's release
    };
    // The packet counts follow from 2460 bytes a frame: DDP splits them at 1440 and WLED at 1467,
    // giving two packets, while universes of 510 channels give five.
    const Case cases[] = {
        {"ddp", "", SIGHUP, true, 10, 2, 0},          {"e131", "/1", SIGHUP, false, 126, 5, 1},
        {"artnet", "/0.0.0", SIGHUP, true, 18, 5, 1}, {"wled", "", SIGHUP, false, 4, 2, 1},
        {"wled", "", SIGINT, true, 4, 2, 1},          {"ddp", "", SIGTERM, false, 10, 2, 0},
    };
    // Ten seconds at 100 frames a second, far longer than a case takes.
    const std::string scene = Scene(std::vector<std::string>(1000, Filled('B')));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + " signal " + std::to_string(c.signal) + (c.loop ? " --loop" : ""));
        Listener matrix;
        std::vector<std::string> argv{NIGHTGLOW_SEND_PROGRAM, scene, "--to", Url(c.scheme, matrix.port(), c.path),
                                      "--fps", "100"};
        if (c.loop)
            argv.push_back("--loop");
        nightglow::test_support::ChildProgram send(argv);
        // Waiting for a first packet makes sure the show is running before the signal goes out;
        // the checks after it prove that light was on, so the black at the end is a real change.
        const auto lit = matrix.Next();
        ASSERT_TRUE(lit) << "nothing sent";
        ASSERT_GT(lit->size(), c.header);
        EXPECT_NE(Bytes(lit->begin() + c.header, lit->end()), Bytes(lit->size() - c.header, 0));

        // The status is the shell's form for a death by signal: 129 for SIGHUP, 130 for SIGINT,
        // 143 for SIGTERM. The packets are read only after this, when no more can be sent.
        EXPECT_EQ(send.Stop(c.signal), 128 + c.signal);
        const std::vector<Bytes> packets = matrix.All();
        // Guards the iterator arithmetic below, which steps back from the end by this many
        // packets.
        ASSERT_GE(packets.size(), c.dataPackets + c.after);
        // Points just past the final frame's data. For E1.31 one sync is left out, and the loop
        // covers the five packets before it.
        const auto last = packets.end() - static_cast<std::ptrdiff_t>(c.after);
        std::size_t lights = 0;
        for (auto packet = last - static_cast<std::ptrdiff_t>(c.dataPackets); packet != last; ++packet) {
            EXPECT_EQ(Bytes(packet->begin() + c.header, packet->end()), Bytes(packet->size() - c.header, 0))
                << "a light still on";
            lights += packet->size() - c.header;
        }
        // Black packets alone could be the tail of a frame cut short; the sum of 2460 bytes shows
        // that they cover all the lights.
        EXPECT_EQ(lights, 3u * nightglow::kGridCells) << "a whole frame";
        if (std::string(c.scheme) == "wled") {
            EXPECT_EQ(packets.back(), (Bytes{4, 0, 0, 0})) << "handed back";
        }
    }
}

// Under nohup the terminal closing does not end the show; another signal still does.
TEST_F(SendProgram, aSignalIgnoredAtTheStartDoesNotEndTheShow)
{
    Listener matrix;
    // nohup sets SIGHUP to be ignored and then replaces itself with the program, which inherits
    // that setting and keeps the process id used by kill() below. With a 1x1 matrix each packet is
    // one whole frame.
    nightglow::test_support::ChildProgram send({"nohup", NIGHTGLOW_SEND_PROGRAM, Scene({Filled('B')}), "--to",
                                                Url("ddp", matrix.port()), "--size", "1x1", "--loop"});
    ASSERT_TRUE(matrix.Next()) << "nothing sent";
    ::kill(send.pid(), SIGHUP);
    // Far more lit frames than were on their way when the signal came.
    for (int frame = 0; frame < 20; ++frame) {
        const auto packet = matrix.Next();
        ASSERT_TRUE(packet) << "the show ended after " << frame << " frames";
        // The last byte is the only light's third colour byte, nonzero for this scene's letter and
        // 0 in a black frame.
        ASSERT_NE(packet->back(), 0) << "the lights were turned off";
    }
    EXPECT_EQ(send.Stop(SIGTERM), 128 + SIGTERM);
}

// One frame every 1/fps of a second: the pace --fps asks for.
TEST(SendPace, framesFollowEachOtherAtOneOverTheFrameRate)
{
    using namespace std::chrono_literals;
    // The rates chosen divide a second evenly, so the intervals compare exactly, with no rounding.
    EXPECT_EQ(nightglow::live::FrameInterval(100), 10ms);
    EXPECT_EQ(nightglow::live::FrameInterval(50), 20ms);
    EXPECT_EQ(nightglow::live::FrameInterval(10), 100ms);
    EXPECT_EQ(nightglow::live::FrameInterval(1), 1s);
}

TEST_F(SendProgram, aRefusedPortIsReportedOnceNotForEveryFrame)
{
    // A port that was just free: nothing listens, so the host answers port unreachable.
    int port = 0;
    {
        // The listener lives only in this inner block: its port number is kept, and the socket is
        // closed before the program sends to it.
        Listener closed;
        port = closed.port();
    }
    // A refusal of a UDP packet comes back after the send, so several frames give it time to
    // arrive and give the program chances to repeat itself. Comparing the whole error text shows
    // that the message came once.
    const auto result = Send({Scene({Filled('B'), Filled('C'), Filled('D'), Filled('E'), Filled('F')}), "--to",
                              Url("ddp", port), "--fps", "100"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "nightglow-send: Cannot send to ddp://127.0.0.1:" + std::to_string(port)
                              + ": refused (nothing listens on that port).\n");
}

TEST_F(SendProgram, readsTheSceneFromStandardInput)
{
    // Scene() is called just for the file it writes. That file becomes the program's standard
    // input, and "-" takes the place of the scene's name.
    Listener matrix;
    Scene({Filled('E')});
    const auto result = RunProgram(NIGHTGLOW_SEND_PROGRAM, {"-", "--to", Url("wled", matrix.port()), "--size", "1x1"},
                                   {}, Path("scene.ngq"));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(matrix.All(), (std::vector<Bytes>{{4, 2, 0, 0, 0, 0, 128}}));
}

TEST_F(SendProgram, dryRunPrintsThePacketsAndSendsNothing)
{
    Listener matrix;
    // --frames 2 picks the second line, the yellow one, yet its packet has sequence 1 because it
    // is the first one built. The bytes 80 80 00 are yellow at the default half brightness, and 10
    // header bytes plus 6 make 16.
    const auto result = Send({Scene({Filled('D'), Filled('C')}), "--to", Url("ddp", matrix.port()), "--size", "2x1",
                              "--frames", "2", "--dry-run"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "packets for ddp://127.0.0.1:" + std::to_string(matrix.port())
                              + ", 2 lights\n"
                                "frame 2\n"
                                "  packet 1: DDP sequence 1, offset 0, 6 bytes, push (16 bytes)\n"
                                "    0000  41 01 0b 01 00 00 00 00 00 06 80 80 00 80 80 00\n");
    // The target is a live listener, so a packet sent by mistake would show up within this wait.
    EXPECT_FALSE(matrix.Next(std::chrono::milliseconds(100)));
}

TEST_F(SendProgram, badCommandLinesAreUsageErrors)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string scene = Scene({Filled('B')});
    // Some limits need arithmetic. From 63995 the five data universes end at 63999 and the sync
    // would need 64000. From 63994 with start channel 500, 499 zeros and 2460 channels make 2959,
    // which takes six universes of 512, and again the sync has no number left. Start channel 511
    // is within the option's own range but past a universe of 510.
    for (const Case& c : std::vector<Case>{
             {{scene}, "no target given"},
             {{"--to", "ddp://h"}, "no scene file given"},
             {{scene, "--to", "dmx://h"}, "Invalid target 'dmx://h': the protocol is ddp, e131, artnet or wled"},
             {{scene, "--to", "ddp://h:0"}, "the port is a number from 1 to 65535"},
             {{scene, "--to", "e131://h/64000"}, "the universe is a number from 1 to 63999"},
             {{scene, "--to", "e131://h/63995"}, "the last universe is 63999"},
             {{scene, "--to", "artnet://h/1.16.0"}, "sub-net and universe 0 to 15"},
             {{scene, "--to", "ddp://h", "--brightness", "101"}, "invalid brightness '101' (0 to 100)"},
             {{scene, "--to", "ddp://h", "--gamma", "0"}, "invalid gamma '0'"},
             {{scene, "--to", "ddp://h", "--size", "300x300"}, "more than 65536 lights"},
             {{scene, "--to", "ddp://h", "--size", "64x64", "--panels", "4x5"}, "a matrix of 256x320 has more than 65536 lights"},
             {{scene, "--to", "ddp://h", "--panels", "2"}, "invalid panels '2'"},
             {{scene, "--to", "ddp://h", "--panel-first", "left"}, "invalid first panel 'left'"},
             {{"--to", "ddp://h", "--test-pattern=spiral"}, "invalid test pattern 'spiral' (walk, grid or corners)"},
             {{scene, "--to", "e131://h", "--universe-size", "511"}, "invalid universe size '511' (510 or 512)"},
             {{scene, "--to", "e131://h", "--start-channel", "511"}, "The start channel is 1 to 510"},
             {{scene, "--to", "artnet://h", "--start-channel", "0"}, "invalid start channel '0' (1 to 512)"},
             {{scene, "--to", "ddp://h", "--universe-size", "512"}, "are for E1.31 and Art-Net"},
             {{scene, "--to", "e131://h/63994", "--universe-size", "512", "--start-channel", "500"},
              "universes 63994 to 63999 and one more"},
             {{scene, "--to", "ddp://h", "--rotate", "45"}, "invalid rotation '45'"},
             {{scene, "--to", "ddp://h", "--first", "middle"}, "invalid first light 'middle'"},
             {{scene, "--to", "ddp://h", "--offset", "3"}, "invalid offset '3'"},
             {{scene, "--to", "ddp://h", "--fps", "101"}, "invalid frame rate '101' (1 to 100)"},
             {{scene, "--to", "ddp://h", "--frames", "2"}, "frame 2 is past the end of the scene, which has 1 frame"},
             {{scene, "--to", "ddp://h", "--test-pattern"}, "the test pattern takes no scene"},
         }) {
        const auto result = Send(c.args);
        // Status 2 marks a command line that cannot be used, as opposed to 1 for a show that fails
        // while running. The message is matched as a part of the output because the usage text is
        // printed too.
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("Usage: nightglow-send"), std::string::npos) << c.message;
    }
}

TEST_F(SendProgram, anUnknownHostOrAnEmptySceneFails)
{
    // The .invalid domain is reserved and never resolves, so the lookup fails without depending on
    // a real host. The words in brackets are the system resolver's.
    EXPECT_EQ(Send({Scene({Filled('B')}), "--to", "ddp://no-such-host.invalid"}).err,
              "nightglow-send: Cannot find host no-such-host.invalid (Name or service not known).\n");
    const auto empty = Send({Scene({}), "--to", "ddp://127.0.0.1"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "nightglow-send: There is nothing to send.\n");
}

} // namespace
