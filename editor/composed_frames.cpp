/*
 * Places newly made frames in the document and gives dialogs the widgets to choose and preview
 * that placing. PlacingOf reads the choice back from the boxes; PlacedFrame, CheckRoomFor and
 * AddComposedFrames then work from the same Placing. For frames laid over others, all three plan
 * through OverlayOn, so the preview, the limit check and the edit agree on where the frames start
 * and what lies beneath. The edit itself goes through the history as one step.
 */
#include "editor/composed_frames.h"

#include "core/frame_limit.h"
#include "core/frame_ops.h"
#include "core/looks.h"
#include "editor/document.h"
#include "editor/edit_commands.h"
#include "editor/history.h"

#include "platform/canvas_image.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPixmap>

#include <algorithm>

namespace nightglow::editor {

// Each item carries its Placement as data, and that is what gets read back, so the items' order
// and wording can change freely.
QComboBox* MakePlacementBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("Placement"));
    box->addItem(QStringLiteral("Append to the document"), static_cast<int>(Placement::append));
    box->addItem(QStringLiteral("Insert after the current frame"), static_cast<int>(Placement::insertAfterCurrent));
    box->addItem(QStringLiteral("Replace the document"), static_cast<int>(Placement::replaceDocument));
    box->addItem(QStringLiteral("Over the frames from the current one on"), static_cast<int>(Placement::overFromCurrent));
    return box;
}

QPixmap FramePreview(std::string_view line, QSize size)
{
    return QPixmap::fromImage(
        platform::ToQImage(FramePicture(kLentLook, line)).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QCheckBox* MakeRepeatBox(QWidget* parent, QComboBox& where)
{
    auto* box = new QCheckBox(QStringLiteral("&Repeat them to the last frame"), parent);
    box->setObjectName(QStringLiteral("Repeat"));
    box->setToolTip(
        QStringLiteral("Over the frames, the new frames loop until the last frame instead of playing once"));
    // The lambda holds `where` by reference, so that box must live as long as this one; the
    // connection ends when this box is destroyed.
    const auto follow = [box, &where] {
        box->setEnabled(static_cast<Placement>(where.currentData().toInt()) == Placement::overFromCurrent);
    };
    QObject::connect(&where, &QComboBox::currentIndexChanged, box, follow);
    // The signal comes only with a change, so the first state is set by hand.
    follow();
    return box;
}

// A tick in the disabled box is still reported; the other placements do not look at it.
Placing PlacingOf(const QComboBox& where, const QCheckBox& repeat)
{
    return {.where = static_cast<Placement>(where.currentData().toInt()), .repeat = repeat.isChecked()};
}

FramesRows AddFramesRows(QDialog& dialog, QFormLayout& form, const QString& name)
{
    FramesRows rows{};
    rows.where = MakePlacementBox(&dialog);
    form.addRow(QStringLiteral("Frames &go:"), rows.where);
    rows.repeat = MakeRepeatBox(&dialog, *rows.where);
    form.addRow(rows.repeat);

    rows.preview = new QLabel(&dialog);
    rows.preview->setObjectName(name + QStringLiteral("Preview"));
    // ShowFrameIn scales the picture to the label's size, so this also sets how large the preview
    // is drawn.
    rows.preview->setFixedSize(256, 130); // the lights at half size
    form.addRow(rows.preview);
    rows.count = new QLabel(&dialog);
    rows.count->setObjectName(name + QStringLiteral("Count"));
    form.addRow(rows.count);

    rows.buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form.addRow(rows.buttons);
    QObject::connect(rows.buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(rows.buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return rows;
}

void ShowFrameIn(QLabel& preview, std::optional<std::string_view> line)
{
    const Canvas canvas = line ? FramePicture(kLentLook, *line) : LookCanvas(kLentLook);
    preview.setPixmap(QPixmap::fromImage(
        platform::ToQImage(canvas).scaled(preview.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

namespace {

FrameList ListOf(const std::vector<std::string>& lines)
{
    FrameList frames;
    for (const std::string& line : lines)
        frames.Add(line);
    return frames;
}

// Where frames laid over the frames start: the current frame, or the end when there is none.
int FirstBeneath(const Document& document)
{
    // Frame numbers count from 1 and indices from 0: frame 3 of 5 gives 2. Number 0 gives 0, and a
    // number past the end gives the count, which leaves nothing beneath.
    return std::clamp(document.FrameNumber() - 1, 0, document.Frames().Count());
}

// The frames beneath are those from the start to the end of the document: at frame 3 of 5, 5 - 2 =
// 3.
Overlay OverlayOn(const Document& document, std::size_t made, bool repeat)
{
    return Overlay(made, static_cast<std::size_t>(document.Frames().Count() - FirstBeneath(document)), repeat);
}

void LayOverFrames(Editing& editing, const std::vector<std::string>& lines, bool repeat, const QString& text)
{
    const FrameList& document = editing.document.Frames();
    const int at = FirstBeneath(editing.document);
    const Overlay plan = OverlayOn(editing.document, lines.size(), repeat);
    // The new lines are composed in full from the document's present frames before the history
    // changes any of them.
    FrameList frames =
        ListOf(LayOver(lines, 'A', plan, [&](std::size_t i) { return document.Get(at + static_cast<int>(i)); }));
    // The covered lines are replaced by the composed ones, whose number may differ; at + 1 is the
    // first of them as a frame number.
    editing.history.Apply(text, std::make_unique<SpliceChange>(at, static_cast<int>(plan.beneath), std::move(frames)),
                          at + 1);
}

} // namespace

std::string PlacedFrame(const Document& document, const Placing& placing, std::size_t made, std::size_t f,
                        std::string_view line)
{
    if (placing.where != Placement::overFromCurrent || made == 0)
        return std::string(line);
    const Overlay plan = OverlayOn(document, made, placing.repeat);
    // With nothing beneath there is no line to read, and the frame is shown as it was made.
    if (plan.beneath == 0)
        return std::string(line);
    // UnderOf counts from the first frame beneath, so the start has to be added to get the
    // document's index.
    return LayOverLine(line, 'A', document.Frames().Get(FirstBeneath(document) + static_cast<int>(plan.UnderOf(f))));
}

// Works out the length the document would have and leaves the verdict to CheckFrameLimit. Laid
// over, the covered frames go out and the laid ones come in: 10 frames with 3 beneath and 5 laid
// make 10 - 3 + 5 = 12.
void CheckRoomFor(const Editing& editing, std::size_t made, const Placing& placing, const QString& text)
{
    // Widened before the sum, so a large `made` does not overflow an int.
    const auto count = static_cast<long long>(editing.document.Frames().Count());
    long long after = count + static_cast<long long>(made);
    if (placing.where == Placement::replaceDocument) {
        after = static_cast<long long>(made);
    } else if (placing.where == Placement::overFromCurrent) {
        const Overlay plan = OverlayOn(editing.document, made, placing.repeat);
        after = count - static_cast<long long>(plan.beneath) + static_cast<long long>(plan.laid);
    }
    CheckFrameLimit(text.toLower().toStdString(), after);
}

void AddComposedFrames(Editing& editing, const std::vector<std::string>& lines, const Placing& placing,
                       const QString& text)
{
    if (lines.empty())
        return;
    // Raised before the switch, so an error leaves the document and its history untouched.
    CheckRoomFor(editing, lines.size(), placing, text);
    const int count = editing.document.Frames().Count();
    switch (placing.where) {
    case Placement::append:
        InsertFrames(editing, count, ListOf(lines), text);
        break;
    case Placement::insertAfterCurrent:
        // The current frame's number is also the index just after it: at frame 3 the new frames
        // start at index 3 and become frame 4 onwards. Number 0 puts them at the front.
        InsertFrames(editing, std::clamp(editing.document.FrameNumber(), 0, count), ListOf(lines), text);
        break;
    case Placement::replaceDocument:
        ReplaceDocument(editing, ListOf(lines), text);
        break;
    case Placement::overFromCurrent:
        LayOverFrames(editing, lines, placing.repeat, text);
        break;
    }
}

} // namespace nightglow::editor
