#pragma once

class QWidget;

namespace nightglow::platform {

// Keeps a window's title bar free of caption buttons and of the window menu. Qt's window
// flags say so on every platform but X11, where it leaves the window's functions to the
// window manager, and most of them then add every button: there the window also tells
// the window manager that it can only be moved and resized. Call before the window is shown.
void WithoutCaptionButtons(QWidget& window);

} // namespace nightglow::platform
