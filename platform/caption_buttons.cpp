#include "platform/caption_buttons.h"
#include "platform/xcb_atom.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <array>
#include <cstdint>

namespace nightglow::platform {

namespace {

// The Motif window manager hints that X11 window managers read for a window's functions
// and decorations.
constexpr std::uint32_t kHintsFunctions = 1u << 0;
constexpr std::uint32_t kHintsDecorations = 1u << 1;
constexpr std::uint32_t kFunctionResize = 1u << 1;
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr std::uint32_t kDecorBorder = 1u << 1;
constexpr std::uint32_t kDecorResizeHandle = 1u << 2;
constexpr std::uint32_t kDecorTitle = 1u << 3;

void SetMoveAndResizeOnly(QWidget& window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return; // not on X11: the window flags do it
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t hints = Atom(connection, "_MOTIF_WM_HINTS");
    if (hints == XCB_ATOM_NONE)
        return;
    // flags, functions, decorations, input mode, status
    const std::array<std::uint32_t, 5> value = {kHintsFunctions | kHintsDecorations, kFunctionMove | kFunctionResize,
                                                kDecorBorder | kDecorResizeHandle | kDecorTitle, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), hints, hints, 32,
                        static_cast<std::uint32_t>(value.size()), value.data());
    xcb_flush(connection);
}

// Qt writes its own hints when it creates the native window; ours follow right after.
class CaptionButtonsRemover : public QObject {
public:
    explicit CaptionButtonsRemover(QWidget& window) : QObject(&window), window_(window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::WinIdChange && window_.internalWinId() != 0)
            SetMoveAndResizeOnly(window_);
        return false;
    }

private:
    QWidget& window_;
};

} // namespace

void WithoutCaptionButtons(QWidget& window)
{
    new CaptionButtonsRemover(window);
    if (window.internalWinId() != 0)
        SetMoveAndResizeOnly(window);
}

} // namespace nightglow::platform
