// Time in a show: held frames (runs of identical lines), the Play menu's pause and go to,
// and the show's length at the pace set.
#include "core/frame_limit.h"
#include "core/holds.h"
#include "editor/document.h"
#include "editor/frame_strip.h"
#include "editor/history.h"
#include "editor/main_window.h"
#include "editor/view_settings.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>
#include <optional>
#include <string>

namespace nightglow::editor {

namespace {

// A whole number from `least` to `most` asked for in a small dialog; nothing when cancelled.
std::optional<int> AskNumber(QWidget* parent, const QString& title, const QString& label, int value, int least,
                             int most)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(title);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::IntInput);
    // The range goes in before the value, since a number box clamps a value to the range it has at
    // that moment.
    dialog.setIntRange(least, most);
    dialog.setIntValue(value);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.intValue();
}

// Makes every run the selection touches `length` lines long, as one step of undo.
void Hold(Editing& editing)
{
    Document& document = editing.document;
    FrameList& frames = document.Frames();
    if (frames.Count() == 0) {
        platform::ShowInformation(editing.window, QStringLiteral("There is nothing to hold."));
        return;
    }
    const int current = document.FrameNumber() - 1;
    const Run held = RunHolding(frames, current);
    // The run at the current frame only supplies the number first offered; the runs changed come
    // from the selection. Its count is 0 where no line is stored, hence the lower bound of 1.
    const std::optional<int> length =
        AskNumber(editing.window, QStringLiteral("Hold"), QStringLiteral("Show the picture for this many frames:"),
                  std::max(held.count, 1), 1, kMostFrames);
    if (!length)
        return;
    const std::vector<Run> runs = RunsHolding(frames, document.SelectedFrames());
    if (runs.empty())
        return;
    // The total is checked before Record opens the undo step, so a refusal comes with neither the
    // list nor the history touched.
    CheckFrameLimit("hold", CountWithHolds(frames, runs, *length));
    const int at = runs.front().first;
    editing.history.Record(QStringLiteral("Hold"), at, runs.back().End() - at, [&] {
        // Changing the lengths can shift the line the user was on; SetHolds returns its index
        // afterwards, and index 6 is shown as frame 7.
        const int moved = SetHolds(frames, runs, *length, current);
        if (moved != current)
            document.GoToFrame(moved + 1);
    });
}

} // namespace

std::vector<Command> TForm1::TimeCommands()
{
    const auto key = [](QKeyCombination keys) { return QList<QKeySequence>{QKeySequence(keys)}; };
    return {
        {.name = "Hold1",
         .caption = QStringLiteral("&Hold…"),
         .keys = key(Qt::CTRL | Qt::Key_H),
         .menu = Menu::edit,
         .run = Hold,
         .separatorBefore = true},
        {.name = "UpdateWholeHold1",
         .caption = QStringLiteral("Update Whole Hold"),
         .keys = key(Qt::CTRL | Qt::ALT | Qt::Key_U),
         .menu = Menu::edit,
         .recording = Recording::lines,
         .run = [this](Editing&) { UpdateWholeHold(); },
         .lines =
             [](Editing& e) {
                 // Must name the same run that UpdateWholeHold replaces, as this range tells which
                 // lines the undo step covers.
                 const Run run = RunHolding(e.document.Frames(), e.document.FrameNumber() - 1);
                 return LineRange{run.first, run.count};
             },
         .step = QStringLiteral("Update Whole Hold")},
        {.name = "GroupHeldFrames1",
         .caption = QStringLiteral("Group Held Frames"),
         .menu = Menu::view,
         .run = [this](Editing&) { SetGroupHeldFrames(GroupHeldFrames1->isChecked()); },
         .checkable = true},
        {.name = "Pause1",
         .caption = QStringLiteral("&Pause"),
         .keys = key(Qt::Key_K),
         .menu = Menu::play,
         .run = [this](Editing&) { PauseOrResume(); }},
        {.name = "GoToFrame1",
         .caption = QStringLiteral("&Go to Frame…"),
         .keys = key(Qt::CTRL | Qt::Key_G),
         .menu = Menu::play,
         .run = [this](Editing&) { GoToFrameAsked(); }},
    };
}

// Needs the panel, CellLabel, Image2, PlayPaceBox, the strip, the document and the
// GroupHeldFrames1 and Pause1 actions to exist already, since it uses them all at once.
void TForm1::BuildTimeControls()
{
    LengthLabel = new QLabel(Panel1);
    LengthLabel->setObjectName(QStringLiteral("LengthLabel"));
    LengthLabel->setGeometry(CellLabel->geometry().adjusted(0, 0, 3, 0));
    LengthLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LengthLabel->lower(); // under the notices
    // It shares the room of the light under the pointer, and gives way while that is named.
    connect(Image2, &platform::TImage::mouseMove, LengthLabel,
            [this] { LengthLabel->setVisible(CellLabel->text().isEmpty()); });
    connect(PlayPaceBox, &QSpinBox::valueChanged, this, [this] { ShowLength(); });

    // Asked afresh at each call, so the answer follows the strip: grouping counts only while the
    // strip can be seen.
    document_->wholeHolds = [this] { return Strip->isVisible() && Strip->Model()->Grouped(); };
    SetGroupHeldFrames(view_settings::Read(view_settings::kGroupHeldFrames, 0, 1, 1) == 1);
    ShowLength();
}

// Serves both the menu item and the start-up code. The check mark, the stored setting and the
// strip's model are set together here, so that they cannot disagree.
void TForm1::SetGroupHeldFrames(bool on)
{
    GroupHeldFrames1->setChecked(on);
    view_settings::Write(view_settings::kGroupHeldFrames, on ? 1 : 0);
    Strip->Model()->SetGrouped(on);
    // Grouping changes which row stands for a frame, so the strip is pointed at the current frame
    // again once the model has changed.
    Strip->FollowFrameNumber(document_->FrameNumber());
}

void TForm1::UpdateWholeHold()
{
    const Run run = RunHolding(document_->Frames(), document_->FrameNumber() - 1);
    if (run.count == 0) {
        UpdateClick(); // no stored frame here: as Update, with its error
        return;
    }
    // One exchange of the whole run, so views hear of it once.
    const std::string line = document_->EncodePicture();
    FrameList lines;
    for (int i = 0; i < run.count; ++i)
        lines.Add(line);
    document_->Frames().SwapRange(run.first, run.count, lines);
}

void TForm1::PauseOrResume()
{
    // Without playback there is nothing to pause, and the key leaves both state and caption alone.
    if (!pace_.Playing())
        return;
    pace_.SetPaused(!pace_.Paused());
    Pause1->setText(pace_.Paused() ? QStringLiteral("&Resume") : QStringLiteral("&Pause"));
}

void TForm1::GoToFrameAsked()
{
    const int count = document_->Frames().Count();
    if (count == 0) {
        platform::ShowInformation(this, QStringLiteral("There is nothing to show."));
        return;
    }
    // The number offered is brought into 1 to count, as the current frame may lie outside the
    // stored ones. std::clamp needs its lower bound no greater than its upper, which the return
    // for an empty list ensures.
    const std::optional<int> number =
        AskNumber(this, QStringLiteral("Go to Frame"), QStringLiteral("Frame (1 to %1):").arg(count),
                  std::clamp(document_->FrameNumber(), 1, count), 1, count);
    if (number)
        document_->GoToFrame(*number);
}

// Has to be called again whenever the frame count, the pace or the playback state changes, as it
// reads all three at the moment of the call.
void TForm1::ShowLength()
{
    LengthLabel->setText(LengthText(document_->Frames().Count(), pace_.FramesPerSecond()));
    // The pause's caption follows the playback, which may have ended by itself.
    Pause1->setText(pace_.Paused() ? QStringLiteral("&Resume") : QStringLiteral("&Pause"));
}

} // namespace nightglow::editor
