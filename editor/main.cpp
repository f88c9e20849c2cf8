#include "core/atomic_file.h"
#include "editor/command_line.h"
#include "editor/main_window.h"
#include "editor/unsaved_work.h"

#include <QApplication>

#include <optional>

int main(int argc, char** argv)
{
    // Before QApplication: --help and --version need no display, and no settings are read.
    if (const std::optional<int> status = nightglow::editor::AnswerWithoutWindow(argc, argv))
        return *status;

    nightglow::IgnoreFileSizeLimitSignal(); // a size limit fails the save, not the program
    nightglow::editor::ProgramArguments arguments = nightglow::editor::SplitArguments(argc, argv);
    QApplication app(arguments.qtArgc, arguments.qtArgv.data()); // takes Qt's own options
    nightglow::editor::TForm1 form;
    nightglow::editor::CloseOnTerminationSignals(&form, form.Unsaved());
    if (!arguments.scene.empty())
        nightglow::editor::OpenAfterStartUp(form, arguments.scene);
    form.show();
    // Without a window manager nobody else hands the new window the focus, and the first
    // activation is what draws the palette and the blank grid.
    form.activateWindow();
    // Ends when the main window closes; a playback loop still running finishes its pass first.
    return app.exec();
}
