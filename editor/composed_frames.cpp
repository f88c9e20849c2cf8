#include "editor/composed_frames.h"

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

void LayOverFrames(Editing& editing, const std::vector<std::string>& lines, const QString& text)
{
    const FrameList& document = editing.document.Frames();
    const int at = std::clamp(editing.document.FrameNumber() - 1, 0, document.Count());
    // Only the frames the made ones lie on: all from `at` on when there are fewer.
    const int beneath = std::min(document.Count() - at, static_cast<int>(lines.size()));
    std::vector<std::string> scene;
    scene.reserve(static_cast<std::size_t>(beneath));
    for (int i = at; i < at + beneath; ++i)
        scene.emplace_back(document.Get(i));
    FrameList frames = ListOf(scene.empty() ? lines : LayOver(lines, 'A', scene));
    editing.history.Apply(text, std::make_unique<SpliceChange>(at, beneath, std::move(frames)), at + 1);
}

} // namespace

void AddComposedFrames(Editing& editing, const std::vector<std::string>& lines, Placement placement,
                       const QString& text)
{
    if (lines.empty())
        return;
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
