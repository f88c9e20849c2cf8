#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

namespace nightglow::test_support {

// Acts on the modal dialog of type D once it shows, from inside its exec().
template <typename D>
void WhenShown(std::function<void(D&)> act)
{
    auto* poll = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, tries] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            act(*dialog);
        } else if (++*tries > 500) {
            poll->deleteLater();
        }
    });
    poll->start(10);
}

} // namespace nightglow::test_support
