#include "editor/about_box.h"

#include "editor/readme_path.h"
#include "platform/button_glyphs.h"
#include "platform/caption_buttons.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/layout_font.h"
#include "platform/outer_bounds.h"
#include "platform/program_icon.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace nightglow::editor {

namespace {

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

QPushButton* AddButton(QWidget* form, const QString& name, const QString& caption, int left, const QImage& glyphs)
{
    auto* button = new QPushButton(caption, form);
    button->setObjectName(name);
    platform::SetButtonGlyph(*button, glyphs);
    button->setGeometry(left, 56, 75, 25);
    // Enter presses the focused button; outside a QDialog Qt only does that for these.
    button->setAutoDefault(true);
    return button;
}

} // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("About"));
    setWindowIcon(platform::ProgramIcon());
    setFont(platform::LayoutFont(11));
    // Closing the main window ends the program even while About windows are open.
    setAttribute(Qt::WA_QuitOnClose, false);
    platform::WithoutCaptionButtons(*this);
    platform::SetOuterSizeCentred(*this, QSize(kOuterWidth, kOuterHeight));

    const QRgb red = qRgb(255, 0, 0);
    Label1 =
        AddLabel(this, QStringLiteral("Label1"), QStringLiteral("Nightglow"), 56, 8, red, platform::LayoutFont(19));
    QFont credit = platform::LayoutFont(11, platform::LayoutFace::Arial);
    credit.setItalic(true);
    Label2 = AddLabel(this, QStringLiteral("Label2"), QStringLiteral("By Ann Marlow"), 119, 29, qRgb(0, 0, 0), credit);
    Label3 =
        AddLabel(this, QStringLiteral("Label3"), QStringLiteral("version 1.1"), 64, 32, red, platform::LayoutFont(11));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 16, 33, 33);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop); // unscaled, at the top left corner
    Image1->setPixmap(QPixmap::fromImage(platform::ProgramIconImage()));

    BitBtn1 = AddButton(this, QStringLiteral("BitBtn1"), QStringLiteral("&ReadMe"), 32, platform::HelpGlyph());
    BitBtn2 = AddButton(this, QStringLiteral("BitBtn2"), QStringLiteral("OK"), 112, platform::OkGlyph());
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
