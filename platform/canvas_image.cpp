#include "platform/canvas_image.h"

#include <QMouseEvent>
#include <QPaintEvent>

namespace nightglow::platform {

QImage ToQImage(const Canvas& canvas, const QRect& part)
{
    const QRect area = part.intersected(QRect(0, 0, canvas.Width(), canvas.Height()));
    if (area.isEmpty())
        return QImage();
    const std::uint32_t* corner = canvas.Bits() + static_cast<std::size_t>(area.top()) * canvas.Width() + area.left();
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
    if (!canvas_)
        canvas_ = std::make_unique<Canvas>(width(), height());
    return *canvas_;
}

void TImage::changed()
{
    if (!canvas_) {
        update();
        return;
    }
    const Canvas::Area area = canvas_->TakeChangedArea();
    if (!area.empty())
        update(area.left, area.top, area.right - area.left, area.bottom - area.top);
}

void TImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QBrush background = palette().brush(QPalette::Window);
    if (canvas_)
        PaintCanvas(painter, *canvas_, event->region(), background);
    else
        painter.fillRect(event->rect(), background);
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit mouseDown(event->button(), at.x(), at.y());
}

void TImage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit mouseMove(event->buttons(), at.x(), at.y());
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit mouseUp(event->button(), at.x(), at.y());
}

} // namespace nightglow::platform
