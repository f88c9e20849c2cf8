#pragma once

#include "live/lights_link.h"
#include "live/target.h"
#include "live/wled.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace nightglow::live {

// Frames for the lights handed over by a thread that must never wait (a window's) and sent from
// a thread of the feed's own: the host is resolved there (getaddrinfo may take seconds), frames go
// out no closer together than `gap`, and a frame still waiting to go is replaced by a newer one,
// so the latest picture wins. The last frame is sent again every `keepAlive` while nothing new
// comes, because receivers give up a source that falls silent (E1.31 after 2.5 s, WLED after its
// timeout).
class LightsFeed {
public:
    static constexpr std::chrono::milliseconds kGap{10}; // at most 100 frames a second
    static constexpr std::chrono::milliseconds kKeepAlive{1000};
    // How long a target stays "failing" after its last error: a receiver that refuses every
    // frame does not look healthy between two refusals.
    static constexpr std::chrono::milliseconds kRecovery{1500};

    // How the sending goes. `problem` is empty while frames get through; otherwise it names what
    // is wrong in a word or two ("refused", "unreachable", "host not found") and `message` says
    // it in full.
    struct Status {
        std::string problem;
        std::string message;
    };
    // Told of every change of status, on the feed's thread; never after the feed is destroyed.
    using Listener = std::function<void(const Status&)>;
    // Makes the link to the lights (resolving the host) on the feed's thread; throws
    // nightglow::Error when it cannot.
    using Connect = std::function<std::unique_ptr<LightsLink>()>;

    struct Timing {
        std::chrono::steady_clock::duration gap = kGap;
        std::chrono::steady_clock::duration keepAlive = kKeepAlive;
    };

    LightsFeed(const Target& target, int lights, std::uint8_t wledTimeout, Listener listener);
    LightsFeed(Connect connect, int lights, Listener listener, Timing timing);
    // Turns the lights off (and hands a WLED matrix back) once they were reached. Never waits for
    // a host still being resolved: that thread finishes on its own and sends nothing.
    ~LightsFeed();
    LightsFeed(const LightsFeed&) = delete;
    LightsFeed& operator=(const LightsFeed&) = delete;

    // The lights' bytes of the frame to show now (3 × lights); returns at once.
    void Show(std::span<const std::uint8_t> rgb);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

// An error a link reported, in a word or two: "refused", "unreachable", or the system's words.
std::string ProblemWords(int error);

} // namespace nightglow::live
