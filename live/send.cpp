#include "live/send.h"

#include "core/error.h"
#include "core/frame_timer.h"
#include "core/scene_input.h"
#include "live/frame_encoder.h"
#include "live/frame_lights.h"
#include "live/lights_link.h"
#include "live/source_identity.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace nightglow::live {

namespace {

// The signals that end a show: Ctrl+C, kill, and the terminal closing.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The stop signals as a descriptor to poll beside the timer; blocked while it lives, so the
// show decides when to end. A signal ignored when the program started (nohup) stays ignored.
class StopSignals {
public:
    StopSignals()
    {
        sigemptyset(&set_);
        for (const int signal : kStopSignals) {
            struct sigaction now {};
            if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN)
                continue; // blocked, it would be queued and read all the same
            sigaddset(&set_, signal);
        }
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
    // Takes a signal that came, so that it is not delivered once the mask is restored, and
    // gives its number; 0 when none came.
    int Take()
    {
        signalfd_siginfo info{};
        return ::read(fd_, &info, sizeof info) == sizeof info ? static_cast<int>(info.ssi_signo) : 0;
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
    const std::chrono::microseconds interval = FrameInterval(options.fps);
    int stoppedBy = 0;
    timer.Start();
    for (int k = 0; k < count;) {
        pollfd watched[2] = {{timer.fd(), POLLIN, 0}, {stop.fd(), POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 && errno != EINTR)
            throw Error("Cannot wait for the next frame");
        if ((watched[1].revents & POLLIN) && (stoppedBy = stop.Take()) != 0)
            break;
        if (!timer.Expired())
            continue;
        if (const std::string error = link.Send(frameAt(k)); !error.empty())
            ReportFailure(kSendProgramName, error);
        if (++k == count && options.loop)
            k = 0;
        timer.After(interval);
    }
    if (stoppedBy) {
        link.End(lights.Black());
        return kStatusSignalled + stoppedBy;
    }
    return link.Failed() ? kStatusFailed : kStatusDone;
}

std::chrono::microseconds FrameInterval(int fps)
{
    return std::chrono::microseconds(1'000'000 / fps);
}

int SendMain(int argc, char** argv)
{
    const ProgramTexts program{kSendProgramName, NIGHTGLOW_VERSION, SendUsageText(), SendHelpText};
    const int status = RunProgram(program, argc, argv, ParseSendOptions, [](const SendOptions& options) {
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
    // A show cut short ends by its signal once the lights are black, so that a shell running
    // it in a script stops too rather than going on to the next command.
    for (const int signal : kStopSignals)
        if (status == kStatusSignalled + signal) {
            std::fflush(nullptr);
            std::signal(signal, SIG_DFL);
            std::raise(signal);
        }
    return status;
}

} // namespace nightglow::live
