#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>

namespace nightglow::test_support {

// Runs a callback once per pass of a message-pump loop, such as the editor's playback or the
// player's, from outside it: an event that posts itself again is delivered by the next pump
// call, not by the one that is delivering it. Pass n's callback runs in that pass's pump, so
// it sees what pass n − 1 left, and an event it posts arrives in pass n + 1.
class PassProbe : public QObject {
public:
    std::function<void(int pass)> onPass;

    void Start()
    {
        running_ = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
    void Stop() { running_ = false; }
    int Passes() const { return passes_; }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        if (!running_)
            return true;
        ++passes_;
        // Posted first, so a loop started inside the callback still sees the probe.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        if (onPass)
            onPass(passes_);
        return true;
    }

private:
    bool running_ = false;
    int passes_ = 0;
};

} // namespace nightglow::test_support
