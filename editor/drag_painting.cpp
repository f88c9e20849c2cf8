// Painting by dragging: every light the pointer passes over while a button is held, each
// painted exactly as a click there paints it; and the light under the pointer in the status bar.
#include "editor/history.h"
#include "editor/main_window.h"

#include "core/grid.h"

#include <QLabel>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nightglow::editor {

void TForm1::Image2MouseMove(Qt::MouseButtons buttons, int x, int y)
{
    const std::optional<Box> under = LightBoxNear(x, y);
    const int column = under ? (under->x1 - kCellOrigin) / kCellPitch : -1;
    const int row = under ? (under->y1 - kCellOrigin) / kCellPitch : -1;
    const bool onLight =
        under && under->x1 >= kCellOrigin && under->y1 >= kCellOrigin && column < kGridColumns && row < kGridRows;
    CellLabel->setText(onLight ? QStringLiteral("Column %1, Row %2").arg(column + 1).arg(row + 1) : QString());

    if (strokeButton_ == Qt::NoButton || !(buttons & strokeButton_))
        return;
    // Mouse moves come far apart when the pointer is quick: walk every pixel of the segment
    // from the last point, so no light between the two is skipped.
    const int dx = x - strokeX_;
    const int dy = y - strokeY_;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    std::optional<Box> last = LightBoxNear(strokeX_, strokeY_);
    for (int i = 1; i <= steps; ++i) {
        const int px = strokeX_ + static_cast<int>(std::lround(static_cast<double>(dx) * i / steps));
        const int py = strokeY_ + static_cast<int>(std::lround(static_cast<double>(dy) * i / steps));
        const std::optional<Box> box = LightBoxNear(px, py);
        if (box != last)
            Image2MouseDown(strokeButton_, px, py);
        last = box;
    }
    strokeX_ = x;
    strokeY_ = y;
}

void TForm1::Image2MouseUp()
{
    strokeButton_ = Qt::NoButton;
    history_->EndStroke();
}

} // namespace nightglow::editor
