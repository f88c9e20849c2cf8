#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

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

// argv split before QApplication sees it. Qt takes its options out of argv wherever they
// stand, "--" or not, so the scene's word (and every word after "--") is kept from it; the
// scene is the first word that is not one of Qt's options or their values, or the word after
// "--", as the bytes the file system holds.
struct ProgramArguments {
    std::vector<char*> qtArgv; // for QApplication: argv[0] and what Qt may read, then nullptr
    int qtArgc = 0;
    std::string scene; // empty: none named
};
ProgramArguments SplitArguments(int argc, char** argv);

std::string HelpText();
std::string VersionText();

// Answers --help, --version and an unknown option from the program's own argv, before any
// QApplication: the exit status when the program ends here, nothing when it goes on.
std::optional<int> AnswerWithoutWindow(int argc, char** argv);

// Opens `path` (bytes, relative to the current folder or absolute) once the window's first
// activation has drawn the palette and run New, as the Open command does with that path
// chosen in its dialog: errors go to the error box, and the next Open offers the file.
void OpenAfterStartUp(TForm1& form, const std::string& path);

} // namespace nightglow::editor
