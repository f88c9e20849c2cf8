/*
 * Sorts the program's arguments and opens the scene they name. ReadCommandLine decides whether the
 * words ask for an answer in text, and AnswerWithoutWindow prints that answer and gives the exit
 * status. SplitArguments walks the same words again, keeping Qt's share apart from the scene. Both
 * look words up through FindQtOption, so an option's value is never taken for a file or for an
 * option of the editor. OpenAfterStartUp hands the scene to an OpenWhenStarted object, which waits
 * for the window's signal.
 */
#include "editor/command_line.h"

#include "editor/main_window.h"
#include "platform/dialogs.h"
#include "platform/guard.h"

#include <QEvent>
#include <QMetaObject>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <utility>

namespace nightglow::editor {

namespace {

// A row of the table below. With takesValue the value is either the next word or follows "=" in
// the same word.
struct QtOption {
    std::string_view name;
    bool takesValue;
};

// The options QGuiApplication, QApplication and the xcb platform take out of argv; Qt
// accepts each with one dash or two.
constexpr std::array kQtOptions{
    QtOption{"platform", true},
    QtOption{"platformpluginpath", true},
    QtOption{"platformtheme", true},
    QtOption{"plugin", true},
    QtOption{"qwindowgeometry", true},
    QtOption{"qwindowicon", true},
    QtOption{"qwindowtitle", true},
    QtOption{"session", true},
    QtOption{"display", true},
    QtOption{"geometry", true},
    QtOption{"name", true},
    QtOption{"title", true},
    QtOption{"visual", true},
    QtOption{"style", true},
    QtOption{"stylesheet", true},
    QtOption{"reverse", false},
    QtOption{"sync", false},
    QtOption{"nograb", false},
    QtOption{"dograb", false},
    QtOption{"widgetcount", false},
    QtOption{"qmljsdebugger", false},
};

// The caller strips the dashes; what follows "=" is cut here, so "platform=xcb" finds "platform".
// The pointer goes into the constant table and stays valid; null means Qt does not know the word.
const QtOption* FindQtOption(const QString& word)
{
    const std::string name = word.section(QLatin1Char('='), 0, 0).toStdString();
    for (const QtOption& option : kQtOptions)
        if (option.name == name)
            return &option;
    return nullptr;
}

// Waits for the window's start-up (palette, New), then runs Open with the file, outside the
// start-up's own handling.
class OpenWhenStarted : public QObject {
public:
    // The form is the QObject parent, so a window destroyed before it started takes this object
    // with it.
    OpenWhenStarted(TForm1& form, std::string path) : QObject(&form), form_(form), path_(std::move(path))
    {
        // Queued, so the slot runs from the event loop after the code that emitted the signal has
        // returned.
        connect(&form, &TForm1::startedUp, this, [this] { OpenIfStarted(); }, Qt::QueuedConnection);
    }

private:
    void OpenIfStarted()
    {
        // A signal that comes before the first activation is done is passed over, and a later one
        // tries again. done_ stops a second queued call, since deleteLater leaves the object alive
        // until the event loop gets to it.
        if (done_ || !form_.FirstActivationDone())
            return;
        done_ = true;
        // Set before the open, so the dialog holds the name even when OpenScene throws.
        form_.OpenDialog1.FileName = platform::FileNameText(path_);
        platform::Guard(&form_, [this] { form_.OpenScene(path_); });
        deleteLater();
    }

    TForm1& form_;
    std::string path_;
    bool done_ = false;
};

} // namespace

// The first word that decides wins: "--help --bogus" gives Help, "--bogus --help" gives Unknown.
// Plain words and a lone "-" are passed over, as they can only be file names.
CommandLine ReadCommandLine(const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        if (word == QLatin1String("--"))
            break;
        if (word == QLatin1String("--help"))
            return {CommandLine::Action::Help, {}};
        if (word == QLatin1String("--version"))
            return {CommandLine::Action::Version, {}};
        if (!word.startsWith(QLatin1Char('-')) || word.size() < 2)
            continue;
        const bool doubleDash = word.startsWith(QLatin1String("--"));
        const QtOption* qt = FindQtOption(word.mid(doubleDash ? 2 : 1));
        if (!qt) {
            if (doubleDash)
                return {CommandLine::Action::Unknown, word};
            continue; // a single-dash word Qt does not know is left as a file name
        }
        // Steps over the value, so "-title --help" runs the editor with that title instead of
        // printing the help. With "-title=x" the value is in the word itself and nothing more is
        // skipped.
        if (qt->takesValue && !word.contains(QLatin1Char('=')))
            ++i;
    }
    return {};
}

// "editor -style fusion a.ngq b.ngq" gives the scene a.ngq and leaves editor, -style, fusion and
// b.ngq to Qt, with qtArgc 4. The pointers are argv's own, so argv must outlive the result.
ProgramArguments SplitArguments(int argc, char** argv)
{
    ProgramArguments split;
    if (argc > 0)
        split.qtArgv.push_back(argv[0]);
    bool named = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") {
            // A scene named earlier stays: "a.ngq -- b.ngq" opens a.ngq.
            if (!named && i + 1 < argc) {
                split.scene = argv[i + 1];
                named = true;
            }
            break; // nothing after "--" is an option, for Qt either
        }
        const QtOption* qt = nullptr;
        // The length test keeps word[1] inside the word.
        if (word.size() >= 2 && word[0] == '-')
            qt = FindQtOption(QString::fromLocal8Bit(word.substr(word[1] == '-' ? 2 : 1)));
        // This also takes a word with a dash that Qt does not know, so a file may be called
        // "-show.ngq".
        if (qt == nullptr && !named) {
            split.scene = word;
            named = true;
            continue;
        }
        split.qtArgv.push_back(argv[i]);
        // The value travels with its option. An option standing last has none and goes to Qt
        // alone.
        if (qt != nullptr && qt->takesValue && word.find('=') == std::string_view::npos && i + 1 < argc)
            split.qtArgv.push_back(argv[++i]);
    }
    // Counted before the closing nullptr goes in, as argc does not include it.
    split.qtArgc = static_cast<int>(split.qtArgv.size());
    split.qtArgv.push_back(nullptr);
    return split;
}

std::string HelpText()
{
    return "Usage: nightglow-editor [OPTION]... [FILE]\n"
           "Paint light shows on a grid of 41 x 20 lights, keep them as frames and save them\n"
           "as scene files (.ngq).\n"
           "\n"
           "  FILE        a scene file to open at start, as File > Open does\n"
           "  --help      print this help and exit\n"
           "  --version   print the version and exit\n"
           "\n"
           "Qt's standard options (-platform NAME, -display DISPLAY, -style NAME, ...) work too.\n"
           "Settings: $XDG_CONFIG_HOME/nightglow/registry.reg (~/.config when unset), or the\n"
           "file named by NIGHTGLOW_REGISTRY.\n";
}

std::string VersionText()
{
    // The literals are joined at compile time, so NIGHTGLOW_VERSION must itself be a string
    // literal.
    return "nightglow-editor " NIGHTGLOW_VERSION "\n";
}

void OpenAfterStartUp(TForm1& form, const std::string& path)
{
    // The dialog would hand over a full path; the error box and the next Open show it.
    std::error_code ignored; // without a current folder the name stays as given
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    // Not leaked: the form owns it, and it deletes itself after the open.
    new OpenWhenStarted(form, absolute.empty() ? path : absolute.string());
}

// Answers go to stdout with status 0; the complaint about an unknown option goes to stderr with
// status 2, so scripts can tell them apart.
std::optional<int> AnswerWithoutWindow(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = ReadCommandLine(arguments);
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    case CommandLine::Action::Unknown:
        std::fprintf(stderr, "nightglow-editor: unknown option %s (try --help)\n", qPrintable(line.unknown));
        return 2;
    case CommandLine::Action::Run:
        break;
    }
    return std::nullopt;
}

} // namespace nightglow::editor
