#include "editor/composed_frames.h"

#include "editor/banner_dialog.h"
#include "editor/import_command.h"
#include "editor/main_window.h"
#include "platform/guard.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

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

Placement PlacementOf(const QComboBox& box)
{
    return static_cast<Placement>(box.currentData().toInt());
}

void AddComposedFrames(TForm1& form, const std::vector<std::string>& lines, Placement placement, const QString& text)
{
    if (lines.empty())
        return;
    FrameList frames;
    for (const std::string& line : lines)
        frames.Add(line);
    const int count = form.Frames().Count();
    switch (placement) {
    case Placement::append:
        form.InsertFrames(count, std::move(frames), text);
        break;
    case Placement::insertAfterCurrent:
        form.InsertFrames(std::clamp(form.document().FrameNumber(), 0, count), std::move(frames), text);
        break;
    case Placement::replaceDocument:
        form.ReplaceDocument(std::move(frames), text);
        break;
    }
}

void TForm1::BuildComposeCommands()
{
    // File > Import… after Save As; Tools > Text Banner….
    auto* file = qobject_cast<QMenu*>(New1->parent());
    Import1 = AddCommand(nullptr, "Import1", QStringLiteral("&Import…"), QKeySequence(Qt::CTRL | Qt::Key_I),
                         [this] { AskAndImport(*this); });
    const QList<QAction*> items = file->actions();
    const qsizetype afterSaveAs = items.indexOf(SaveAs1) + 1;
    file->insertAction(afterSaveAs < items.size() ? items[afterSaveAs] : nullptr, Import1);

    ToolsMenu = menuBar()->addMenu(QStringLiteral("&Tools"));
    ToolsMenu->setObjectName(QStringLiteral("ToolsMenu"));
    TextBanner1 = AddCommand(ToolsMenu, "TextBanner1", QStringLiteral("&Text Banner…"),
                             QKeySequence(Qt::CTRL | Qt::Key_B), [this] { RunTextBanner(*this); });

    // Pictures dropped on the grid are imported (the window filters all its events already).
    Image2->setAcceptDrops(true);
}

bool TForm1::PictureDropEvent(QEvent* event)
{
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->mimeData()->hasUrls() && drag->mimeData()->urls().constFirst().isLocalFile()) {
            drag->acceptProposedAction();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    if (!drop->mimeData()->hasUrls() || !drop->mimeData()->urls().constFirst().isLocalFile())
        return false;
    drop->acceptProposedAction();
    const QString path = drop->mimeData()->urls().constFirst().toLocalFile();
    platform::Guard(this, [&] { AskOptionsAndImport(*this, path); });
    RefreshStatus();
    return true;
}

} // namespace nightglow::editor
