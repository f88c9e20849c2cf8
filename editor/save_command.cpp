/*
 * Saves the document's frames, either to the path a caller's function supplies or to the name the
 * document already has, turning to the SaveAs1 command when it has none.
 */
#include "editor/save_command.h"

#include "editor/document.h"
#include "platform/dialogs.h"

namespace nightglow::editor {

void SaveFrames(QWidget* window, Document& document, const std::function<std::optional<std::string>()>& where)
{
    if (document.Frames().Count() == 0) {
        platform::ShowInformation(window, QStringLiteral("There is nothing to save."));
        return;
    }
    const std::optional<std::string> path = where();
    if (!path)
        return;
    // An error leaving SaveToFile skips MarkSaved, so a failed write does not count as a save.
    document.Frames().SaveToFile(*path);
    document.MarkSaved(*path);
}

void SaveToKnownFile(Editing& editing)
{
    if (editing.document.FileName().empty()) {
        Execute(editing.commands->Row("SaveAs1"), editing);
        return;
    }
    // Copied: MarkSaved sets the name the reference would point into.
    SaveFrames(editing.window, editing.document, [file = editing.document.FileName()] { return file; });
}

} // namespace nightglow::editor
