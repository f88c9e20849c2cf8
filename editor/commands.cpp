/*
 * Turns rows of a command table into menu items and window keys, and runs them with the undo each
 * row asks for. Add stores a row and connects its action; a triggered action and Run by name both
 * end in RunGuarded, which calls Execute inside the error guard and then the afterEach callback.
 * Execute picks the way of recording, and only the callback that way needs has to be set in the
 * row.
 */
#include "editor/commands.h"

#include "editor/document.h"
#include "editor/history.h"
#include "platform/guard.h"

#include <QAction>
#include <QMenu>

namespace nightglow::editor {

void Reorder(Editing& editing, Reordering reordering, const QString& step)
{
    if (!reordering.order.empty())
        editing.history.Apply(step, std::make_unique<ReorderChange>(std::move(reordering.order)), reordering.first + 1);
}

void Execute(const Command& command, Editing& editing)
{
    switch (command.recording) {
    case Recording::none:
        command.run(editing);
        return;
    case Recording::lines: {
        // Asked before the command runs, because the range counts the lines as they stand before
        // the change.
        const LineRange range = command.lines(editing);
        editing.history.Record(command.step, range.at, range.count, [&] { command.run(editing); });
        return;
    }
    case Recording::reordering:
        Reorder(editing, command.reorder(editing), command.step);
        return;
    case Recording::document:
        editing.history.RecordDocument(command.step, [&] { command.run(editing); });
        return;
    }
}

CommandActions::CommandActions(Editing& editing, std::function<QMenu*(Menu)> menus, std::function<void()> afterEach)
    : editing_(editing), menus_(std::move(menus)), afterEach_(std::move(afterEach))
{
}

void CommandActions::Add(std::vector<Command> rows)
{
    for (Command& row : rows) {
        // Copied first, as the row is moved from on the next line.
        const std::string name = row.name;
        // A std::map never moves its elements, so the reference the action's lambda keeps stays
        // valid when later rows are added.
        const Command& command = rows_.insert_or_assign(name, std::move(row)).first->second;
        if (command.menu == Menu::none && command.keys.isEmpty())
            continue;
        auto* action = new QAction(command.caption, editing_.window);
        action->setObjectName(QString::fromStdString(command.name));
        action->setShortcuts(command.keys);
        action->setCheckable(command.checkable);
        if (QMenu* menu = menus_(command.menu)) {
            if (command.separatorBefore)
                menu->addSeparator();
            menu->addAction(action);
        } else {
            editing_.window->addAction(action); // a key of the window without a menu item
        }
        QObject::connect(action, &QAction::triggered, editing_.window, [this, &command] { RunGuarded(command); });
        actions_[name] = action;
    }
}

QAction* CommandActions::Action(const std::string& name) const
{
    const auto found = actions_.find(name);
    return found == actions_.end() ? nullptr : found->second;
}

const Command& CommandActions::Row(const std::string& name) const
{
    // The name must have been added: at() throws std::out_of_range for any other.
    return rows_.at(name);
}

void CommandActions::Run(const std::string& name)
{
    RunGuarded(rows_.at(name));
}

void CommandActions::RunGuarded(const Command& command)
{
    platform::Guard(editing_.window, [&] { Execute(command, editing_); });
    afterEach_();
}

} // namespace nightglow::editor
