#pragma once

#include "core/frame_order.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace nightglow::editor {

class CommandActions;
class Document;
class History;

// What a command works on: the document, its history, the window that asks (the parent of
// every dialog a command shows) and the other commands.
struct Editing {
    Document& document;
    History& history;
    QWidget* window;
    const CommandActions* commands = nullptr;
};

// How undo keeps a command.
enum class Recording {
    none,       // it changes nothing, or keeps its own step
    lines,      // one step for the lines `lines` names, replaced by any number of lines
    reordering, // one step for the order `reorder` gives, frame `first + 1` shown
    document,   // one step that may replace the whole document
};

// `count` lines from `at`; none for a change to the picture only.
struct LineRange {
    int at = 0;
    int count = 0;
};

enum class Menu { none, file, functions, edit, picture, view, tools };

// One action of the editor: a row of a command table. A row with a menu becomes a menu item;
// without one, a key of the window; with neither keys nor menu, only its toolbar button or
// event runs it.
struct Command {
    std::string name{}; // the action's object name
    QString caption{};  // the menu item's text
    QList<QKeySequence> keys{};
    Menu menu = Menu::none;
    Recording recording = Recording::none;
    std::function<void(Editing&)> run{};           // Recording::none, lines, document
    std::function<LineRange(Editing&)> lines{};    // Recording::lines
    std::function<Reordering(Editing&)> reorder{}; // Recording::reordering
    QString step{};                                // the undo step's name
    bool separatorBefore = false;                  // in its menu
    bool checkable = false;
};

// The frames put in the order `reordering` gives as one step of undo named `step`, frame
// `first + 1` shown; nothing for an empty order.
void Reorder(Editing& editing, Reordering reordering, const QString& step);

// Runs a command as its row says: recorded as one step of undo, or not at all. Errors go on
// to the caller.
void Execute(const Command& command, Editing& editing);

// Makes the actions of command rows, each connected, guarded with the error box (an error
// ends the command and is shown; the program goes on) and recorded as its row says.
class CommandActions {
public:
    // `afterEach` runs after every command, error or not (the window refreshes its status bar).
    CommandActions(Editing& editing, std::function<QMenu*(Menu)> menus, std::function<void()> afterEach);

    // Adds the rows' actions in order and keeps the rows for Run.
    void Add(std::vector<Command> rows);
    QAction* Action(const std::string& name) const; // null for a row without an action
    const Command& Row(const std::string& name) const;
    // Runs the named row as its action does: for toolbar buttons and window events.
    void Run(const std::string& name);

private:
    void RunGuarded(const Command& command);

    Editing& editing_;
    std::function<QMenu*(Menu)> menus_;
    std::function<void()> afterEach_;
    std::map<std::string, Command> rows_;
    std::map<std::string, QAction*> actions_;
};

} // namespace nightglow::editor
