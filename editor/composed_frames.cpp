#include "editor/composed_frames.h"

#include "core/looks.h"
#include "editor/document.h"
#include "editor/edit_commands.h"
#include "platform/canvas_image.h"

#include <QComboBox>

#include <algorithm>

namespace nightglow::editor {

QComboBox* MakePlacementBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("Placement"));
    box->addItem(QStringLiteral("Append to the document"), static_cast<int>(Placement::append));
    box->addItem(QStringLiteral("Insert after the current frame"), static_cast<int>(Placement::insertAfterCurrent));
    box->addItem(QStringLiteral("Replace the document"), static_cast<int>(Placement::replaceDocument));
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

void AddComposedFrames(Editing& editing, const std::vector<std::string>& lines, Placement placement,
                       const QString& text)
{
    if (lines.empty())
        return;
    FrameList frames;
    for (const std::string& line : lines)
        frames.Add(line);
    const int count = editing.document.Frames().Count();
    switch (placement) {
    case Placement::append:
        InsertFrames(editing, count, std::move(frames), text);
        break;
    case Placement::insertAfterCurrent:
        InsertFrames(editing, std::clamp(editing.document.FrameNumber(), 0, count), std::move(frames), text);
        break;
    case Placement::replaceDocument:
        ReplaceDocument(editing, std::move(frames), text);
        break;
    }
}

} // namespace nightglow::editor
