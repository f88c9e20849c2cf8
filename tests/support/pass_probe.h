#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>

namespace nightglow::editor::testing {

// Runs a callback once per pass of a message-pump loop: an event that posts itself again
// is delivered by the next pump call, not by the one that is delivering it.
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

} // namespace nightglow::editor::testing
