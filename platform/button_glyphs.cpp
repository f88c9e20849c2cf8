/*
 * Draws the small pictures for the help, OK and cancel buttons from character maps and puts them
 * on buttons. The pictures travel as one image with square glyphs side by side: the normal one
 * first and, for OK and cancel, a grey outline for the disabled state. SetButtonGlyph tells from
 * the width alone whether that second one is there.
 */
#include "platform/button_glyphs.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>

#include <array>

namespace nightglow::platform {

namespace {

// Each map needs this many rows of this many characters. A row left out would be a null pointer,
// which Ink would read through.
constexpr int kGlyph = kButtonGlyphSize;

// 'x' is ink, '.' is transparent.
using GlyphRows = std::array<const char*, kGlyph>;

// clang-format off
constexpr GlyphRows kQuestionMark = {
    "..................",
    "......xxxxxx......",
    ".....xxxxxxxx.....",
    "....xxx....xxx....",
    "....xxx....xxx....",
    "...........xxx....",
    "..........xxx.....",
    ".........xxx......",
    "........xxx.......",
    "........xxx.......",
    "........xxx.......",
    "..................",
    "........xxx.......",
    "........xxx.......",
    "........xxx.......",
    "..................",
    "..................",
    "..................",
};

constexpr GlyphRows kCheckMark = {
    "..................",
    "..................",
    "..............xx..",
    ".............xxx..",
    "............xxxx..",
    "...........xxxx...",
    "..x.......xxxx....",
    ".xxx.....xxxx.....",
    ".xxxx...xxxx......",
    "..xxxx.xxxx.......",
    "...xxxxxxx........",
    "....xxxxx.........",
    ".....xxx..........",
    "......x...........",
    "..................",
    "..................",
    "..................",
    "..................",
};

constexpr GlyphRows kCross = {
    "..................",
    "..................",
    "..................",
    "...xx........xx...",
    "...xxx......xxx...",
    "....xxx....xxx....",
    ".....xxx..xxx.....",
    "......xxxxxx......",
    ".......xxxx.......",
    ".......xxxx.......",
    "......xxxxxx......",
    ".....xxx..xxx.....",
    "....xxx....xxx....",
    "...xxx......xxx...",
    "...xx........xx...",
    "..................",
    "..................",
    "..................",
};
// clang-format on

bool Ink(const GlyphRows& rows, int x, int y)
{
    // Outside the map counts as transparent, so Paint can ask for neighbours beyond the border.
    // The range checks have to come before the lookup.
    return x >= 0 && y >= 0 && x < kGlyph && y < kGlyph && rows[y][x] == 'x';
}

void Paint(QImage& image, int left, const GlyphRows& rows, QRgb colour, bool outlineOnly)
{
    for (int y = 0; y < kGlyph; ++y)
        for (int x = 0; x < kGlyph; ++x) {
            if (!Ink(rows, x, y))
                continue;
            // Ink with at least one transparent neighbour above, below or beside it is edge;
            // diagonal neighbours do not count. Ink on the map's border is edge as well.
            const bool edge =
                !Ink(rows, x - 1, y) || !Ink(rows, x + 1, y) || !Ink(rows, x, y - 1) || !Ink(rows, x, y + 1);
            if (!outlineOnly || edge)
                image.setPixel(left + x, y, colour);
        }
}

QImage BlankGlyphs(int count)
{
    QImage image(kGlyph * count, kGlyph, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and Paint sets only the ink, so the background has to
    // be cleared first.
    image.fill(Qt::transparent);
    return image;
}

// The picture in its colour and, beside it, its outline in grey.
QImage WithDisabledOutline(const GlyphRows& rows, QRgb colour)
{
    QImage image = BlankGlyphs(2);
    Paint(image, 0, rows, colour, false);
    // Shifted right by one glyph, into the second half of the image.
    Paint(image, kGlyph, rows, qRgb(128, 128, 128), true);
    return image;
}

} // namespace

QImage HelpGlyph()
{
    QImage image = BlankGlyphs(1);
    Paint(image, 0, kQuestionMark, qRgb(0, 0, 128), false);
    return image;
}

QImage OkGlyph()
{
    return WithDisabledOutline(kCheckMark, qRgb(0, 128, 0));
}

QImage CancelGlyph()
{
    return WithDisabledOutline(kCross, qRgb(200, 0, 0));
}

void SetButtonGlyph(QPushButton& button, const QImage& glyphs)
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(glyphs.copy(0, 0, kGlyph, kGlyph)), QIcon::Normal);
    // The help glyph is a single picture and skips this; Qt then derives the disabled look from
    // the normal one.
    if (glyphs.width() >= 2 * kGlyph)
        icon.addPixmap(QPixmap::fromImage(glyphs.copy(kGlyph, 0, kGlyph, kGlyph)), QIcon::Disabled);
    button.setIcon(icon);
    // The same size as the pictures, so the icon is not scaled down to the style's default.
    button.setIconSize(QSize(kGlyph, kGlyph));
}

} // namespace nightglow::platform
