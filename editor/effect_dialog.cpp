/*
 * Lets the user set up a generated effect, plays it in a preview and puts the finished frames into
 * the document. Changing an option leads to Remake, which reads the widgets and starts a new
 * effect; options_ and running_ are then both set, or both empty when the input is refused. The
 * timer takes one line a tick from running_ into line_, and ShowPreview draws it. RunEffect passes
 * the accepted options to MakeEffectInto, which starts the effect afresh, so how far the preview
 * got has no bearing on the result.
 */
#include "editor/effect_dialog.h"

#include "compose/options.h"
#include "core/colors.h"
#include "core/error.h"
#include "core/frame_limit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace nightglow::editor {

namespace {

// Ten preview frames a second.
constexpr int kPreviewPeriodMs = 100;
// For 1000 frames that makes 16 stops, at frames 0, 64 and so on up to 960.
constexpr int kFramesBetweenProgress = 64; // the window is kept alive this often while making

QString LampNames(std::string_view letters)
{
    QStringList names;
    // The letter gives the index, A being 0 and D being 3, so kLamps must stay in letter order.
    // The letters have to be capitals that the table covers, as the index is not checked.
    for (char letter : letters)
        names << QString::fromLatin1(kLamps[static_cast<std::size_t>(letter - 'A')].name);
    return names.join(QStringLiteral(", "));
}

// The letters of "red, yellow" or "D C" (names or letters, by commas or spaces); Error for a word
// that names no lamp.
std::string LampLetters(const QString& text)
{
    std::string letters;
    // A run of commas and spaces counts as one separator. Order and repeats are kept, and an empty
    // text gives no letters.
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
        const auto named = std::find_if(kLamps.begin(), kLamps.end(), [&word](const Lamp& lamp) {
            return word.compare(QLatin1String(lamp.name), Qt::CaseInsensitive) == 0
                || word.compare(QChar::fromLatin1(lamp.letter), Qt::CaseInsensitive) == 0;
        });
        // Remake catches this and shows the message where the frame count usually stands.
        if (named == kLamps.end())
            throw Error("'" + word.toStdString() + "' is no lamp");
        // The table's own letter is added, not the typed one, so "d" and "D" give the same result.
        letters += named->letter;
    }
    return letters;
}

} // namespace

// Sets all starting values before connecting any signal, so that Remake never runs on a half-built
// dialog; ChooseEffect at the end then fills the preview once. Without a document the preview
// shows the effect alone.
EffectDialog::EffectDialog(QWidget* parent, const Document* document) : QDialog(parent), document_(document)
{
    setObjectName(QStringLiteral("EffectDialog"));
    setWindowTitle(QStringLiteral("Effect"));
    const EffectOptions defaults;
    auto* form = new QFormLayout(this);

    Kind = new QComboBox(this);
    Kind->setObjectName(QStringLiteral("EffectKind"));
    // The capitalised caption is only for show; the item's data keeps the exact name that
    // EffectName returns for the lookup.
    for (const EffectInfo& info : Effects()) {
        QString caption = QString::fromLatin1(info.name);
        caption[0] = caption[0].toUpper();
        Kind->addItem(caption, QString::fromLatin1(info.name));
    }
    form->addRow(QStringLiteral("&Effect:"), Kind);
    About = new QLabel(this);
    About->setObjectName(QStringLiteral("EffectAbout"));
    About->setWordWrap(true);
    form->addRow(About);

    FrameCount = new QSpinBox(this);
    FrameCount->setObjectName(QStringLiteral("EffectFrames"));
    FrameCount->setRange(1, kMostFrames);
    FrameCount->setValue(defaults.frames);
    form->addRow(QStringLiteral("&Frames:"), FrameCount);

    Seed = new QSpinBox(this);
    Seed->setObjectName(QStringLiteral("EffectSeed"));
    Seed->setRange(0, compose::kMaxSeed);
    Seed->setValue(static_cast<int>(defaults.seed));
    form->addRow(QStringLiteral("S&eed:"), Seed);

    Lamps = new QLineEdit(this);
    Lamps->setObjectName(QStringLiteral("EffectLamps"));
    form->addRow(QStringLiteral("&Lamps:"), Lamps);

    Speed = new QDoubleSpinBox(this);
    Speed->setObjectName(QStringLiteral("EffectSpeed"));
    Speed->setDecimals(2);
    // The box shows a factor while the options hold hundredths: 1.50 here is 150 there.
    Speed->setRange(kMinEffectSpeed / 100.0, kMaxEffectSpeed / 100.0);
    Speed->setSingleStep(0.1);
    Speed->setValue(defaults.speed / 100.0);
    Speed->setSuffix(QStringLiteral(" × its own pace"));
    form->addRow(QStringLiteral("&Speed:"), Speed);

    Dither = new QCheckBox(QStringLiteral("&Dither between neighbouring lamps"), this);
    Dither->setObjectName(QStringLiteral("EffectDither"));
    Dither->setChecked(defaults.dither);
    form->addRow(Dither);

    // Must come before ChooseEffect, because Remake writes to the count, the buttons and the
    // preview made here.
    const FramesRows rows = AddFramesRows(*this, *form, QStringLiteral("Effect"));
    Where = rows.where;
    Repeat = rows.repeat;
    Preview = rows.preview;
    Count = rows.count;
    Buttons = rows.buttons;

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] {
        // The timer goes on ticking while the options are refused; there is just nothing to play.
        if (!running_)
            return;
        // Past the last frame the preview starts over, so it shows just the frames OK makes.
        if (++previewFrame_ == options_->frames) {
            // The effect is only ever stepped forward with Next, so going back to the first frame
            // means starting it again. With 100 frames, previewFrame_ runs from 0 to 99 and then
            // returns to 0.
            previewFrame_ = 0;
            running_ = StartEffect(EffectName(), *options_);
        }
        line_ = running_->Next();
        ShowPreview();
    });
    timer_->start(kPreviewPeriodMs);

    connect(Kind, &QComboBox::currentIndexChanged, this, &EffectDialog::ChooseEffect);
    connect(Lamps, &QLineEdit::textChanged, this, &EffectDialog::Remake);
    connect(FrameCount, &QSpinBox::valueChanged, this, &EffectDialog::Remake);
    connect(Seed, &QSpinBox::valueChanged, this, &EffectDialog::Remake);
    connect(Speed, &QDoubleSpinBox::valueChanged, this, &EffectDialog::Remake);
    connect(Dither, &QCheckBox::toggled, this, &EffectDialog::Remake);
    // Placement does not change what the effect makes, so the current line is drawn again without
    // a restart.
    connect(Where, &QComboBox::currentIndexChanged, this, &EffectDialog::ShowPreview);
    ChooseEffect();
    FrameCount->setFocus();
    FrameCount->selectAll();
}

EffectDialog::~EffectDialog() = default;

std::string EffectDialog::EffectName() const
{
    return Kind->currentData().toString().toStdString();
}

std::optional<EffectOptions> EffectDialog::Options() const
{
    return options_;
}

Placing EffectDialog::Place() const
{
    return PlacingOf(*Where, *Repeat);
}

void EffectDialog::ChooseEffect()
{
    // Dereferenced without a test because the name comes from the list that filled Kind.
    const EffectInfo& info = *FindEffect(EffectName());
    QString summary = QString::fromLatin1(info.summary);
    summary[0] = summary[0].toUpper();
    About->setText(QStringLiteral("%1. Lamps: %2.").arg(summary, QString::fromLatin1(info.lamps)));
    // The effect's own lamps, to change; setting them remakes the preview unless they are the same.
    const QString lamps = LampNames(info.defaultLamps);
    // textChanged is sent only when the text differs. With equal lamps setText would do nothing
    // and the previous effect would play on, hence the direct call.
    if (Lamps->text() == lamps)
        Remake();
    else
        Lamps->setText(lamps);
}

void EffectDialog::Remake()
{
    // Cleared before anything can throw, so refused input leaves no old effect running and no old
    // options for OK.
    options_.reset();
    running_.reset();
    previewFrame_ = 0;
    try {
        // Rounded, since the product can fall just short: 1.15 × 100 comes to 114.99… in floating
        // point, which a plain cast would make 114.
        const EffectOptions options{.frames = FrameCount->value(),
                                    .seed = static_cast<std::uint64_t>(Seed->value()),
                                    .lamps = LampLetters(Lamps->text()),
                                    .speed = static_cast<int>(std::lround(Speed->value() * 100)),
                                    .dither = Dither->isChecked()};
        running_ = StartEffect(EffectName(), options);
        // Stored only once StartEffect has accepted them, so options_ holding a value means that
        // the effect can be started with it.
        options_ = options;
        line_ = running_->Next();
    } catch (const Error& e) {
        Count->setText(QString::fromStdString(e.what()) + QLatin1Char('.'));
    }
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(options_.has_value());
    ShowPreview();
}

void EffectDialog::ShowPreview()
{
    // Over a document the line is laid on the frame it would land on; otherwise it is drawn alone,
    // or the preview is emptied when nothing runs.
    if (running_ && document_)
        ShowFrameIn(*Preview,
                    PlacedFrame(*document_, Place(), static_cast<std::size_t>(options_->frames),
                                static_cast<std::size_t>(previewFrame_), line_));
    else
        ShowFrameIn(*Preview, running_ ? std::optional<std::string_view>(line_) : std::nullopt);
    // Written only while an effect runs, so the error text Remake has just set stays readable.
    if (running_)
        Count->setText(QStringLiteral("Frame %1 of %2").arg(previewFrame_ + 1).arg(options_->frames));
}

void RunEffect(Editing& editing)
{
    EffectDialog dialog(editing.window, &editing.document);
    if (dialog.exec() == QDialog::Accepted && dialog.Options())
        MakeEffectInto(editing, dialog.EffectName(), *dialog.Options(), dialog.Place());
}

bool MakeEffectInto(Editing& editing, const std::string& name, const EffectOptions& options, const Placing& placing,
                    std::chrono::milliseconds showAfter)
{
    // The effect is started and the room checked before any frame is made, so a refusal by either
    // leaves the document untouched.
    const auto effect = StartEffect(name, options);
    CheckRoomFor(editing, static_cast<std::size_t>(options.frames), placing, QStringLiteral("Effect"));
    QProgressDialog progress(QStringLiteral("Making %1 frames of %2…").arg(options.frames).arg(QString::fromStdString(name)),
                             QStringLiteral("Cancel"), 0, options.frames, editing.window);
    progress.setObjectName(QStringLiteral("EffectProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(static_cast<int>(showAfter.count()));
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(options.frames));
    for (int frame = 0; frame < options.frames; ++frame) {
        if (frame % kFramesBetweenProgress == 0) {
            progress.setValue(frame); // lets the window repaint and the dialog show and be cancelled
            // The lines are still only in `lines`, so stopping here needs nothing undone.
            if (progress.wasCanceled())
                return false;
        }
        lines.push_back(effect->Next());
    }
    // The loop never sets the maximum, at which the dialog would close by itself: for 100 frames
    // the last value is 64. It is closed here before the document changes.
    progress.reset();
    AddComposedFrames(editing, lines, placing, QStringLiteral("Effect"));
    return true;
}

} // namespace nightglow::editor
