#include "editor/composed_frames.h"

#include "core/frame_limit.h"
#include "core/frame_ops.h"
#include "core/looks.h"
#include "editor/document.h"
#include "editor/edit_commands.h"
#include "editor/history.h"

#include "platform/canvas_image.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPixmap>

#include <algorithm>

namespace nightglow::editor {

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

Placement PlacementOf(const QComboBox& box)
{
    return static_cast<Placement>(box.currentData().toInt());
}

FramesRows AddFramesRows(QDialog& dialog, QFormLayout& form, const QString& name)
{
    FramesRows rows{};
    rows.where = MakePlacementBox(&dialog);
    form.addRow(QStringLiteral("Frames &go:"), rows.where);

    rows.preview = new QLabel(&dialog);
    rows.preview->setObjectName(name + QStringLiteral("Preview"));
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
    return std::clamp(document.FrameNumber() - 1, 0, document.Frames().Count());
}

// The frames beneath that `made` frames laid over the frames take the place of.
int FramesBeneath(const Document& document, std::size_t made)
{
    return static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(document.Frames().Count() - FirstBeneath(document)), made));
}

void LayOverFrames(Editing& editing, const std::vector<std::string>& lines, const QString& text)
{
    const FrameList& document = editing.document.Frames();
    const int at = FirstBeneath(editing.document);
    // Only the frames the made ones lie on: all from `at` on when there are fewer.
    const int beneath = FramesBeneath(editing.document, lines.size());
    std::vector<std::string> scene;
    scene.reserve(static_cast<std::size_t>(beneath));
    for (int i = at; i < at + beneath; ++i)
        scene.emplace_back(document.Get(i));
    FrameList frames = ListOf(scene.empty() ? lines : LayOver(lines, 'A', scene));
    editing.history.Apply(text, std::make_unique<SpliceChange>(at, beneath, std::move(frames)), at + 1);
}

} // namespace

void CheckRoomFor(const Editing& editing, std::size_t made, Placement placement, const QString& text)
{
    const auto count = static_cast<long long>(editing.document.Frames().Count());
    long long after = count + static_cast<long long>(made);
    if (placement == Placement::replaceDocument)
        after = static_cast<long long>(made);
    else if (placement == Placement::overFromCurrent)
        after -= FramesBeneath(editing.document, made);
    CheckFrameLimit(text.toLower().toStdString(), after);
}

void AddComposedFrames(Editing& editing, const std::vector<std::string>& lines, Placement placement,
                       const QString& text)
{
    if (lines.empty())
        return;
    CheckRoomFor(editing, lines.size(), placement, text);
    const int count = editing.document.Frames().Count();
    switch (placement) {
    case Placement::append:
        InsertFrames(editing, count, ListOf(lines), text);
        break;
    case Placement::insertAfterCurrent:
        InsertFrames(editing, std::clamp(editing.document.FrameNumber(), 0, count), ListOf(lines), text);
        break;
    case Placement::replaceDocument:
        ReplaceDocument(editing, ListOf(lines), text);
        break;
    case Placement::overFromCurrent:
        LayOverFrames(editing, lines, text);
        break;
    }
}

} // namespace nightglow::editor
