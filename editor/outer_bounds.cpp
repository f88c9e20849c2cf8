#include "editor/outer_bounds.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace nightglow::editor {

namespace {

QSize FrameMargins(const QWidget& window)
{
    return window.frameGeometry().size() - window.size();
}

// The frame a window not shown yet will get, where the window system knows it in advance;
// an empty size where it frames windows only when they are mapped (X11). Asked of a probe:
// creating the window itself early would make some platforms pull it back on screen.
QSize PredictedFrameMargins(const QWidget& window)
{
    QWindow probe;
    probe.setFlags(window.windowFlags());
    probe.create();
    const QMargins margins = probe.frameMargins();
    return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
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
            case QEvent::Paint: // an X11 frame can arrive with no move of the client area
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

// The frame's size now, or nothing when the window is not framed yet.
std::optional<QSize> KnownFrameMargins(const QWidget& window)
{
    if (window.isVisible())
        return FrameMargins(window);
    const QSize predicted = PredictedFrameMargins(window);
    if (!predicted.isNull())
        return predicted;
    return std::nullopt;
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
    if (const auto margins = KnownFrameMargins(window)) {
        window.resize(width - margins->width(), window.height());
        return;
    }
    window.resize(width, window.height());
    PendingOuterSize::Of(window).width = width;
}

void SetOuterHeight(QWidget& window, int height)
{
    if (const auto margins = KnownFrameMargins(window)) {
        window.resize(window.width(), height - margins->height());
        return;
    }
    window.resize(window.width(), height);
    PendingOuterSize::Of(window).height = height;
}

} // namespace nightglow::editor
