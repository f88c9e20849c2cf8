// Frames handed to the lights from a thread that must not wait: resolved and sent elsewhere,
// the newest frame winning, never closer than the gap, repeated while nothing changes, and the
// problems a receiver answers with told once, in words.
#include "core/error.h"
#include "live/lights_feed.h"
#include "live/target.h"
#include "tests/support/udp_listener.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <mutex>
#include <vector>

namespace nightglow::live {
namespace {

using namespace std::chrono_literals;
using test_support::Bytes;
using test_support::UdpListener;
using Clock = std::chrono::steady_clock;

// Feeds a LightsFeed frames and compares what a loopback listener receives with them, and what the
// feed reports with the texts expected. Most of the control lies in the link maker passed to the
// feed: it runs off the test's thread, so a promise can hold it back while the host counts as
// unknown. Told gathers the statuses under a lock for the test to read. The listener and Told are
// declared ahead of the feed, so both outlive it.
constexpr int kLights = 4;

Bytes Frame(std::uint8_t value)
{
    // Three bytes for each light, so 4 lights make 12 equal bytes, and one number is enough to
    // tell frames apart.
    return Bytes(3 * kLights, value);
}

Target Loopback(int port)
{
    return ParseTarget("ddp://127.0.0.1:" + std::to_string(port));
}

// What a feed told, kept for the test's thread.
struct Told {
    std::mutex mutex;
    std::vector<LightsFeed::Status> statuses;
    // The returned callback holds a pointer to this object, so a Told must be declared before the
    // feed that uses it.
    LightsFeed::Listener Listener()
    {
        return [this](const LightsFeed::Status& status) {
            const std::lock_guard lock(mutex);
            statuses.push_back(status);
        };
    }
    std::vector<LightsFeed::Status> Now()
    {
        // Copies under the lock, so the caller can look through the result while further statuses
        // come in.
        const std::lock_guard lock(mutex);
        return statuses;
    }
};

TEST(LightsFeed, showingNeverWaitsForTheHostAndTheNewestFrameWins)
{
    UdpListener matrix;
    std::promise<void> found;
    std::shared_future<void> resolved = found.get_future().share();
    Told told;
    {
        LightsFeed feed(
            [&, resolved] {
                resolved.wait(); // a name server that takes its time
                return std::make_unique<LightsLink>(Loopback(matrix.port()), kLights);
            },
            kLights, told.Listener(), {});
        // All fifty calls must return while the link maker is still blocked. If Show waited for
        // the host, set_value below would never be reached and the test would hang.
        for (std::uint8_t value = 1; value <= 50; ++value)
            feed.Show(Frame(value));
        found.set_value();
        EXPECT_EQ(matrix.NextDdpFrame(), Frame(50)) << "the frames shown while the host was unknown";
    }
    auto frame = matrix.NextDdpFrame();
    while (frame == Frame(50)) // sent again while nothing new came
        frame = matrix.NextDdpFrame();
    EXPECT_EQ(frame, Frame(0)) << "black once the feed is gone";
    EXPECT_EQ(matrix.Next(300ms), std::nullopt);
    ASSERT_EQ(told.Now().size(), 1u);
    EXPECT_EQ(told.Now()[0].problem, "");
}

TEST(LightsFeed, aFeedEndedWhileItsHostIsStillBeingFoundSendsNothing)
{
    UdpListener matrix;
    std::promise<void> found;
    std::shared_future<void> resolved = found.get_future().share();
    std::promise<void> connected;
    Told told;
    {
        LightsFeed feed(
            [&, resolved] {
                resolved.wait();
                auto link = std::make_unique<LightsLink>(Loopback(matrix.port()), kLights);
                connected.set_value();
                return link;
            },
            kLights, told.Listener(), {});
        feed.Show(Frame(7));
    } // returns although the name server has not answered
    found.set_value();
    // Waits until the late link exists, since the maker uses matrix and connected by reference.
    // Only then does silence show that the link is made but nothing is sent through it.
    connected.get_future().wait();
    EXPECT_EQ(matrix.Next(300ms), std::nullopt);
    EXPECT_TRUE(told.Now().empty()) << "nobody is told after the feed is gone";
}

TEST(LightsFeed, framesKeepTheGapANewerFrameReplacingTheOneWaitingAndTheLastIsRepeated)
{
    UdpListener matrix;
    const LightsFeed::Timing timing{.gap = 200ms, .keepAlive = 400ms};
    Told told;
    LightsFeed feed([&] { return std::make_unique<LightsLink>(Loopback(matrix.port()), kLights); }, kLights,
                    told.Listener(), timing);
    feed.Show(Frame(1));
    ASSERT_EQ(matrix.NextDdpFrame(), Frame(1));
    const auto first = Clock::now();
    // Both calls are meant to fall within the 200 ms after frame 1, so that frame 2 is still
    // waiting when frame 3 replaces it.
    feed.Show(Frame(2));
    feed.Show(Frame(3));
    ASSERT_EQ(matrix.NextDdpFrame(), Frame(3)) << "frame 2 waited, and frame 3 came meanwhile";
    const auto second = Clock::now();
    // Bounds from below only, halved: the test's own thread may be late to look.
    EXPECT_GE(second - first, timing.gap / 2);
    ASSERT_EQ(matrix.NextDdpFrame(), Frame(3)) << "nothing new: the last frame again";
    EXPECT_GE(Clock::now() - second, timing.keepAlive / 2);
}

TEST(LightsFeed, problemsAreToldInWordsOnceNotForEveryFrame)
{
    int closedPort = 0;
    {
        // The listener closes at the end of this block, which leaves a port number that nothing
        // listens on.
        UdpListener closed;
        closedPort = closed.port();
    }
    Told refused;
    {
        LightsFeed feed(Loopback(closedPort), kLights, 2, refused.Listener());
        feed.Show(Frame(1));
        // One frame must bring both statuses: the host found, then the refusal.
        while (refused.Now().size() < 2)
            std::this_thread::sleep_for(1ms);
        for (std::uint8_t value = 2; value <= 5; ++value) {
            feed.Show(Frame(value));
            std::this_thread::sleep_for(2 * LightsFeed::kGap); // each frame on its own
        }
    }
    const auto statuses = refused.Now();
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0].problem, "") << "the host was found";
    EXPECT_EQ(statuses[1].problem, "refused");
    EXPECT_EQ(statuses[1].message, "Cannot send to ddp://127.0.0.1:" + std::to_string(closedPort)
                                       + ": refused (nothing listens on that port)");

    Told lost;
    {
        LightsFeed feed([]() -> std::unique_ptr<LightsLink> { throw Error("Cannot find host matrix.local (no such name)"); },
                        kLights, lost.Listener(), {});
        feed.Show(Frame(1));
        // The feed must live until it has told, because one that is gone tells nobody.
        while (lost.Now().empty())
            std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(lost.Now().size(), 1u);
    EXPECT_EQ(lost.Now()[0].problem, "host not found");
    EXPECT_EQ(lost.Now()[0].message, "Cannot find host matrix.local (no such name)");
}

} // namespace
} // namespace nightglow::live
