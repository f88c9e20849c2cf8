#include "platform/canvas_image.h"

#include <QMouseEvent>
#include <QPainter>

namespace nightglow::platform {

QImage ToQImage(const Canvas& canvas, const QRect& part)
{
    const QRect area = part.intersected(QRect(0, 0, canvas.Width(), canvas.Height()));
    if (area.isEmpty())
        return QImage();
    const std::uint32_t* corner = canvas.Bits() + static_cast<std::size_t>(area.top()) * canvas.Width() + area.left();
    return QImage(reinterpret_cast<const uchar*>(corner), area.width(), area.height(),
                  static_cast<qsizetype>(canvas.Width()) * sizeof *corner, QImage::Format_RGBX8888);
}

QImage ToQImage(const Canvas& canvas)
{
    return ToQImage(canvas, QRect(0, 0, canvas.Width(), canvas.Height()));
}

TImage::TImage(QWidget* parent) : QWidget(parent) {}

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
    if (!canvas_)
        return;
    const QRect part = event->rect().intersected(QRect(0, 0, canvas_->Width(), canvas_->Height()));
    if (part.isEmpty())
        return;
    QPainter painter(this);
    painter.drawImage(part.topLeft(), ToQImage(*canvas_, part));
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit mouseDown(event->button(), at.x(), at.y());
}

} // namespace nightglow::platform
