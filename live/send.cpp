#include "live/send.h"

#include "core/error.h"
#include "core/frame_timer.h"
#include "core/scene_input.h"
#include "live/frame_encoder.h"
#include "live/frame_lights.h"
#include "live/lights_link.h"
#include "live/source_identity.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace nightglow::live {

namespace {

// SIGINT and SIGTERM as a descriptor to poll beside the timer; blocked while it lives, so
// the show decides when to end.
class StopSignals {
public:
    StopSignals()
    {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &set_, &before_);
        fd_ = ::signalfd(-1, &set_, SFD_NONBLOCK | SFD_CLOEXEC);
        if (fd_ < 0)
            throw Error("Cannot watch for signals");
    }
    ~StopSignals()
    {
        ::close(fd_);
        ::sigprocmask(SIG_SETMASK, &before_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    int fd() const { return fd_; }
    // Takes a signal that came, so that it is not delivered once the mask is restored.
    bool Take()
    {
        signalfd_siginfo info{};
        return ::read(fd_, &info, sizeof info) == sizeof info;
    }

private:
    sigset_t set_{};
    sigset_t before_{};
    int fd_ = -1;
};

void Print(const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
        throw Error("Stream write error");
}

// A packet's header in words and all its bytes in hex, 16 to a line.
std::string Readable(const FrameEncoder& encoder, std::span<const std::uint8_t> packet, std::size_t number)
{
    std::string text = "  packet " + std::to_string(number) + ": " + encoder.Describe(packet) + " ("
        + std::to_string(packet.size()) + " bytes)\n";
    char piece[32];
    for (std::size_t at = 0; at < packet.size(); ++at) {
        if (at % 16 == 0) {
            std::snprintf(piece, sizeof piece, "    %04zx ", at);
            text += piece;
        }
        std::snprintf(piece, sizeof piece, " %02x", packet[at]);
        text += piece;
        if (at % 16 == 15 || at + 1 == packet.size())
            text += '\n';
    }
    return text;
}

} // namespace

int Send(const SendOptions& options, const FrameList& frames)
{
    FrameLights lights(options.lights.layout, options.lights.Mapping());
    const int first = options.frames ? options.frames->first : 1;
    const int count = options.testPattern ? PatternFrames(*options.testPattern, lights.Lights(), options.fps)
        : options.frames                  ? options.frames->last - first + 1
                                          : frames.Count();
    auto frameAt = [&](int k) {
        return options.testPattern ? lights.Pattern(*options.testPattern, k) : lights.Frame(frames.Get(first - 1 + k));
    };
    if (options.dryRun) {
        FrameEncoder encoder(options.target, lights.Lights(), SourceFor(options.target.protocol), options.timeout);
        Packets packets;
        Print("packets for " + options.target.Text() + ", " + std::to_string(lights.Lights()) + " lights\n");
        for (int k = 0; k < count; ++k) {
            encoder.Encode(frameAt(k), packets);
            std::string text = "frame " + std::to_string(first + k) + "\n";
            for (std::size_t p = 0; p < packets.Count(); ++p)
                text += Readable(encoder, packets[p], p + 1);
            Print(text);
        }
        if (std::fflush(stdout) != 0)
            throw Error("Stream write error");
        return kStatusDone;
    }

    LightsLink link(options.target, lights.Lights(), options.timeout);
    StopSignals stop;
    FrameTimer timer;
    const std::chrono::microseconds interval(1'000'000 / options.fps);
    bool stopped = false;
    timer.Start();
    for (int k = 0; k < count;) {
        pollfd watched[2] = {{timer.fd(), POLLIN, 0}, {stop.fd(), POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 && errno != EINTR)
            throw Error("Cannot wait for the next frame");
        if ((watched[1].revents & POLLIN) && stop.Take()) {
            stopped = true;
            break;
        }
        if (!timer.Expired())
            continue;
        if (const std::string error = link.Send(frameAt(k)); !error.empty())
            ReportFailure(kSendProgramName, error);
        if (++k == count && options.loop)
            k = 0;
        timer.After(interval);
    }
    if (stopped)
        link.End(lights.Black());
    return link.Failed() ? kStatusFailed : kStatusDone;
}

int SendMain(int argc, char** argv)
{
    const ProgramTexts program{kSendProgramName, NIGHTGLOW_VERSION, SendUsageText(), SendHelpText};
    return RunProgram(program, argc, argv, ParseSendOptions, [](const SendOptions& options) {
        FrameList frames;
        if (!options.testPattern) {
            frames = ReadScene(options.scene);
            if (frames.Count() == 0)
                throw Error("There is nothing to send");
            if (options.frames)
                CheckFrameInScene(options.frames->last, frames.Count());
        }
        return Send(options, frames);
    });
}

} // namespace nightglow::live
