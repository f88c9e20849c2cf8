#include "platform/outer_bounds.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace nightglow::platform {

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

void MoveCentred(QWidget& window, QSize outer)
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr)
        return;
    // move() places the frame of a window; a window larger than the screen keeps its frame's
    // top left corner on it.
    const QRect screen = primary->geometry();
    window.move(screen.x() + std::max(0, (screen.width() - outer.width()) / 2),
                screen.y() + std::max(0, (screen.height() - outer.height()) / 2));
}

// Watches a window for what its outer geometry still needs: the outer sizes asked for before
// the window was framed, given to the frame as soon as the window system reports one; and
// the centring of a window kept centred, done before each show so the window system maps it
// there.
class OuterGeometry : public QObject {
public:
    explicit OuterGeometry(QWidget& window) : QObject(&window), window_(window)
    {
        setObjectName(QStringLiteral("nightglowOuterGeometry"));
        window.installEventFilter(this);
    }

    static OuterGeometry& Of(QWidget& window)
    {
        auto* watcher =
            window.findChild<OuterGeometry*>(QStringLiteral("nightglowOuterGeometry"), Qt::FindDirectChildrenOnly);
        return watcher ? *watcher : *new OuterGeometry(window);
    }

    std::optional<int> width;
    std::optional<int> height;
    std::optional<QSize> centred;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &window_)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            // Shown by the program, not given back by the window system after a minimise.
            if (centred && !event->spontaneous())
                MoveCentred(window_, *centred);
            FitFrame();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint: // an X11 frame can arrive with no move of the client area
            FitFrame();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void FitFrame()
    {
        if (!width && !height)
            return;
        const QSize margins = FrameMargins(window_);
        if (!window_.isVisible() || margins.isNull())
            return;
        const QSize client(width ? *width - margins.width() : window_.width(),
                           height ? *height - margins.height() : window_.height());
        width.reset(); // before resizing: the resize comes back here as an event
        height.reset();
        window_.resize(client);
        if (centred) {
            MoveCentred(window_, *centred);
            return;
        }
        window_.removeEventFilter(this);
        deleteLater();
    }

    QWidget& window_;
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
    OuterGeometry::Of(window).width = width;
}

void SetOuterHeight(QWidget& window, int height)
{
    if (const auto margins = KnownFrameMargins(window)) {
        window.resize(window.width(), height - margins->height());
        return;
    }
    window.resize(window.width(), height);
    OuterGeometry::Of(window).height = height;
}

void SetOuterSizeCentred(QWidget& window, QSize outer)
{
    SetOuterWidth(window, outer.width());
    SetOuterHeight(window, outer.height());
    OuterGeometry::Of(window).centred = outer;
    MoveCentred(window, outer);
}

} // namespace nightglow::platform
