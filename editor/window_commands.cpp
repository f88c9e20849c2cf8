// The window's own rows: the File, Functions and Tools menus, the toolbar's commands and the
// window's keys. Most run the specified handlers of the window.
#include "editor/main_window.h"

#include "editor/banner_dialog.h"
#include "editor/document.h"
#include "editor/effect_dialog.h"
#include "editor/drawing_tools.h"
#include "editor/import_command.h"
#include "editor/live_output.h"
#include "editor/save_command.h"

namespace nightglow::editor {

// Builds the table afresh on each call; nothing runs until a row's `run` is called. Most rows
// capture `this`, so the window must outlive the returned commands. A row that changes frame lines
// sets Recording::lines together with `lines`, the range it touches, and `step`, the name of the
// step. New sets Recording::document and gives a step but no range. Rows such as Open, Import and
// Text Banner set no recording here.
std::vector<Command> TForm1::WindowCommands()
{
    // Wraps one key combination in the list that `keys` expects. New, Open and Save pass Qt's
    // standard keys instead, which follow the platform's own bindings.
    const auto key = [](QKeyCombination keys) { return QList<QKeySequence>{QKeySequence(keys)}; };
    // The current frame's line, which Update and Delete may replace.
    const auto current = [](Editing& e) { return LineRange{e.document.FrameNumber() - 1, 1}; };
    // An empty range just past the last line, for the rows that append: with 5 frames it is {5,
    // 0}, while `current` on frame 3 gives {2, 1}. Both read the document when they are called,
    // not when the table is built.
    const auto end = [](Editing& e) { return LineRange{e.document.Frames().Count(), 0}; };
    // The designated initialisers must stay in the order in which Command declares its fields, or
    // the table does not compile. Add and the space key share the same range and step name, so
    // keep the two alike. The Send to Lights handler reads its action's check mark as the wanted
    // state, then sets it to what SetSending returns, so the mark can go back when sending does
    // not start.
    return {
        // File
        {.name = "New1",
         .caption = QStringLiteral("&New"),
         .keys = {QKeySequence::New},
         .menu = Menu::file,
         .recording = Recording::document,
         .run =
             [this](Editing& e) {
                 // Both calls belong to the one step named "New". If New1Click throws, ForgetFile
                 // is not reached.
                 New1Click();
                 e.document.ForgetFile();
             },
         .step = QStringLiteral("New")},
        {.name = "Open1",
         .caption = QStringLiteral("&Open"),
         .keys = {QKeySequence::Open},
         .menu = Menu::file,
         .run = [this](Editing&) { Open1Click(); }},
        {.name = "Save1",
         .caption = QStringLiteral("Sa&ve"),
         .keys = {QKeySequence::Save},
         .menu = Menu::file,
         .run = SaveToKnownFile},
        {.name = "SaveAs1",
         .caption = QStringLiteral("&Save As"),
         .keys = key(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
         .menu = Menu::file,
         .run = [this](Editing&) { SaveAs1Click(); }},
        {.name = "Import1",
         .caption = QStringLiteral("&Import…"),
         .keys = key(Qt::CTRL | Qt::Key_I),
         .menu = Menu::file,
         .run = AskAndImport},
        {.name = "About1",
         .caption = QStringLiteral("&About.."),
         .menu = Menu::file,
         .run = [this](Editing&) { About1Click(); }},
        {.name = "Quit1",
         .caption = QStringLiteral("&Quit"),
         .keys = key(Qt::CTRL | Qt::Key_Q),
         .menu = Menu::file,
         .run = [this](Editing&) { close(); },
         .separatorBefore = true},
        // Functions
        {.name = "Add1",
         .caption = QStringLiteral("&Add"),
         .menu = Menu::functions,
         .recording = Recording::lines,
         .run = [this](Editing&) { Add1Click(); },
         .lines = end,
         .step = QStringLiteral("Add")},
        {.name = "Update1",
         .caption = QStringLiteral("&Update"),
         .menu = Menu::functions,
         .recording = Recording::lines,
         .run = [this](Editing&) { UpdateClick(); },
         .lines = current,
         .step = QStringLiteral("Update")},
        // Tools
        {.name = "TextBanner1",
         .caption = QStringLiteral("&Text Banner…"),
         .keys = key(Qt::CTRL | Qt::Key_B),
         .menu = Menu::tools,
         .run = RunTextBanner},
        {.name = "Effect1",
         .caption = QStringLiteral("&Effect…"),
         .keys = key(Qt::CTRL | Qt::SHIFT | Qt::Key_B),
         .menu = Menu::tools,
         .run = RunEffect},
        {.name = "LiveOutput1",
         .caption = QStringLiteral("&Live Output…"),
         .menu = Menu::tools,
         .run = [this](Editing&) { liveOutput_->AskSettings(this); },
         .separatorBefore = true},
        {.name = "SendToLights1",
         .caption = QStringLiteral("&Send to Lights"),
         .keys = key(Qt::CTRL | Qt::Key_L),
         .menu = Menu::tools,
         .run = [this](Editing&) { SendToLights1->setChecked(liveOutput_->SetSending(SendToLights1->isChecked(), this)); },
         .checkable = true},
        // The toolbar's own commands and the window's keys (no menu item: the toolbar holds them).
        {.name = "Delete",
         .recording = Recording::lines,
         .run = [this](Editing&) { SpeedButton11Click(); },
         .lines = current,
         .step = QStringLiteral("Delete")},
        {.name = "FirstKey", .keys = key(Qt::Key_Home), .run = [this](Editing&) { SpeedButton4Click(); }},
        {.name = "Previous", .run = [this](Editing&) { SpeedButton1Click(); }},
        {.name = "Next", .run = [this](Editing&) { SpeedButton2Click(); }},
        // The arrow keys move a selection when there is one, else show another frame.
        {.name = "PreviousKey",
         .keys = key(Qt::Key_Left),
         .run = [this](Editing& e) {
             // Tries the selection first, one column to the left; only when MoveSelection returns
             // false does the key do what the Previous command does. One press never does both.
             if (!MoveSelection(e, -1, 0))
                 SpeedButton1Click();
         }},
        {.name = "NextKey",
         .keys = key(Qt::Key_Right),
         .run = [this](Editing& e) {
             // The mirror of the left arrow: one column to the right, or else the same handler as
             // Next.
             if (!MoveSelection(e, 1, 0))
                 SpeedButton2Click();
         }},
        {.name = "LastKey", .keys = key(Qt::Key_End), .run = [this](Editing&) { SpeedButton7Click(); }},
        {.name = "Play", .run = [this](Editing&) { SpeedButton5Click(); }},
        {.name = "Stop", .run = [this](Editing&) { SpeedButton6Click(); }},
        // Space, seen by the window before its controls.
        {.name = "SpaceKey",
         .recording = Recording::lines,
         .run = [this](Editing&) { FormKeyUp(Qt::Key_Space); },
         .lines = end,
         .step = QStringLiteral("Add")},
    };
}

} // namespace nightglow::editor
