#include "core/atomic_file.h"
#include "editor/command_line.h"
#include "editor/main_window.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    using nightglow::editor::CommandLine;
    // Read before QApplication: --help and --version need no display, and no settings are read.
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = nightglow::editor::ReadCommandLine(raw);
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(nightglow::editor::HelpText().c_str(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs(nightglow::editor::VersionText().c_str(), stdout);
        return 0;
    case CommandLine::Action::Unknown:
        std::fprintf(stderr, "nightglow-editor: unknown option %s (try --help)\n", qPrintable(line.unknown));
        return 2;
    case CommandLine::Action::Run:
        break;
    }

    nightglow::IgnoreFileSizeLimitSignal(); // a size limit fails the save, not the program
    QApplication app(argc, argv); // takes Qt's own options out of argv
    nightglow::editor::TForm1 form;
    const QString scene = nightglow::editor::SceneArgument(QCoreApplication::arguments().mid(1));
    if (!scene.isEmpty())
        nightglow::editor::OpenAfterStartUp(form, scene);
    form.show();
    // Without a window manager nobody else hands the new window the focus, and the first
    // activation is what draws the palette and the blank grid.
    form.activateWindow();
    // Ends when the main window closes; a playback loop still running finishes its pass first.
    return app.exec();
}
