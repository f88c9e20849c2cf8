/*
 * Redraws the program icon's design in two forms: as a bitmap of a chosen size, by averaging the
 * design pixels under each icon pixel, and as SVG text, by turning runs of equal pixels into
 * rectangles. Both start from the same image but want its alpha in different forms.
 */
#include "icon_art.h"

#include "platform/program_icon.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <cmath>

namespace nightglow::desktop {

QImage ProgramIconAt(int size)
{
    // Premultiplied, so that a transparent design pixel adds no colour of its own to the average.
    const QImage design = platform::ProgramIconImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double step = static_cast<double>(design.width()) / size; // design pixels per icon pixel
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The icon pixel's cell in design pixels: at size 48 the step is 2/3, so x = 1 covers
            // 0.667 to 1.333 and takes a third of a pixel from each of columns 0 and 1.
            const double x0 = x * step, x1 = (x + 1) * step, y0 = y * step, y1 = (y + 1) * step;
            std::array<double, 4> sum{};
            for (int sy = static_cast<int>(y0); sy < std::ceil(y1); ++sy)
                for (int sx = static_cast<int>(x0); sx < std::ceil(x1); ++sx) {
                    const double weight = (std::min(x1, sx + 1.0) - std::max(x0, double(sx))) *
                                          (std::min(y1, sy + 1.0) - std::max(y0, double(sy)));
                    const QRgb p = design.pixel(sx, sy);
                    sum[0] += weight * qRed(p);
                    sum[1] += weight * qGreen(p);
                    sum[2] += weight * qBlue(p);
                    sum[3] += weight * qAlpha(p);
                }
            const double area = step * step;
            auto channel = [&](int i) { return static_cast<int>(std::lround(sum[static_cast<std::size_t>(i)] / area)); };
            icon.setPixel(x, y, qRgba(channel(0), channel(1), channel(2), channel(3)));
        }
    // Back to straight alpha, once the averaging is done.
    return icon.convertToFormat(QImage::Format_ARGB32);
}

QByteArray ProgramIconSvg()
{
    // Straight alpha here, because fill and fill-opacity are written separately.
    const QImage design = platform::ProgramIconImage().convertToFormat(QImage::Format_ARGB32);
    QByteArray svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                                    "viewBox=\"0 0 %1 %2\" shape-rendering=\"crispEdges\">\n")
                         .arg(design.width())
                         .arg(design.height())
                         .toUtf8();
    for (int y = 0; y < design.height(); ++y)
        for (int x = 0; x < design.width();) {
            const QRgb colour = design.pixel(x, y);
            // The run ends before the first different pixel: equal pixels at 3 to 7 give end = 8
            // and width 5.
            int end = x + 1;
            while (end < design.width() && design.pixel(end, y) == colour)
                ++end;
            // Fully transparent runs are left out; an alpha of 128 is written as an opacity of
            // about 0.502.
            if (qAlpha(colour) != 0) {
                svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"1\" fill=\"%4\"")
                           .arg(x)
                           .arg(y)
                           .arg(end - x)
                           .arg(QColor(colour).name())
                           .toUtf8();
                if (qAlpha(colour) != 255)
                    svg += QStringLiteral(" fill-opacity=\"%1\"").arg(qAlpha(colour) / 255.0).toUtf8();
                svg += "/>\n";
            }
            x = end;
        }
    svg += "</svg>\n";
    return svg;
}

} // namespace nightglow::desktop
