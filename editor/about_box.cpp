#include "editor/about_box.h"

#include "editor/readme_path.h"
#include "platform/caption_buttons.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/outer_bounds.h"
#include "platform/program_icon.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <array>

namespace nightglow::editor {

namespace {

constexpr int kGlyph = 18;

// Glyphs are drawn pixel by pixel so they look the same whatever fonts and styles the
// desktop has: 'x' is ink, '.' is transparent.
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
// clang-format on

bool Ink(const GlyphRows& rows, int x, int y)
{
    return x >= 0 && y >= 0 && x < kGlyph && y < kGlyph && rows[y][x] == 'x';
}

void Paint(QImage& image, int left, const GlyphRows& rows, QRgb colour, bool outlineOnly)
{
    for (int y = 0; y < kGlyph; ++y)
        for (int x = 0; x < kGlyph; ++x) {
            if (!Ink(rows, x, y))
                continue;
            const bool edge =
                !Ink(rows, x - 1, y) || !Ink(rows, x + 1, y) || !Ink(rows, x, y - 1) || !Ink(rows, x, y + 1);
            if (!outlineOnly || edge)
                image.setPixel(left + x, y, colour);
        }
}

QImage BlankGlyphs(int count)
{
    QImage image(kGlyph * count, kGlyph, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// The named font, or where it is missing the nearest sans: the ones made to Arial's widths
// first, since the layout's positions assume narrow letters.
QFont LayoutFont(const QString& family, int pixels, bool italic = false)
{
    QFont font;
    font.setFamilies({family, QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Nimbus Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setItalic(italic);
    return font;
}

QLabel* AddLabel(QWidget* form, const QString& name, const QString& text, int left, int top, QRgb colour,
                 const QFont& font)
{
    auto* label = new QLabel(text, form);
    label->setObjectName(name);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(colour));
    label->setPalette(palette);
    label->move(left, top);
    label->adjustSize(); // sized to its text
    return label;
}

QPushButton* AddButton(QWidget* form, const QString& name, const QString& caption, int left, const QIcon& glyph)
{
    auto* button = new QPushButton(glyph, caption, form);
    button->setObjectName(name);
    button->setIconSize(QSize(kGlyph, kGlyph));
    button->setGeometry(left, 56, 75, 25);
    // Enter presses the focused button; outside a QDialog Qt only does that for these.
    button->setAutoDefault(true);
    return button;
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
    QImage image = BlankGlyphs(2);
    Paint(image, 0, kCheckMark, qRgb(0, 128, 0), false);
    Paint(image, kGlyph, kCheckMark, qRgb(128, 128, 128), true);
    return image;
}

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("About"));
    setWindowIcon(platform::ProgramIcon());
    setFont(LayoutFont(QStringLiteral("MS Sans Serif"), 11));
    // Closing the main window ends the program even while About windows are open.
    setAttribute(Qt::WA_QuitOnClose, false);
    platform::WithoutCaptionButtons(*this);
    platform::SetOuterSizeCentred(*this, QSize(kOuterWidth, kOuterHeight));

    const QRgb red = qRgb(255, 0, 0);
    Label1 = AddLabel(this, QStringLiteral("Label1"), QStringLiteral("Nightglow"), 56, 8, red,
                      LayoutFont(QStringLiteral("MS Sans Serif"), 19));
    Label2 = AddLabel(this, QStringLiteral("Label2"), QStringLiteral("By Ann Marlow"), 119, 29, qRgb(0, 0, 0),
                      LayoutFont(QStringLiteral("Arial"), 11, true));
    Label3 = AddLabel(this, QStringLiteral("Label3"), QStringLiteral("version 1.1"), 64, 32, red,
                      LayoutFont(QStringLiteral("MS Sans Serif"), 11));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 16, 33, 33);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop); // unscaled, at the top left corner
    Image1->setPixmap(QPixmap::fromImage(platform::ProgramIconImage()));

    BitBtn1 = AddButton(this, QStringLiteral("BitBtn1"), QStringLiteral("&ReadMe"), 32,
                        QIcon(QPixmap::fromImage(HelpGlyph())));

    const QImage ok = OkGlyph();
    QIcon okGlyph;
    okGlyph.addPixmap(QPixmap::fromImage(ok.copy(0, 0, kGlyph, kGlyph)), QIcon::Normal);
    okGlyph.addPixmap(QPixmap::fromImage(ok.copy(kGlyph, 0, kGlyph, kGlyph)), QIcon::Disabled);
    BitBtn2 = AddButton(this, QStringLiteral("BitBtn2"), QStringLiteral("OK"), 112, okGlyph);
    BitBtn2->setDefault(true);

    setTabOrder(BitBtn1, BitBtn2);
    BitBtn1->setFocus(); // the first control in tab order has the focus when the window activates

    connect(BitBtn1, &QPushButton::clicked, this, platform::Guarded(this, &TForm2::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::Guarded(this, &TForm2::BitBtn2Click));
}

void TForm2::BitBtn1Click()
{
    // The current folder's read-me first, then the installed one; whether a viewer starts
    // is not reported.
    platform::CurrentDialogs().OpenDocument(ReadMePath());
}

void TForm2::BitBtn2Click()
{
    close(); // hides: the window stays with its owner until the program ends
}

} // namespace nightglow::editor
