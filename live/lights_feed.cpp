#include "live/lights_feed.h"

#include "core/error.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace nightglow::live {

using Clock = std::chrono::steady_clock;

// What the window's thread and the sending thread share. The sending thread holds it too, so a
// thread left resolving a host after the feed is gone still has it.
struct LightsFeed::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::uint8_t> waiting; // the newest frame not sent yet
    bool fresh = false;
    bool stopping = false;
    enum class Phase { resolving, sending, done } phase = Phase::resolving;
    Listener listener; // emptied, under `mutex`, when the feed goes

    void Tell(const Status& status)
    {
        const std::lock_guard lock(mutex);
        if (listener)
            listener(status);
    }

    void Run(const Connect& connect, int lights, Timing timing);
};

std::string ProblemWords(int error)
{
    switch (error) {
    case ECONNREFUSED:
        return "refused";
    case EHOSTUNREACH:
    case ENETUNREACH:
        return "unreachable";
    default:
        return std::strerror(error);
    }
}

LightsFeed::LightsFeed(const Target& target, int lights, std::uint8_t wledTimeout, Listener listener)
    : LightsFeed([target, lights, wledTimeout] { return std::make_unique<LightsLink>(target, lights, wledTimeout); },
                 lights, std::move(listener), Timing{})
{
}

LightsFeed::LightsFeed(Connect connect, int lights, Listener listener, Timing timing)
    : shared_(std::make_shared<Shared>())
{
    shared_->listener = std::move(listener);
    std::thread([shared = shared_, connect = std::move(connect), lights, timing] {
        shared->Run(connect, lights, timing);
    }).detach();
}

LightsFeed::~LightsFeed()
{
    std::unique_lock lock(shared_->mutex);
    shared_->stopping = true;
    shared_->listener = nullptr;
    shared_->wake.notify_all();
    // Sending never waits, so once the host is known the thread ends at once: the lights are black
    // before the feed is gone. Resolving is the thread's own business.
    shared_->wake.wait(lock, [this] { return shared_->phase != Shared::Phase::sending; });
}

void LightsFeed::Show(std::span<const std::uint8_t> rgb)
{
    const std::lock_guard lock(shared_->mutex);
    shared_->waiting.assign(rgb.begin(), rgb.end());
    shared_->fresh = true;
    shared_->wake.notify_all();
}

void LightsFeed::Shared::Run(const Connect& connect, int lights, Timing timing)
{
    std::unique_ptr<LightsLink> link;
    try {
        link = connect();
    } catch (const Error& e) {
        Tell({"host not found", e.what()});
    }
    std::unique_lock lock(mutex);
    if (!link || stopping) {
        phase = Phase::done;
        wake.notify_all();
        return;
    }
    phase = Phase::sending;
    lock.unlock();
    Tell({});
    lock.lock();

    const auto woken = [this] { return fresh || stopping; };
    std::vector<std::uint8_t> frame;
    bool failing = false;
    Clock::time_point sent{}, lastError{};
    while (!stopping) {
        if (frame.empty())
            wake.wait(lock, woken);
        else
            wake.wait_until(lock, sent + timing.keepAlive, woken); // or send the last frame again
        // Never sooner than the gap after the last frame; a newer frame may come meanwhile.
        if (stopping || wake.wait_until(lock, sent + timing.gap, [this] { return stopping; }))
            break;
        if (fresh)
            frame.swap(waiting);
        fresh = false;
        lock.unlock();

        const std::string message = link->Send(frame); // only an error new since the last frame
        const int error = link->LastError();
        sent = Clock::now();
        if (error != 0) {
            lastError = sent;
            failing = true;
            if (!message.empty())
                Tell({ProblemWords(error), message});
        } else if (failing && sent - lastError >= kRecovery) {
            failing = false;
            Tell({});
        }
        lock.lock();
    }
    lock.unlock();
    link->End(std::vector<std::uint8_t>(3 * static_cast<std::size_t>(lights)));
    lock.lock();
    phase = Phase::done;
    wake.notify_all();
}

} // namespace nightglow::live
