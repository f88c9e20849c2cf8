/*
 * Edits the Live Output settings and tries them on the real lights before they are accepted. The
 * constructor fills the controls from the given settings and Values reads them back, for the check
 * in accept, for the test pattern and for the caller after OK. The target's URL and the protocol
 * box describe the same scheme, and TargetEdited and ProtocolChosen keep them in step, one for
 * each direction. The test pattern has a feed of its own, stepped by a timer, and done ends it
 * however the dialog closes.
 */
#include "editor/live_output_dialog.h"

#include "core/error.h"
#include "live/frame_lights.h"
#include "live/lights_feed.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace nightglow::editor {

namespace {

constexpr int kPatternPeriodMs = 20; // 50 lights a second, nightglow-send's pace

struct Scheme {
    const char* caption;
    const char* scheme;
};
// The scheme is both the item's data and the text before "://" in the target. The first entry is
// what the box shows when the target names none of these.
constexpr Scheme kSchemes[] = {{"DDP", "ddp"}, {"E1.31 (sACN)", "e131"}, {"Art-Net", "artnet"}, {"WLED", "wled"}};

QString SchemeOf(const QString& url)
{
    const qsizetype end = url.indexOf(QLatin1String("://"));
    return end < 0 ? QString() : url.left(end);
}

QSpinBox* SpinBox(QWidget* parent, const char* name, int min, int max, int value, const QString& suffix = {})
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // The range goes before the value: a new spin box ends at 99 and would cut a timeout of 255
    // down to that. A setting outside the range is clamped to it.
    box->setRange(min, max);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

QComboBox* ComboBox(QWidget* parent, const char* name, std::initializer_list<std::pair<const char*, int>> items,
                    int chosen)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    for (const auto& [caption, value] : items)
        box->addItem(QString::fromUtf8(caption), value);
    // findData gives -1 for a value not in the list, which becomes the first item: a rotation of
    // 45 would show as 0°.
    box->setCurrentIndex(std::max(0, box->findData(chosen)));
    return box;
}

// A row's caption whose key goes to the first of its controls.
QLabel* Caption(QWidget* parent, const char* text, QWidget* buddy)
{
    auto* caption = new QLabel(QString::fromUtf8(text), parent);
    // QFormLayout makes a field the label's buddy by itself only when the field is a widget; the
    // rows using this are layouts.
    caption->setBuddy(buddy);
    return caption;
}

QHBoxLayout* Row(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    // The stretch takes the spare width, so the controls stay together at the left.
    row->addStretch(1);
    return row;
}

} // namespace

LiveOutputDialog::LiveOutputDialog(const live::LiveSettings& settings, QWidget* parent) : QDialog(parent)
{
    using live::WiringLayout;
    setObjectName(QStringLiteral("LiveOutputDialog"));
    setWindowTitle(QStringLiteral("Live Output"));
    const WiringLayout& layout = settings.layout;
    auto* form = new QFormLayout(this);

    Target = new QLineEdit(QString::fromStdString(settings.target), this);
    Target->setObjectName(QStringLiteral("LiveTarget"));
    Target->setPlaceholderText(QStringLiteral("ddp://matrix.local"));
    Target->setMinimumWidth(260);
    form->addRow(QStringLiteral("&Target:"), Target);
    Protocol = new QComboBox(this);
    Protocol->setObjectName(QStringLiteral("LiveProtocol"));
    for (const Scheme& s : kSchemes)
        Protocol->addItem(QString::fromLatin1(s.caption), QString::fromLatin1(s.scheme));
    form->addRow(QStringLiteral("&Protocol:"), Protocol);
    // Picks the protocol from the stored URL. The handler that uses Timeout is connected further
    // down, once that box exists.
    TargetEdited();

    MatrixWidth = SpinBox(this, "LiveWidth", 1, WiringLayout::kMaxSide, layout.width);
    MatrixHeight = SpinBox(this, "LiveHeight", 1, WiringLayout::kMaxSide, layout.height);
    auto* by = new QLabel(QStringLiteral("×"), this);
    form->addRow(Caption(this, "Matrix &size:", MatrixWidth), Row({MatrixWidth, by, MatrixHeight}));
    First = ComboBox(this, "LiveFirst",
                     {{"Top left", static_cast<int>(live::Corner::topLeft)},
                      {"Top right", static_cast<int>(live::Corner::topRight)},
                      {"Bottom left", static_cast<int>(live::Corner::bottomLeft)},
                      {"Bottom right", static_cast<int>(live::Corner::bottomRight)}},
                     static_cast<int>(layout.first));
    form->addRow(QStringLiteral("&First light:"), First);
    Wired = ComboBox(this, "LiveWired", {{"Row by row", 0}, {"Column by column", 1}}, layout.columns ? 1 : 0);
    Serpentine = new QCheckBox(QStringLiteral("S&erpentine"), this);
    Serpentine->setObjectName(QStringLiteral("LiveSerpentine"));
    Serpentine->setChecked(layout.serpentine);
    form->addRow(Caption(this, "&Wired:", Wired), Row({Wired, Serpentine}));
    Rotate = ComboBox(this, "LiveRotate", {{"0°", 0}, {"90°", 90}, {"180°", 180}, {"270°", 270}}, layout.rotation);
    form->addRow(QStringLiteral("&Rotate grid:"), Rotate);
    Centred = new QCheckBox(QStringLiteral("&Centred"), this);
    Centred->setObjectName(QStringLiteral("LiveCentred"));
    // A layout without an offset is the centred one; the boxes then start at 0, 0.
    Centred->setChecked(!layout.offset);
    const WiringLayout::Offset offset = layout.offset.value_or(WiringLayout::Offset{0, 0});
    OffsetColumn = SpinBox(this, "LiveOffsetColumn", -WiringLayout::kMaxSide, WiringLayout::kMaxSide, offset.column);
    OffsetRow = SpinBox(this, "LiveOffsetRow", -WiringLayout::kMaxSide, WiringLayout::kMaxSide, offset.row);
    OffsetColumn->setPrefix(QStringLiteral("column "));
    OffsetRow->setPrefix(QStringLiteral("row "));
    form->addRow(Caption(this, "Grid shown &from:", Centred), Row({Centred, OffsetColumn, OffsetRow}));
    const auto offsetShown = [this] {
        // The disabled boxes keep their numbers, so unticking Centred brings them back.
        OffsetColumn->setEnabled(!Centred->isChecked());
        OffsetRow->setEnabled(!Centred->isChecked());
    };
    connect(Centred, &QCheckBox::toggled, this, offsetShown);
    offsetShown();

    Brightness = SpinBox(this, "LiveBrightness", 0, 100, settings.brightness, QStringLiteral(" %"));
    form->addRow(QStringLiteral("&Brightness:"), Brightness);
    Gamma = new QDoubleSpinBox(this);
    Gamma->setObjectName(QStringLiteral("LiveGamma"));
    Gamma->setRange(0.1, 5.0);
    Gamma->setSingleStep(0.1);
    Gamma->setDecimals(2);
    // Rounded to the two decimals of the box, so a stored 2.234 is shown, and read back by Values,
    // as 2.23.
    Gamma->setValue(settings.gamma);
    Gamma->setToolTip(QStringLiteral("1 for none"));
    form->addRow(QStringLiteral("&Gamma:"), Gamma);
    Timeout = SpinBox(this, "LiveTimeout", 1, 255, settings.timeout, QStringLiteral(" s"));
    Timeout->setToolTip(QStringLiteral("How long a WLED matrix waits for frames before it goes back to its own effects"));
    form->addRow(QStringLiteral("WLED time&out:"), Timeout);

    Problem = new QLabel(this);
    Problem->setObjectName(QStringLiteral("LiveProblem"));
    Problem->setWordWrap(true);
    Problem->setStyleSheet(QStringLiteral("color: #800000"));
    form->addRow(Problem);

    TestPattern = new QPushButton(QStringLiteral("Test &Pattern"), this);
    TestPattern->setObjectName(QStringLiteral("LiveTestPattern"));
    TestPattern->setCheckable(true);
    // Keeps Enter from pressing this button in place of OK.
    TestPattern->setAutoDefault(false);
    TestPattern->setToolTip(QStringLiteral("Lights the lights one by one in wiring order"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The action role neither accepts nor rejects, so the dialog stays open while the pattern
    // runs.
    buttons->addButton(TestPattern, QDialogButtonBox::ActionRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(TestPattern, &QPushButton::toggled, this, &LiveOutputDialog::RunTestPattern);
    // activated and textEdited report the user's own actions, not setCurrentIndex or setText. With
    // currentIndexChanged and textChanged here, the two handlers would set each other off. The
    // timeout below does follow currentIndexChanged, as it depends on the protocol whichever way
    // that was chosen.
    connect(Protocol, &QComboBox::activated, this, &LiveOutputDialog::ProtocolChosen);
    connect(Target, &QLineEdit::textEdited, this, &LiveOutputDialog::TargetEdited);
    connect(Protocol, &QComboBox::currentIndexChanged, this,
            [this] { Timeout->setEnabled(Protocol->currentData().toString() == QLatin1String("wled")); });
    Timeout->setEnabled(Protocol->currentData().toString() == QLatin1String("wled"));

    patternTimer_ = new QTimer(this);
    patternTimer_->setInterval(kPatternPeriodMs);
    // Uses pattern_ and patternLights_ unchecked, so the timer may run only while both exist;
    // RunTestPattern starts it last and stops it first.
    connect(patternTimer_, &QTimer::timeout, this, [this] { pattern_->Show(patternLights_->WalkingLight(patternStep_++)); });
}

LiveOutputDialog::~LiveOutputDialog() = default;

// A URL typed with its scheme chooses the protocol; one without keeps the protocol chosen.
void LiveOutputDialog::TargetEdited()
{
    const int index = Protocol->findData(SchemeOf(Target->text()));
    if (index >= 0)
        Protocol->setCurrentIndex(index);
}

// The protocol chosen becomes the URL's scheme.
void LiveOutputDialog::ProtocolChosen(int index)
{
    const QString text = Target->text();
    const qsizetype end = text.indexOf(QLatin1String("://"));
    const QString rest = end < 0 ? text : text.mid(end + 3);
    Target->setText(Protocol->itemData(index).toString() + QLatin1String("://") + rest);
}

live::LiveSettings LiveOutputDialog::Values() const
{
    live::LiveSettings settings;
    const QString target = Target->text().trimmed();
    settings.target = (target.isEmpty() || !SchemeOf(target).isEmpty()
                           ? target
                           : Protocol->currentData().toString() + QLatin1String("://") + target)
                          .toStdString();
    settings.brightness = Brightness->value();
    settings.gamma = Gamma->value();
    // Fits the byte, since the box runs from 1 to 255.
    settings.timeout = static_cast<std::uint8_t>(Timeout->value());
    live::WiringLayout& layout = settings.layout;
    layout.width = MatrixWidth->value();
    layout.height = MatrixHeight->value();
    layout.first = static_cast<live::Corner>(First->currentData().toInt());
    layout.columns = Wired->currentData().toInt() == 1;
    layout.serpentine = Serpentine->isChecked();
    layout.rotation = Rotate->currentData().toInt();
    // With Centred ticked the offset is left as a new LiveSettings has it, whatever the disabled
    // boxes hold.
    if (!Centred->isChecked())
        layout.offset = live::WiringLayout::Offset{OffsetColumn->value(), OffsetRow->value()};
    return settings;
}

void LiveOutputDialog::Refuse(const QString& why)
{
    Problem->setText(why);
    Target->setFocus();
}

void LiveOutputDialog::accept()
{
    try {
        // Called for the error it raises on a target that cannot be used; the dialog then stays
        // open with the reason shown, and the caller never receives such settings.
        Values().CheckedTarget();
    } catch (const Error& e) {
        Refuse(QString::fromStdString(e.what()) + QLatin1Char('.'));
        return;
    }
    QDialog::accept();
}

void LiveOutputDialog::done(int result)
{
    // OK, Cancel, Esc and the window's close button all end up here. Unticking runs
    // RunTestPattern(false), so the pattern's feed is gone before exec returns and the caller
    // starts its own.
    TestPattern->setChecked(false);
    QDialog::done(result);
}

void LiveOutputDialog::RunTestPattern(bool on)
{
    // Stopped before the feed goes, because a tick would dereference pattern_.
    patternTimer_->stop();
    pattern_.reset(); // the lights go black
    // Counted on stopping as well as on starting: a pattern started as 1 makes the number 2 when
    // it stops, so a status of feed 1 still in the queue no longer matches and cannot overwrite
    // the problem text.
    ++patternFeed_;
    if (!on)
        return;
    // A snapshot: edits made while the pattern runs take effect when the button is released and
    // pressed again.
    const live::LiveSettings settings = Values();
    try {
        const live::Target target = settings.CheckedTarget();
        patternLights_ = std::make_unique<live::FrameLights>(
            settings.layout, live::LightMapping(settings.brightness, settings.gamma));
        // Built after the mapping, which supplies the number of lights. The callback carries its
        // own copy of the feed number and passes the status to the dialog's thread, where an empty
        // message clears the label.
        pattern_ = std::make_unique<live::LightsFeed>(
            target, patternLights_->Lights(), settings.timeout, [this, feed = patternFeed_](const live::LightsFeed::Status& status) {
                QMetaObject::invokeMethod(this, [this, feed, status] {
                    if (feed == patternFeed_)
                        Problem->setText(QString::fromStdString(status.message.empty() ? "" : status.message + "."));
                });
            });
    } catch (const Error& e) {
        Refuse(QString::fromStdString(e.what()) + QLatin1Char('.'));
        // Re-enters this method with false, which finds nothing to stop and leaves the text set by
        // Refuse in place.
        TestPattern->setChecked(false);
        return;
    }
    Problem->clear();
    // Each run begins at step 0; at 20 ms a step, 256 steps take 5.12 seconds.
    patternStep_ = 0;
    patternTimer_->start();
}

} // namespace nightglow::editor
