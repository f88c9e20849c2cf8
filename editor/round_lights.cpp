#include "editor/round_lights.h"

#include "core/canvas.h"
#include "core/frame_codec.h"
#include "core/grid.h"
#include "platform/canvas_image.h"

#include <QPainter>

namespace nightglow::editor {

using platform::ToQColor;

void PaintRoundLights(QPainter& painter, const Canvas& picture)
{
    const QRectF clip =
        painter.hasClipping() ? painter.clipBoundingRect() : QRectF(0, 0, picture.Width(), picture.Height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Cell& cell : kCellOrder) {
        const QRectF box(cell.x, cell.y, kCellSize, kCellSize);
        if (!box.intersects(clip))
            continue;
        // The box's corner lies outside the circle: the colour between the lights.
        painter.fillRect(box, ToQColor(picture.Pixels(cell.x, cell.y)));
        painter.setPen(QPen(ToQColor(picture.Pixels(cell.x + kSampleOffset, cell.y)), 1.0));
        painter.setBrush(ToQColor(LightColour(picture, cell)));
        // The ring's pixels run from x to x + 10: its middle line half a pixel inside.
        painter.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    painter.restore();
}

} // namespace nightglow::editor
