#include "editor/outer_bounds.h"

#include <QEvent>
#include <QWidget>

#include <optional>

namespace nightglow::editor {

namespace {

QSize FrameMargins(const QWidget& window)
{
    return window.frameGeometry().size() - window.size();
}

// Watches a window that is not framed yet and gives the outer sizes asked for to the frame
// as soon as the window system reports one.
class PendingOuterSize : public QObject {
public:
    explicit PendingOuterSize(QWidget& window) : QObject(&window), window_(window)
    {
        setObjectName(QStringLiteral("nightglowPendingOuterSize"));
        window.installEventFilter(this);
    }

    static PendingOuterSize& Of(QWidget& window)
    {
        auto* pending = window.findChild<PendingOuterSize*>(QStringLiteral("nightglowPendingOuterSize"),
                                                            Qt::FindDirectChildrenOnly);
        return pending ? *pending : *new PendingOuterSize(window);
    }

    std::optional<int> width;
    std::optional<int> height;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && !done_) {
            switch (event->type()) {
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::Resize:
                Apply();
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    void Apply()
    {
        const QSize margins = FrameMargins(window_);
        if (!window_.isVisible() || margins.isNull())
            return;
        done_ = true; // before resizing: the resize comes back here as an event
        window_.removeEventFilter(this);
        window_.resize(width ? *width - margins.width() : window_.width(),
                       height ? *height - margins.height() : window_.height());
        deleteLater();
    }

    QWidget& window_;
    bool done_ = false;
};

bool Framed(const QWidget& window)
{
    return window.isVisible();
}

} // namespace

QRect OuterBounds(const QWidget& window)
{
    return window.frameGeometry();
}

void SetOuterTop(QWidget& window, int top)
{
    window.move(OuterBounds(window).x(), top); // move() places the frame of a window
}

void SetOuterLeft(QWidget& window, int left)
{
    window.move(left, OuterBounds(window).y());
}

void SetOuterWidth(QWidget& window, int width)
{
    if (Framed(window)) {
        window.resize(width - FrameMargins(window).width(), window.height());
        return;
    }
    window.resize(width, window.height());
    PendingOuterSize::Of(window).width = width;
}

void SetOuterHeight(QWidget& window, int height)
{
    if (Framed(window)) {
        window.resize(window.width(), height - FrameMargins(window).height());
        return;
    }
    window.resize(window.width(), height);
    PendingOuterSize::Of(window).height = height;
}

} // namespace nightglow::editor
