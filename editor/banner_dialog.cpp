/*
 * Turns a text and its settings into banner frames, previews them and adds them to the document. A
 * change to the text or its look goes through Remake, which replaces banner_ and then draws; the
 * timer and the choice of place only redraw through ShowPreview. banner_ is the shared state:
 * while it is empty there are no frames, no preview and no OK. RunTextBanner makes the full list
 * of frames only after the dialog is accepted and the room checked.
 */
#include "editor/banner_dialog.h"

#include "core/colors.h"
#include "core/error.h"
#include "core/frame_codec.h"
#include "core/looks.h"
#include "editor/dialog_settings.h"
#include "platform/canvas_image.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace nightglow::editor {

namespace {

// Ten preview frames a second, a fifth of the speed at 50 frames a second.
constexpr int kPreviewPeriodMs = 100;
// RestoreChoices and KeepChoices must be given the same key, or the choices kept on OK are not
// found the next time.
constexpr char kBannerChoices[] = "TextBanner";

// Each item carries its lamp's letter as data, which LetterOf reads back, so captions can change
// without touching the banner. If no lamp has the letter `chosen`, the first item stays current.
QComboBox* LampBox(QWidget* parent, const char* name, char chosen)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    for (const Lamp& lamp : kLamps) {
        QString caption = QString::fromLatin1(lamp.name);
        caption[0] = caption[0].toUpper();
        box->addItem(caption, QChar::fromLatin1(lamp.letter));
        if (lamp.letter == chosen)
            box->setCurrentIndex(box->count() - 1);
    }
    return box;
}

// Frames a step stays: at 50 frames a second a scrolling banner moves about 17 columns a
// second, slow enough to read.
constexpr int kReadableHold = 3;

char LetterOf(const QComboBox& box)
{
    return box.currentData().toChar().toLatin1();
}

} // namespace

BannerDialog::BannerDialog(QWidget* parent, const Document* document) : QDialog(parent), document_(document)
{
    setObjectName(QStringLiteral("BannerDialog"));
    setWindowTitle(QStringLiteral("Text Banner"));
    const compose::BannerOptions defaults;
    auto* form = new QFormLayout(this);

    Text = new QLineEdit(this);
    Text->setObjectName(QStringLiteral("BannerText"));
    form->addRow(QStringLiteral("&Text:"), Text);

    Font = new QComboBox(this);
    Font->setObjectName(QStringLiteral("BannerFont"));
    for (const compose::FontFace& face : compose::PackagedFaces()) {
        // The description is what the user sees; the name in the item's data is what Remake loads
        // the font by.
        Font->addItem(QString::fromUtf8(face.description), QString::fromLatin1(face.name));
        if (std::string(face.name) == compose::kDefaultFont)
            Font->setCurrentIndex(Font->count() - 1);
    }
    form->addRow(QStringLiteral("&Font:"), Font);

    Colour = LampBox(this, "BannerColour", defaults.colour);
    form->addRow(QStringLiteral("&Colour:"), Colour);
    Background = LampBox(this, "BannerBackground", defaults.background);
    form->addRow(QStringLiteral("&Background:"), Background);

    Motion = new QComboBox(this);
    Motion->setObjectName(QStringLiteral("BannerMotion"));
    // Remake casts the item's data back to Motion, so it does not depend on the order of these
    // items.
    Motion->addItem(QStringLiteral("Scroll left"), static_cast<int>(compose::Motion::left));
    Motion->addItem(QStringLiteral("Scroll up"), static_cast<int>(compose::Motion::up));
    Motion->addItem(QStringLiteral("Still, centred"), static_cast<int>(compose::Motion::still));
    form->addRow(QStringLiteral("&Motion:"), Motion);

    Hold = new QSpinBox(this);
    Hold->setObjectName(QStringLiteral("BannerHold"));
    Hold->setRange(compose::kMinHold, compose::kMaxHold);
    Hold->setValue(kReadableHold);
    form->addRow(QStringLiteral("Frames per &step:"), Hold);

    const FramesRows rows = AddFramesRows(*this, *form, QStringLiteral("Banner"));
    Where = rows.where;
    Repeat = rows.repeat;
    Preview = rows.preview;
    Count = rows.count;
    Buttons = rows.buttons;

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] {
        // Wraps round: after frame 94 of 95 comes frame 0.
        if (banner_)
            previewFrame_ = (previewFrame_ + 1) % banner_->FrameCount();
        ShowPreview();
    });
    timer_->start(kPreviewPeriodMs);

    connect(Text, &QLineEdit::textChanged, this, &BannerDialog::Remake);
    for (QComboBox* box : {Font, Colour, Background, Motion})
        connect(box, &QComboBox::currentIndexChanged, this, &BannerDialog::Remake);
    connect(Hold, &QSpinBox::valueChanged, this, &BannerDialog::Remake);
    // The place changes only where the frames go, not the banner, so a redraw is enough.
    // ShowPreview reads Place() afresh, so a change of Repeat shows by the next tick at the
    // latest.
    connect(Where, &QComboBox::currentIndexChanged, this, &BannerDialog::ShowPreview);
    // Restored once the rows exist to receive the choices. The Remake after it is needed even when
    // nothing was restored, to set the count, the OK button and the preview for the first time.
    RestoreChoices(*this, kBannerChoices);
    Remake();
}

BannerDialog::~BannerDialog() = default;

Placing BannerDialog::Place() const
{
    return PlacingOf(*Where, *Repeat);
}

std::vector<std::string> BannerDialog::Frames() const
{
    return banner_ ? banner_->Frames() : std::vector<std::string>{};
}

int BannerDialog::FrameCount() const
{
    return banner_ ? banner_->FrameCount() : 0;
}

void BannerDialog::Remake()
{
    // Dropped first, so that a failure below leaves no banner made from the old choices.
    banner_.reset();
    previewFrame_ = 0;
    QString problem;
    if (!Text->text().isEmpty()) {
        const std::string face = Font->currentData().toString().toStdString();
        try {
            // Adds an empty slot for a face not seen before. If LoadFont throws, the slot stays
            // empty, which is how the handler tells a font that failed from a banner that did.
            auto& font = fonts_[face];
            if (!font)
                font = std::make_unique<compose::BitmapFont>(compose::LoadFont(face));
            banner_.emplace(*font,
                            compose::BannerOptions{.text = Text->text().toStdString(),
                                                   .colour = LetterOf(*Colour),
                                                   .background = LetterOf(*Background),
                                                   .motion = static_cast<compose::Motion>(Motion->currentData().toInt()),
                                                   .hold = Hold->value()});
        } catch (const Error& e) {
            if (!fonts_[face]) // a font that could not be read is tried again; a banner too long is not its fault
                fonts_.erase(face);
            problem = QString::fromStdString(e.what()) + QLatin1Char('.');
        }
    }
    // A problem takes the place of the count; an empty text is no problem and shows "0 frames".
    const int count = banner_ ? banner_->FrameCount() : 0;
    Count->setText(!problem.isEmpty() ? problem
                       : count == 1   ? QStringLiteral("1 frame")
                                      : QStringLiteral("%1 frames").arg(count));
    // Without a banner OK is disabled, so an empty text or a failed font cannot be accepted with
    // it.
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(banner_.has_value());
    ShowPreview();
}

void BannerDialog::ShowPreview()
{
    // With a document the banner's frame is shown as it would lie at the chosen place; without one
    // it is shown alone, and without a banner the preview gets no frame.
    if (banner_ && document_)
        ShowFrameIn(*Preview,
                    PlacedFrame(*document_, Place(), static_cast<std::size_t>(banner_->FrameCount()),
                                static_cast<std::size_t>(previewFrame_), banner_->Frame(previewFrame_)));
    else if (banner_)
        ShowFrameIn(*Preview, banner_->Frame(previewFrame_));
    else
        ShowFrameIn(*Preview, std::nullopt);
}

void RunTextBanner(Editing& editing)
{
    BannerDialog dialog(editing.window, &editing.document);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Kept before the steps that may fail, so the choices are there next time even if the frames
    // cannot be added. Cancel has already returned and keeps nothing.
    KeepChoices(dialog, kBannerChoices);
    const QString step = QStringLiteral("Text Banner");
    CheckRoomFor(editing, static_cast<std::size_t>(dialog.FrameCount()), dialog.Place(), step); // before they are made
    AddComposedFrames(editing, dialog.Frames(), dialog.Place(), step);
}

} // namespace nightglow::editor
