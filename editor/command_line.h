#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace nightglow::editor {

class TForm1;

// What the editor's command line asks for, decided before QApplication exists: --help and
// --version must work without a display, and an unknown option must not open a window.
struct CommandLine {
    enum class Action { Run, Help, Version, Unknown };
    Action action = Action::Run;
    QString unknown; // the option not understood, for Action::Unknown
};

// `arguments` without the program name. Qt's own options (with one dash or two) are left
// for QApplication; a word after "--" is never an option.
CommandLine ReadCommandLine(const QStringList& arguments);

// The scene to open: the first argument left once QApplication has taken its own options.
QString SceneArgument(const QStringList& arguments);

std::string HelpText();
std::string VersionText();

// Answers --help, --version and an unknown option from the program's own argv, before any
// QApplication: the exit status when the program ends here, nothing when it goes on.
std::optional<int> AnswerWithoutWindow(int argc, char** argv);

// Opens `path` once the window's first activation has drawn the palette and run New, as the
// Open command does with that path chosen in its dialog: errors go to the error box.
void OpenAfterStartUp(TForm1& form, const QString& path);

} // namespace nightglow::editor
