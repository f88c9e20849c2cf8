#include "saver/player_window.h"

#include "core/frame_codec.h"
#include "platform/canvas_image.h"
#include "platform/guard.h"
#include "saver/settings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

namespace nightglow::saver {

namespace {

// The screen area the lights cover; the canvas keeps only this and the corner above it.
constexpr Box kLights = LightsRect(TForm1::kDecoding);

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), lights_(LookCanvas(kSaverLook))
{
    // Every pixel of the window is painted by paintEvent, black outside the lights.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    // An error leaving the creation event reaches the error box; the window is still shown.
    platform::Guard(this, [this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::SetPassword() {}

void TForm1::FormCreate()
{
    const PlayerSettings settings = ReadPlayerSettings();
    scenePath_ = settings.scenePath;
    speed_ = settings.speed;
    setGeometry(QGuiApplication::primaryScreen()->geometry());
    stopFlag_ = false;
    frames_.LoadFromFile(scenePath_);
    tickCounter_ = kFirstTick;
    frameIndex_ = 0;
}

void TForm1::FormActivate()
{
    // Activation comes again when the user returns from another window: the loop that is
    // already running must not get a second one inside it.
    if (activated_)
        return;
    activated_ = true;
    main_loop();
}

void TForm1::FormKeyDown()
{
    stopFlag_ = true;
}

void TForm1::main_loop()
{
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    while (!stopFlag_) {
        QCoreApplication::processEvents();
        // At least, not equal: slow speeds would otherwise wait for the counter to run
        // through the whole 32-bit range before the first frame. An empty list stays black.
        if (tickCounter_ >= speed_ && frames_.Count() > 0) {
            restore_picture(frames_.Get(frameIndex_));
            frameIndex_ = NextFrame(frameIndex_, frames_.Count());
            tickCounter_ = 0;
        } else {
            tickCounter_ = NextTick(tickCounter_);
        }
        // No screen-saver password to verify on Linux desktops.
    }
    QGuiApplication::restoreOverrideCursor();
    close();
}

void TForm1::restore_picture(std::string_view line)
{
    TColor colour = clBlack; // the colour lives for one call
    nightglow::restore_picture(lights_, line, kDecoding, colour);
    update(QRect(QPoint(kLights.x1, kLights.y1), QPoint(kLights.x2 - 1, kLights.y2 - 1)));
}

bool TForm1::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Every key counts, modifiers alone too; Tab must not move the focus instead.
        platform::Guard(this, [this] { FormKeyDown(); });
        return true;
    case QEvent::WindowActivate:
        // Runs once Qt has finished activating the window, not inside its bookkeeping.
        QMetaObject::invokeMethod(this, platform::Guarded(this, &TForm1::FormActivate), Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TForm1::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    platform::PaintCanvas(painter, lights_, event->region(), Qt::black);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Closed from outside while playing (by the session or the window manager): end the loop
    // rather than keep spinning without a window.
    stopFlag_ = true;
    event->accept();
}

} // namespace nightglow::saver
