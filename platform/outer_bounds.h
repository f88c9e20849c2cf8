#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace nightglow::platform {

// A top-level window's outer bounds, frame included, as the window system reports them.
QRect OuterBounds(const QWidget& window);

// Each sets one edge or one outer dimension and keeps the others. The window system frames
// a window only once it is shown, so a size set before that is first given to the client
// area and corrected by the frame's size as soon as the frame is known.
void SetOuterTop(QWidget& window, int top);
void SetOuterLeft(QWidget& window, int left);
void SetOuterWidth(QWidget& window, int width);
void SetOuterHeight(QWidget& window, int height);

// Gives the window the outer size and centres its frame on the primary screen, now and each
// time the program shows it, and again once a frame that came late has been fitted.
void SetOuterSizeCentred(QWidget& window, QSize outer);

} // namespace nightglow::platform
