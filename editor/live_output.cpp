/*
 * Mirrors the document's picture to the lights for as long as feed_ exists; that pointer is the
 * on/off state. A picture change arms a timer, whose SendPicture samples the lights' colours from
 * the canvas, maps them through lights_ and hands them to the feed. What the feed reports comes
 * back through ShowStatus to the status bar. Start builds target, mapping and feed in that order
 * and expects no feed to be running, which SetSending and AskSettings see to.
 */
#include "editor/live_output.h"

#include "core/colors.h"
#include "core/error.h"
#include "core/frame_codec.h"
#include "core/grid.h"
#include "editor/document.h"
#include "editor/live_output_dialog.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <array>

namespace nightglow::editor {

namespace {

constexpr int kLampSize = 9;

QPixmap Lamp(const QColor& colour)
{
    QPixmap lamp(kLampSize, kLampSize);
    // A new pixmap's contents are undefined, so the corners outside the circle must be cleared
    // first.
    lamp.fill(Qt::transparent);
    QPainter painter(&lamp);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(0, 0, kLampSize, kLampSize);
    return lamp;
}

} // namespace

LiveOutput::LiveOutput(Document& document, QWidget* statusBar, const QRect& where)
    : document_(document), settings_(live::LoadLiveSettings())
{
    Status = new QWidget(statusBar);
    Status->setObjectName(QStringLiteral("LiveStatus"));
    Status->setGeometry(where);
    Status->setAutoFillBackground(true); // covers what is under it while it shows
    StatusLamp = new QLabel(Status);
    StatusLamp->setObjectName(QStringLiteral("LiveStatusLamp"));
    StatusLamp->setGeometry(0, (where.height() - kLampSize) / 2, kLampSize, kLampSize);
    StatusText = new QLabel(Status);
    StatusText->setObjectName(QStringLiteral("LiveStatusText"));
    // Starts 4 pixels right of the lamp and takes the rest: a width of 200 leaves 187 from x = 13.
    StatusText->setGeometry(kLampSize + 4, 0, where.width() - kLampSize - 4, where.height());
    Status->hide();

    pictureTimer_.setSingleShot(true);
    // Fires when control is back in the event loop, so ten changes made by one handler send one
    // picture, the last.
    pictureTimer_.setInterval(0);
    connect(&pictureTimer_, &QTimer::timeout, this, &LiveOutput::SendPicture);
    connect(&document_, &Document::pictureChanged, this, [this] {
        if (feed_ && !pictureTimer_.isActive())
            pictureTimer_.start();
    });
}

LiveOutput::~LiveOutput() = default;

bool LiveOutput::SetSending(bool on, QWidget* window)
{
    if (!on) {
        feed_.reset(); // the lights go black
        pictureTimer_.stop();
        Status->hide();
        return false;
    }
    if (feed_)
        return true;
    try {
        // Called just to see whether it raises; Start fetches the target itself.
        settings_.CheckedTarget();
    } catch (const Error&) {
        AskSettings(window); // no target yet, or one the store spoilt
    }
    // AskSettings restarts only what was sending before, so a target first chosen there is put to
    // use here. If the dialog was cancelled, Start returns without a feed and the answer is false.
    if (!feed_)
        Start();
    return Sending();
}

void LiveOutput::AskSettings(QWidget* window)
{
    // Noted before the reset, since Sending looks at feed_. Accepted or cancelled, sending then
    // resumes with whatever settings_ holds.
    const bool sending = Sending();
    feed_.reset(); // the dialog's test pattern has the lights meanwhile
    LiveOutputDialog dialog(settings_, window);
    if (dialog.exec() == QDialog::Accepted) {
        settings_ = dialog.Values();
        live::SaveLiveSettings(settings_);
    }
    if (sending)
        Start();
}

void LiveOutput::Start()
{
    try {
        target_ = settings_.CheckedTarget();
    } catch (const Error&) {
        return; // the dialog was cancelled without a target
    }
    lights_ = std::make_unique<live::FrameLights>(settings_.layout,
                                                  live::LightMapping(settings_.brightness, settings_.gamma));
    // The number tells feeds apart, because a status can still be queued when its feed is gone. If
    // feed 1 reports and feed 2 starts before the report is delivered, 1 no longer equals
    // feedNumber_ and it is dropped; after switching off, the test of feed_ drops it. invokeMethod
    // moves the work to this object's thread, the one allowed to touch the labels.
    const int number = ++feedNumber_;
    feed_ = std::make_unique<live::LightsFeed>(target_, lights_->Lights(), settings_.timeout,
                                               [this, number](const live::LightsFeed::Status& status) {
                                                   QMetaObject::invokeMethod(this, [this, number, status] {
                                                       if (number == feedNumber_ && feed_)
                                                           ShowStatus(status);
                                                   });
                                               });
    StatusLamp->setPixmap(Lamp(Qt::gray)); // until the host is found
    StatusText->setText(QString::fromStdString(target_.Text()));
    StatusText->setToolTip(QStringLiteral("Finding %1…").arg(QString::fromStdString(target_.host)));
    Status->show();
    Status->raise();
    // Sends the current picture now, or the lights would wait for its next change.
    SendPicture();
}

void LiveOutput::SendPicture()
{
    if (!feed_ || !document_.HasPicture())
        return;
    const Canvas& picture = document_.Picture();
    std::array<TColor, kGridCells> colours;
    for (std::size_t p = 0; p < kCellOrder.size(); ++p)
        colours[p] = LightColour(picture, kCellOrder[p]);
    feed_->Show(lights_->Colours(colours));
}

void LiveOutput::ShowStatus(const live::LightsFeed::Status& status)
{
    const QString where = QString::fromStdString(target_.Text());
    if (status.problem.empty()) {
        StatusLamp->setPixmap(Lamp(QColor(0, 128, 0)));
        StatusText->setText(where);
        StatusText->setToolTip(QStringLiteral("Sending to the lights at %1").arg(where));
        return;
    }
    // The problem is not empty here, so its first letter can be raised: "no answer" becomes "No
    // answer", followed by the target.
    QString problem = QString::fromStdString(status.problem);
    problem[0] = problem[0].toUpper();
    StatusLamp->setPixmap(Lamp(QColor(255, 0, 0)));
    StatusText->setText(problem + QLatin1String(": ") + where);
    StatusText->setToolTip(QString::fromStdString(status.message));
}

} // namespace nightglow::editor
