#include "editor/command_line.h"

#include "editor/main_window.h"
#include "platform/dialogs.h"
#include "platform/guard.h"

#include <QEvent>
#include <QFileInfo>
#include <QMetaObject>

#include <array>
#include <cstdio>
#include <string_view>

namespace nightglow::editor {

namespace {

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

const QtOption* FindQtOption(const QString& word)
{
    const std::string name = word.section(QLatin1Char('='), 0, 0).toStdString();
    for (const QtOption& option : kQtOptions)
        if (option.name == name)
            return &option;
    return nullptr;
}

// Stands in for the open dialog once: the command line has already chosen the file.
class AnswerOpenWith : public platform::Dialogs {
public:
    AnswerOpenWith(platform::Dialogs& next, const QString& path) : next_(next), path_(path) {}

    std::optional<QString> OpenFile(QWidget* parent, const QString& fileName) override
    {
        if (answered_)
            return next_.OpenFile(parent, fileName);
        answered_ = true;
        return path_;
    }
    std::optional<QString> SaveFile(QWidget* parent, const QString& fileName) override
    {
        return next_.SaveFile(parent, fileName);
    }
    void ErrorBox(QWidget* parent, const QString& caption, const QString& text) override
    {
        next_.ErrorBox(parent, caption, text);
    }
    void InformationBox(QWidget* parent, const QString& text) override { next_.InformationBox(parent, text); }
    void OpenDocument(const QString& path) override { next_.OpenDocument(path); }

private:
    platform::Dialogs& next_;
    QString path_;
    bool answered_ = false;
};

// Waits for the window's first activation, then runs Open with the file; the activation's
// own handling (palette, New) runs after event filters, hence the queued call.
class OpenWhenStarted : public QObject {
public:
    OpenWhenStarted(TForm1& form, const QString& path) : QObject(&form), form_(form), path_(path)
    {
        form.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            QMetaObject::invokeMethod(
                this, [this] { OpenIfStarted(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void OpenIfStarted()
    {
        if (done_ || !form_.FirstActivationDone())
            return;
        done_ = true;
        form_.removeEventFilter(this);
        platform::Dialogs& current = platform::CurrentDialogs();
        AnswerOpenWith answer(current, path_);
        platform::SetDialogs(&answer);
        platform::Guard(&form_, [this] { form_.Open1Click(); });
        platform::SetDialogs(&current);
        deleteLater();
    }

    TForm1& form_;
    QString path_;
    bool done_ = false;
};

} // namespace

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
        if (qt->takesValue && !word.contains(QLatin1Char('=')))
            ++i;
    }
    return {};
}

QString SceneArgument(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return {};
    if (arguments.front() == QLatin1String("--"))
        return arguments.value(1);
    return arguments.front();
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
    return "nightglow-editor " NIGHTGLOW_VERSION "\n";
}

void OpenAfterStartUp(TForm1& form, const QString& path)
{
    // The dialog would hand over a full path; the error box and the next Open show it.
    new OpenWhenStarted(form, QFileInfo(path).absoluteFilePath());
}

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
