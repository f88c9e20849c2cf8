/*
 * Draws the icon's dots into an image in memory and wraps that image as a QIcon.
 */
#include "platform/program_icon.h"

#include <QColor>

namespace nightglow::platform {

QImage ProgramIconImage()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the fill has to come before the dots.
    image.fill(Qt::transparent);
    const QRgb yellow = qRgb(255, 255, 0);
    for (int column = 0; column < 6; ++column)
        for (int row = 0; row < 5; ++row)
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    image.setPixel(5 + 4 * column + dx, 6 + 4 * row + dy, yellow);
    return image;
}

QIcon ProgramIcon()
{
    return QIcon(QPixmap::fromImage(ProgramIconImage()));
}

} // namespace nightglow::platform
