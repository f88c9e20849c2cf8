#pragma once

#include "core/canvas.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace nightglow::platform {

// A canvas colour (0x00BBGGRR) as Qt's.
inline QColor ToQColor(TColor colour, int alpha = 255)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF), alpha);
}

// The canvas's pixels as a QImage, whole or a part of it. No copy: the image reads the canvas's
// own buffer (RGB32, see Canvas::Bits), so it is valid while the canvas lives and shows later
// drawing too. Painting it on a screen of that format is a plain copy.
QImage ToQImage(const Canvas& canvas);
QImage ToQImage(const Canvas& canvas, const QRect& part);

// Paints `region` of a widget that shows `canvas` unscaled at its top-left corner: the canvas
// where it reaches, `beyond` elsewhere. Every pixel of the region is painted.
void PaintCanvas(QPainter& painter, const Canvas& canvas, const QRegion& region, const QBrush& beyond);

// An image control: shows its Canvas at its top-left corner, unscaled or enlarged by a whole
// zoom factor (nearest neighbour, so every canvas pixel becomes a square). The canvas is
// created, white, at the control's size in canvas pixels the first time it is used, and never
// resized afterwards; beyond it the window colour of the control's palette (its parent's)
// shows. Mouse signals carry canvas coordinates whatever the zoom.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    Canvas& canvas(); // creates the canvas on first use
    bool hasCanvas() const { return canvas_ != nullptr; }

    // Call after drawing on the canvas so the control shows it; repaints only what was drawn on.
    void changed();

    int zoom() const { return zoom_; }
    // The control's size in canvas pixels: its size at zoom 1.
    int canvasWidth() const { return width() / zoom_; }
    int canvasHeight() const { return height() / zoom_; }
    void setZoom(int factor); // 1 or more; repaints
    // The canvas pixel under a point of the control: each canvas pixel covers zoom × zoom.
    QPoint toCanvas(QPointF at) const;

    // Drawn on screen over the canvas, in canvas coordinates, clipped to what is repainted;
    // never part of the canvas. Empty for none.
    using Overlay = std::function<void(QPainter& painter)>;
    void setOverlay(Overlay overlay); // the only one
    void addOverlay(Overlay overlay); // drawn over those added before

signals:
    void mouseDown(Qt::MouseButton button, int x, int y);
    // While a button is held, or always with mouse tracking on; `buttons` are those held.
    void mouseMove(Qt::MouseButtons buttons, int x, int y);
    void mouseUp(Qt::MouseButton button, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<Canvas> canvas_;
    int zoom_ = 1;
    std::vector<Overlay> overlays_;
};

} // namespace nightglow::platform
