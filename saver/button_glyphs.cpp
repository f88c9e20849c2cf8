/*
 * Each picture is painted by a small lambda that Glyph calls on a transparent square pixmap, which
 * it then wraps as an icon; the check mark and the cross share one pen.
 */
#include "saver/button_glyphs.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace nightglow::saver {

namespace {

constexpr int kGlyphSize = 16;

QIcon Glyph(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(kGlyphSize, kGlyphSize);
    // A new pixmap holds undefined pixels, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return QIcon(pixmap);
}

QPen Stroke(const QColor& colour)
{
    // Half the width, 1.25, spills past each end point: the check mark's 13.5 reaches 14.75, still
    // inside the 16 pixels.
    return QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

QIcon HelpGlyph()
{
    return Glyph([](QPainter& painter) {
        QFont font;
        // Sized in pixels, not points, so the screen's resolution cannot push the mark out of its
        // square.
        font.setPixelSize(15);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(0, 0, 160));
        painter.drawText(QRect(0, 0, kGlyphSize, kGlyphSize), Qt::AlignCenter, QStringLiteral("?"));
    });
}

QIcon OkGlyph()
{
    return Glyph([](QPainter& painter) {
        painter.setPen(Stroke(QColor(0, 128, 0)));
        painter.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
    });
}

QIcon CancelGlyph()
{
    return Glyph([](QPainter& painter) {
        painter.setPen(Stroke(QColor(200, 0, 0)));
        painter.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        painter.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    });
}

} // namespace nightglow::saver
