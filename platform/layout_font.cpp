/*
 * Builds a font from an ordered list of families, which Qt tries from first to last, so the
 * preferred face wins where it is installed.
 */
#include "platform/layout_font.h"

#include <QStringList>

namespace nightglow::platform {

QFont LayoutFont(int pixels, LayoutFace face)
{
    // The faces after Arial are made to its narrow widths.
    QStringList families{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                         QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")};
    if (face == LayoutFace::MsSansSerif)
        families = QStringList{QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")} + families;
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    // A size in pixels, unlike one in points, does not change with the screen's DPI.
    font.setPixelSize(pixels);
    return font;
}

} // namespace nightglow::platform
