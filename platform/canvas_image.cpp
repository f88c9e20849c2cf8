/*
 * Shows a canvas in a widget by viewing its pixel buffer as a QImage and painting the parts Qt
 * asks for. Drawing code gets the canvas, draws on it and calls changed(), which scales the
 * changed area by the zoom and schedules a repaint. The paint event then lays down the canvas, the
 * background beyond it and the overlays, in that order. Mouse positions are divided by the same
 * zoom before they are emitted.
 */
#include "platform/canvas_image.h"

#include <QMouseEvent>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>

namespace nightglow::platform {

QImage ToQImage(const Canvas& canvas, const QRect& part)
{
    const QRect area = part.intersected(QRect(0, 0, canvas.Width(), canvas.Height()));
    if (area.isEmpty())
        return QImage();
    // In a canvas 100 pixels wide, a part at (5, 2) starts 2 * 100 + 5 = 205 pixels into the
    // buffer.
    const std::uint32_t* corner = canvas.Bits() + static_cast<std::size_t>(area.top()) * canvas.Width() + area.left();
    // The row stride is that of the whole canvas, not of the part; with the part's own width each
    // row after the first would start at the wrong pixel.
    return QImage(reinterpret_cast<const uchar*>(corner), area.width(), area.height(),
                  static_cast<qsizetype>(canvas.Width()) * sizeof *corner, QImage::Format_RGB32);
}

QImage ToQImage(const Canvas& canvas)
{
    return ToQImage(canvas, QRect(0, 0, canvas.Width(), canvas.Height()));
}

void PaintCanvas(QPainter& painter, const Canvas& canvas, const QRegion& region, const QBrush& beyond)
{
    const QRect stored(0, 0, canvas.Width(), canvas.Height());
    for (const QRect& part : region) {
        const QRect shown = part.intersected(stored);
        if (!shown.isEmpty())
            painter.drawImage(shown.topLeft(), ToQImage(canvas, shown));
    }
    const QRegion rest = region.subtracted(stored);
    if (rest.isEmpty())
        return;
    painter.save();
    painter.setClipRegion(rest);
    // The clip confines this fill to the uncovered region, whose bounding rectangle can also span
    // canvas pixels painted above.
    painter.fillRect(rest.boundingRect(), beyond);
    painter.restore();
}

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    // paintEvent paints every pixel, so Qt need not paint the parent's background under the
    // canvas first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TImage::~TImage() = default;

Canvas& TImage::canvas()
{
    // The size is fixed here from the control's size and zoom at this moment: 200 × 100 at zoom 2
    // gives a canvas of 100 × 50. Lay out the control and set its zoom before the first call.
    if (!canvas_)
        canvas_ = std::make_unique<Canvas>(canvasWidth(), canvasHeight());
    return *canvas_;
}

void TImage::changed()
{
    if (!canvas_) {
        update();
        return;
    }
    const Canvas::Area area = canvas_->TakeChangedArea();
    // Right and bottom are exclusive: columns 3 to 5 at zoom 4 repaint 8 pixels from x = 12.
    if (!area.empty())
        update(area.left * zoom_, area.top * zoom_, (area.right - area.left) * zoom_, (area.bottom - area.top) * zoom_);
}

void TImage::setZoom(int factor)
{
    // A zoom below 1 would break the divisions by zoom_ in the size and coordinate methods.
    zoom_ = std::max(1, factor);
    update();
}

QPoint TImage::toCanvas(QPointF at) const
{
    // Rounds down, not towards zero: at zoom 4 a drag to x = -1 gives -1, where a plain cast would
    // give column 0. Results can lie outside the canvas.
    return QPoint(static_cast<int>(std::floor(at.x() / zoom_)), static_cast<int>(std::floor(at.y() / zoom_)));
}

void TImage::setOverlay(Overlay overlay)
{
    overlays_.clear();
    addOverlay(std::move(overlay));
}

void TImage::addOverlay(Overlay overlay)
{
    // An empty function is not stored, since calling it while painting would throw; through
    // setOverlay it just clears the list.
    if (overlay)
        overlays_.push_back(std::move(overlay));
    update();
}

void TImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QBrush background = palette().brush(QPalette::Window);
    if (!canvas_) {
        painter.fillRect(event->rect(), background);
        return;
    }
    if (zoom_ == 1) {
        PaintCanvas(painter, *canvas_, event->region(), background);
    } else {
        // Each repainted part with the canvas pixels it touches, enlarged; painting without
        // smooth transformation keeps the pixels square.
        const QRect stored(0, 0, canvas_->Width() * zoom_, canvas_->Height() * zoom_);
        for (const QRect& part : event->region()) {
            const QRect shown = part.intersected(stored);
            if (shown.isEmpty())
                continue;
            const QRect source(toCanvas(shown.topLeft()), toCanvas(shown.bottomRight()));
            // The target covers whole canvas pixels and can exceed the part, hence the clip. At
            // zoom 4, a part over x = 5 to 10 reads columns 1 to 2 and draws them over 4 to 11.
            const QRect target(source.topLeft() * zoom_, source.size() * zoom_);
            painter.save();
            painter.setClipRect(shown);
            painter.drawImage(target, ToQImage(*canvas_, source));
            painter.restore();
        }
        const QRegion rest = event->region().subtracted(stored);
        if (!rest.isEmpty()) {
            painter.save();
            painter.setClipRegion(rest);
            painter.fillRect(rest.boundingRect(), background);
            painter.restore();
        }
    }
    if (!overlays_.empty()) {
        // The clip is set before scaling because the region is in widget pixels; afterwards it
        // would be enlarged too.
        painter.setClipRegion(event->region());
        painter.scale(zoom_, zoom_);
        for (const Overlay& overlay : overlays_) {
            painter.save();
            overlay(painter);
            painter.restore();
        }
    }
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = toCanvas(event->position());
    emit mouseDown(event->button(), at.x(), at.y());
}

void TImage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = toCanvas(event->position());
    emit mouseMove(event->buttons(), at.x(), at.y());
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = toCanvas(event->position());
    emit mouseUp(event->button(), at.x(), at.y());
}

} // namespace nightglow::platform
