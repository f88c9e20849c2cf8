#include "platform/canvas_image.h"

#include <QMouseEvent>
#include <QPainter>

namespace nightglow::platform {

namespace {

// TColor is 0x00BBGGRR, QRgb 0xAARRGGBB.
inline QRgb ToQRgb(TColor color)
{
    return 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

} // namespace

QImage ToQImage(const Canvas& canvas, const QRect& part)
{
    const QRect area = part.intersected(QRect(0, 0, canvas.Width(), canvas.Height()));
    QImage image(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        const TColor* source = canvas.Bits() + static_cast<std::size_t>(area.top() + y) * canvas.Width() + area.left();
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < area.width(); ++x)
            target[x] = ToQRgb(source[x]);
    }
    return image;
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
