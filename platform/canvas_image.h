#pragma once

#include "core/canvas.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <memory>

namespace nightglow::platform {

// The canvas's pixels as a QImage (RGB32), whole or a part of it.
QImage ToQImage(const Canvas& canvas);
QImage ToQImage(const Canvas& canvas, const QRect& part);

// An image control: shows its Canvas unscaled at its top-left corner. The canvas is created,
// white, at the control's size the first time it is used, and never resized afterwards;
// beyond it the parent's background shows.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    Canvas& canvas(); // creates the canvas on first use
    bool hasCanvas() const { return canvas_ != nullptr; }

    // Call after drawing on the canvas so the control shows it.
    void changed() { update(); }

signals:
    void mouseDown(Qt::MouseButton button, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<Canvas> canvas_;
};

} // namespace nightglow::platform
