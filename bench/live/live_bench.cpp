// One frame of live output against copying its 2,460 bytes: the lights of a frame line
// (colours, layout, brightness and gamma) and every protocol's packets, timed against one
// memcpy of the frame's light bytes; and sending a frame's packets to a socket on 127.0.0.1.
#include "bench/ratio.h"
#include "core/grid.h"
#include "live/frame_encoder.h"
#include "live/frame_lights.h"
#include "live/target.h"
#include "live/udp_sender.h"
#include "tests/support/random_frames.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace nightglow;
using namespace nightglow::live;
using bench::ReportRatio;
using bench::Stopwatch;

constexpr long kFrames = 20000;
constexpr int kLines = 64;

std::vector<std::string> Lines()
{
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i)
        lines.push_back(test_support::RandomLine(static_cast<unsigned>(i)));
    return lines;
}

void BuildFrameAgainstCopy(benchmark::State& state, const char* url)
{
    const std::vector<std::string> lines = Lines();
    const Target target = ParseTarget(url);
    WiringLayout layout;
    layout.serpentine = true; // a common matrix: every second row runs back
    FrameLights lights(layout);
    FrameEncoder encoder(target, lights.Lights());
    Packets packets;
    std::vector<std::uint8_t> copy(3 * kGridCells);
    const std::vector<std::uint8_t> source(copy.size(), 7);
    Stopwatch build, floor;
    for (auto _ : state) {
        build.Time(kFrames, [&] {
            for (long f = 0; f < kFrames; ++f) {
                encoder.Encode(lights.Frame(lines[static_cast<std::size_t>(f % kLines)]), packets);
                benchmark::DoNotOptimize(packets[0].data());
            }
        });
        floor.Time(kFrames, [&] {
            for (long f = 0; f < kFrames; ++f) {
                std::memcpy(copy.data(), source.data(), copy.size());
                benchmark::DoNotOptimize(copy.data());
                benchmark::ClobberMemory();
            }
        });
    }
    state.counters["packets"] = static_cast<double>(packets.Count());
    ReportRatio(state, build.MicrosecondsPerUnit(), floor.MicrosecondsPerUnit());
}
BENCHMARK_CAPTURE(BuildFrameAgainstCopy, ddp, "ddp://127.0.0.1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildFrameAgainstCopy, e131, "e131://127.0.0.1/1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildFrameAgainstCopy, artnet, "artnet://127.0.0.1/0.0.0")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildFrameAgainstCopy, wled, "wled://127.0.0.1")->Unit(benchmark::kMillisecond);

// A frame's DDP packets sent to a socket on 127.0.0.1 that reads them away, so its buffer
// never fills: the cost of the system calls for one frame.
void SendFrameOnLoopback(benchmark::State& state)
{
    const int receiver = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &length);

    UdpSender sender("127.0.0.1", ntohs(address.sin_port));
    FrameLights lights;
    FrameEncoder encoder(ParseTarget("ddp://127.0.0.1"), lights.Lights());
    Packets packets;
    encoder.Encode(lights.Frame(test_support::RandomLine(1)), packets);
    char sink[2048];
    for (auto _ : state) {
        sender.Send(packets);
        state.PauseTiming();
        while (::recv(receiver, sink, sizeof sink, 0) > 0) {
        }
        state.ResumeTiming();
    }
    state.counters["dropped"] = static_cast<double>(sender.Dropped());
    ::close(receiver);
}
BENCHMARK(SendFrameOnLoopback)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
