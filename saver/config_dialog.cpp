#include "saver/config_dialog.h"

#include "platform/button_glyphs.h"
#include "platform/guard.h"
#include "platform/layout_font.h"
#include "platform/outer_bounds.h"
#include "platform/program_icon.h"
#include "saver/settings.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

namespace nightglow::saver {

QString SpeedLabelText(int position)
{
    return QStringLiteral("Speed: ") + QString::number(position);
}

TForm2::TForm2(QWidget* parent)
    : QDialog(parent,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                  | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Configure Nightglow Screen Saver"));
    setWindowIcon(platform::ProgramIcon());
    // The layout was made for a narrow sans 11 pixels high (8 point at 96 pixels per inch).
    setFont(platform::LayoutFont(11));

    Label2 = new QLabel(QStringLiteral("Speed:"), this);
    Label2->setGeometry(8, 8, 34, 13);

    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setGeometry(8, 24, 265, 33);
    TrackBar1->setRange(0, kMaxSpeed);
    TrackBar1->setValue(kDefaultSpeed);
    TrackBar1->setPageStep(kSpeedPage);
    TrackBar1->setSingleStep(1);
    TrackBar1->setTickInterval(kSpeedPage);
    TrackBar1->setTickPosition(QSlider::TicksAbove);

    Label1 = new QLabel(QStringLiteral("Nightglow File:"), this);
    Label1->setGeometry(8, 72, 88, 13);

    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(8, 85, 265, 21);

    BitBtn1 = new QPushButton(QStringLiteral("&Browse"), this);
    platform::SetButtonGlyph(*BitBtn1, platform::HelpGlyph());
    BitBtn1->setGeometry(280, 82, 75, 25);
    BitBtn2 = new QPushButton(QStringLiteral("OK"), this);
    platform::SetButtonGlyph(*BitBtn2, platform::OkGlyph());
    BitBtn2->setGeometry(200, 120, 75, 25);
    BitBtn2->setDefault(true);
    BitBtn3 = new QPushButton(QStringLiteral("Cancel"), this);
    platform::SetButtonGlyph(*BitBtn3, platform::CancelGlyph());
    BitBtn3->setGeometry(280, 120, 75, 25);

    setTabOrder(Edit1, TrackBar1);
    setTabOrder(TrackBar1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
    Edit1->setFocus();

    // valueChanged comes with every move the user makes (drag, click beside the thumb, keys,
    // wheel); the program's own settings of the position block it.
    connect(TrackBar1, &QSlider::valueChanged, this, platform::Guarded(this, &TForm2::TrackBar1Change));
    connect(BitBtn1, &QPushButton::clicked, this, platform::Guarded(this, &TForm2::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::Guarded(this, &TForm2::BitBtn2Click));
    connect(BitBtn3, &QPushButton::clicked, this, platform::Guarded(this, &TForm2::BitBtn3Click));

    platform::SetOuterSizeCentred(*this, QSize(kOuterWidth, kOuterHeight));

    platform::Guard(this, [this] { FormCreate(); });
}

TForm2::~TForm2() = default;

void TForm2::FormCreate()
{
    const DialogSettings stored = ReadDialogSettings();
    if (stored.scenePath) {
        storedPath_ = *stored.scenePath;
        Edit1->setText(platform::FileNameText(storedPath_));
    }
    if (stored.speed) {
        const QSignalBlocker programSetsPosition(TrackBar1);
        TrackBar1->setValue(*stored.speed); // limited to the track bar's range
    }
    Label2->setText(SpeedLabelText(TrackBar1->value()));
    Label2->adjustSize();
}

void TForm2::TrackBar1Change()
{
    Label2->setText(SpeedLabelText(TrackBar1->value()));
    Label2->adjustSize();
}

void TForm2::BitBtn1Click()
{
    if (OpenDialog1.Execute(this))
        Edit1->setText(OpenDialog1.FileName);
}

void TForm2::BitBtn2Click()
{
    // A stored name that is not valid text (an old Latin-1 name) shows with replacement
    // characters; unless the user changed it, the bytes go back as they came.
    const QString text = Edit1->text();
    const bool unedited = text == platform::FileNameText(storedPath_);
    WriteDialogSettings(unedited ? storedPath_ : platform::FileNameBytes(text), TrackBar1->value());
    close();
}

void TForm2::BitBtn3Click()
{
    close();
}

void TForm2::reject()
{
    platform::Guard(this, [this] { BitBtn3Click(); });
}

void TForm2::closeEvent(QCloseEvent* event)
{
    // Closing is Cancel; QDialog would route it through reject() and back into close().
    event->accept();
}

} // namespace nightglow::saver
