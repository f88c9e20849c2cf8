/*
 * Supplies toolbar icons by theme name, preferring the desktop's icon and otherwise painting one.
 * ToolbarGlyph asks the theme first and falls back on BuiltInGlyph, which looks the name up in a
 * table of drawing functions and runs the one found on a transparent pixmap. Each drawing function
 * sets the pen and brush it needs, so none depends on what another left behind.
 */
#include "editor/toolbar_glyphs.h"

#include "platform/button_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <functional>
#include <map>

namespace nightglow::editor {

namespace {

constexpr int kGlyphSize = 16;

const QColor kInk(40, 40, 40);
const QColor kPaper(250, 250, 250);
const QColor kFolder(222, 180, 60);
const QColor kGreen(30, 150, 50);
const QColor kRed(200, 40, 40);
const QColor kBlue(40, 90, 190);

// Fills with the caller's pen and brush. The tip sits at half height, y = 8, on the side pointed
// to: left 4, right 12 and pointsRight false put the tip at x = 4 and the upright edge at x = 12.
void Triangle(QPainter& p, qreal left, qreal right, bool pointsRight)
{
    const qreal tip = pointsRight ? right : left;
    const qreal base = pointsRight ? left : right;
    p.drawPolygon(QPolygonF({QPointF(base, 3), QPointF(tip, 8), QPointF(base, 13)}));
}

void DrawNew(QPainter& p)
{
    // Outlined shapes use half coordinates: a pen one pixel wide centred on 3.5 covers exactly 3
    // to 4, so antialiasing does not blur it over two columns.
    p.setPen(kInk);
    p.setBrush(kPaper);
    p.drawPolygon(
        QPolygonF({QPointF(3.5, 1.5), QPointF(9.5, 1.5), QPointF(12.5, 4.5), QPointF(12.5, 14.5), QPointF(3.5, 14.5)}));
    p.drawPolyline(QPolygonF({QPointF(9.5, 1.5), QPointF(9.5, 4.5), QPointF(12.5, 4.5)}));
}

void DrawOpen(QPainter& p)
{
    p.setPen(kInk);
    p.setBrush(kFolder.darker(115));
    p.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(6.5, 3.5), QPointF(7.5, 5.5), QPointF(13.5, 5.5),
                             QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
    p.setBrush(kFolder);
    p.drawPolygon(QPolygonF({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
}

void DrawSave(QPainter& p)
{
    p.setPen(kInk);
    p.setBrush(kBlue);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(kInk);
    p.drawRect(QRectF(4.5, 9.5, 7, 5));
}

void DrawAdd(QPainter& p)
{
    // Shapes without an outline use whole coordinates instead, so that their straight edges fall
    // on pixel borders.
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawRect(6, 2, 4, 12);
    p.drawRect(2, 6, 12, 4);
}

void DrawRefresh(QPainter& p)
{
    p.setPen(QPen(kBlue, 2));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. The arc runs
    // from 60° through 290° to 350°, leaving a gap of 70° at the upper right; the arrowhead drawn
    // next covers its start near (10.8, 3.2).
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 290 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF({QPointF(9, 0), QPointF(14, 3.5), QPointF(9, 7)}));
}

void DrawFirst(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRect(2, 3, 2, 10);
    Triangle(p, 5, 13, false);
}

void DrawPrevious(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    Triangle(p, 4, 12, false);
}

void DrawNext(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    Triangle(p, 4, 12, true);
}

// Mirrors DrawFirst about x = 8: there the bar fills 2 to 4 and the triangle 5 to 13, here the
// triangle fills 3 to 11 and the bar 12 to 14.
void DrawLast(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    Triangle(p, 3, 11, true);
    p.drawRect(12, 3, 2, 10);
}

void DrawPlay(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)}));
}

void DrawStop(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawRect(3, 3, 10, 10);
}

// Built on the first call and kept. A new glyph needs a drawing function and a row here;
// edit-delete has no row because BuiltInGlyph handles it before looking.
const std::map<QString, std::function<void(QPainter&)>>& Painters()
{
    static const std::map<QString, std::function<void(QPainter&)>> painters{
        {QStringLiteral("document-new"), DrawNew},
        {QStringLiteral("document-open"), DrawOpen},
        {QStringLiteral("document-save"), DrawSave},
        {QStringLiteral("list-add"), DrawAdd},
        {QStringLiteral("view-refresh"), DrawRefresh},
        {QStringLiteral("go-first"), DrawFirst},
        {QStringLiteral("go-previous"), DrawPrevious},
        {QStringLiteral("go-next"), DrawNext},
        {QStringLiteral("go-last"), DrawLast},
        {QStringLiteral("media-playback-start"), DrawPlay},
        {QStringLiteral("media-playback-stop"), DrawStop},
    };
    return painters;
}

} // namespace

QIcon BuiltInGlyph(const QString& themeName)
{
    if (themeName == QLatin1String("edit-delete")) {
        // The cancel button's cross; its blank border trimmed to the toolbar's size, not scaled.
        const int border = (platform::kButtonGlyphSize - kGlyphSize) / 2;
        return QIcon(QPixmap::fromImage(platform::CancelGlyph().copy(border, border, kGlyphSize, kGlyphSize)));
    }
    const auto found = Painters().find(themeName);
    if (found == Painters().end())
        return {};
    QPixmap pixmap(kGlyphSize, kGlyphSize);
    // A new pixmap's contents are undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    found->second(painter);
    // Painting must end before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

QIcon ToolbarGlyph(const QString& themeName)
{
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return BuiltInGlyph(themeName);
}

} // namespace nightglow::editor
