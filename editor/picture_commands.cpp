// The Picture menu: shifting, flipping, clearing, filling and recolouring the picture on the
// grid image, or every frame line at once. The operations themselves live in the core.
#include "editor/picture_commands.h"

#include "core/error.h"
#include "core/frame_codec.h"
#include "core/grid.h"
#include "editor/document.h"
#include "editor/history.h"
#include "platform/canvas_image.h"
#include "platform/dialogs.h"

#include <QStringList>

namespace nightglow::editor {

namespace {

// Changes every frame line in place as one step of undo; `opposite` takes it back.
void ChangeLines(Editing& editing, const QString& step, LineOpChange::Op op, LineOpChange::Op opposite)
{
    // Only for operations that lose nothing: the change gets two functions and no copy of the
    // lines, so `opposite` must exactly reverse `op`. Scrolling and filling overwrite letters and
    // therefore go through SpliceChange instead.
    editing.history.Apply(step, std::make_unique<LineOpChange>(std::move(op), std::move(opposite)),
                          editing.document.FrameNumber());
}

// "Shift Left", "Scroll Down", …
std::string MoveName(const char* verb, Shift shift)
{
    // Starting from "Down" keeps the pointer set on every path, so the Down case below has nothing
    // left to do.
    const char* direction = "Down";
    switch (shift) {
    case Shift::Left:
        direction = "Left";
        break;
    case Shift::Right:
        direction = "Right";
        break;
    case Shift::Up:
        direction = "Up";
        break;
    case Shift::Down:
        break;
    }
    return std::string(verb) + ' ' + direction;
}

QString InAll(const char* name, bool allFrames)
{
    return allFrames ? QStringLiteral("%1 in All Frames").arg(QLatin1String(name)) : QLatin1String(name);
}

char LetterFor(TColor colour)
{
    // Frame lines hold letters, so a colour without one cannot be written to them. Callers get
    // their letters before history.Apply runs, so the throw leaves both the frames and the undo
    // history as they were.
    const std::optional<char> letter = LetterOfColor(colour);
    if (!letter)
        throw Error("Only the nine lamp colours can be used in frames");
    return *letter;
}

} // namespace

std::vector<TColor> ReadLights(const Canvas& canvas)
{
    // Entry p of the result is the light at kCellOrder[p]. DrawLights goes by the same order, so a
    // change must move values within the vector and keep its length.
    std::vector<TColor> lights;
    lights.reserve(kCellOrder.size());
    for (const Cell& cell : kCellOrder)
        lights.push_back(LightColour(canvas, cell));
    return lights;
}

void DrawLights(Canvas& canvas, const std::vector<TColor>& lights)
{
    // An entry of clNone leaves its cell as it is. The vector needs at least kCellOrder.size()
    // entries, as the index is not checked.
    for (std::size_t p = 0; p < kCellOrder.size(); ++p)
        if (lights[p] != clNone)
            DrawLight(canvas, kCellOrder[p], lights[p]);
}

void ChangeLights(Editing& editing, const QString& step, const std::function<void(std::vector<TColor>&)>& change)
{
    // The lambda holds references to this function's parameters, `change` among them, so it is
    // valid only until this call returns.
    editing.history.Record(step, 0, 0, [&] {
        Document& document = editing.document;
        std::vector<TColor> lights = ReadLights(document.Picture());
        change(lights);
        DrawLights(document.Picture(), lights);
        // Comes last, when the picture already holds all the new lights.
        document.PictureChanged();
    });
}

std::vector<Command> PictureCommands()
{
    // Each item becomes two commands that share one function: its bool is false for the picture
    // and true for every frame line.
    struct Item {
        const char* name;
        const char* caption;
        Qt::Key key;
        std::function<void(Editing&, bool)> run;
        // Shifting and scrolling use the same arrow keys, so the scroll rows must name Alt here to
        // keep their shortcuts distinct. Being last with a default, the field can be left out of
        // the other rows.
        Qt::KeyboardModifier modifier = Qt::ControlModifier; // beside Shift for every frame
    };
    const std::vector<Item> items{
        {"ShiftLeft", "Shift &Left", Qt::Key_Left, [](Editing& e, bool all) { ShiftPicture(e, Shift::Left, all); }},
        {"ShiftRight", "Shift &Right", Qt::Key_Right, [](Editing& e, bool all) { ShiftPicture(e, Shift::Right, all); }},
        {"ShiftUp", "Shift &Up", Qt::Key_Up, [](Editing& e, bool all) { ShiftPicture(e, Shift::Up, all); }},
        {"ShiftDown", "Shift &Down", Qt::Key_Down, [](Editing& e, bool all) { ShiftPicture(e, Shift::Down, all); }},
        {"ScrollLeft", "Scroll Left", Qt::Key_Left, [](Editing& e, bool all) { ScrollPicture(e, Shift::Left, all); },
         Qt::AltModifier},
        {"ScrollRight", "Scroll Right", Qt::Key_Right,
         [](Editing& e, bool all) { ScrollPicture(e, Shift::Right, all); }, Qt::AltModifier},
        {"ScrollUp", "Scroll Up", Qt::Key_Up, [](Editing& e, bool all) { ScrollPicture(e, Shift::Up, all); },
         Qt::AltModifier},
        {"ScrollDown", "Scroll Down", Qt::Key_Down, [](Editing& e, bool all) { ScrollPicture(e, Shift::Down, all); },
         Qt::AltModifier},
        {"FlipHorizontal", "Flip &Horizontal", Qt::Key_M, [](Editing& e, bool all) { FlipPicture(e, true, all); }},
        {"FlipVertical", "Flip &Vertical", Qt::Key_U, [](Editing& e, bool all) { FlipPicture(e, false, all); }},
        {"Clear", "&Clear", Qt::Key_E, [](Editing& e, bool all) { FillPicture(e, clBlack, all); }},
        {"Fill", "&Fill", Qt::Key_F, [](Editing& e, bool all) { FillPicture(e, e.document.CurrentColour(), all); }},
        {"ReplaceColour", "Replace C&olour...", Qt::Key_R, [](Editing& e, bool all) { ReplaceColourAsked(e, all); }},
    };
    // The picture's forms with Ctrl (Alt for scrolling), the forms for every frame with Shift added.
    std::vector<Command> rows;
    // The outer loop runs over the two forms, so all picture commands come first in the menu and
    // the forms for every frame follow as a second block.
    for (const bool all : {false, true}) {
        for (const Item& item : items) {
            QString caption = QLatin1String(item.caption);
            // The mnemonic and the dots would end up in the middle of the longer caption: "Replace
            // C&olour..." becomes "Replace Colour in All Frames...". Key_R marks the one item that
            // opens a dialog; another such item would have to be added to this test to keep its
            // dots.
            if (all)
                caption = caption.remove(QLatin1Char('&')).remove(QStringLiteral("..."))
                    + QStringLiteral(" in All Frames") + (item.key == Qt::Key_R ? QStringLiteral("...") : QString());
            // Shift Left gets Ctrl+Left and, for every frame, Ctrl+Shift+Left; Scroll Left gets
            // Alt+Left and Alt+Shift+Left.
            const QKeySequence keys(
                QKeyCombination(item.modifier | (all ? Qt::ShiftModifier : Qt::NoModifier), item.key));
            // The item's function is copied into the lambda because `items` is gone once this
            // function returns. The separator condition sees the size before the row is added, so
            // it holds once, for the first row of the second block.
            rows.push_back({.name = std::string(item.name) + (all ? "AllFrames1" : "1"),
                            .caption = caption,
                            .keys = {keys},
                            .menu = Menu::picture,
                            .run = [run = item.run, all](Editing& e) { run(e, all); },
                            .separatorBefore = all && rows.size() == items.size()});
        }
    }
    return rows;
}

void ShiftPicture(Editing& editing, Shift shift, bool allFrames)
{
    if (allFrames) {
        // The temporary string from MoveName lives to the end of this statement, and InAll has
        // built its QString from it by then.
        ChangeLines(
            editing, InAll(MoveName("Shift", shift).c_str(), true), [shift](std::span<char> line) { ShiftLine(line, shift); },
            [shift](std::span<char> line) { ShiftLine(line, Opposite(shift)); });
        return;
    }
    ChangeLights(editing, InAll(MoveName("Shift", shift).c_str(), false),
                 [shift](std::vector<TColor>& lights) { ShiftCells(std::span(lights), shift); });
}

void ScrollPicture(Editing& editing, Shift shift, bool allFrames)
{
    // Kept in a variable because both branches take c_str() from it.
    const std::string name = MoveName("Scroll", shift);
    if (allFrames) {
        // What scrolls out is gone, so the step keeps the lines as they were.
        const FrameList& frames = editing.document.Frames();
        // The new lines are built in a list of their own; the document's lines stay untouched
        // until Apply.
        FrameList scrolled;
        for (int i = 0; i < frames.Count(); ++i) {
            // A copy, since ScrollLine changes the line it is given.
            std::string line(frames.Get(i));
            ScrollLine(line, shift);
            scrolled.Add(std::move(line));
        }
        editing.history.Apply(InAll(name.c_str(), true),
                              std::make_unique<SpliceChange>(0, frames.Count(), std::move(scrolled)),
                              editing.document.FrameNumber());
        return;
    }
    ChangeLights(editing, InAll(name.c_str(), false),
                 [shift](std::vector<TColor>& lights) { ScrollCells(std::span(lights), shift, clBlack); });
}

void FlipPicture(Editing& editing, bool horizontally, bool allFrames)
{
    const char* name = horizontally ? "Flip Horizontal" : "Flip Vertical";
    if (allFrames) {
        // A flip done twice gives the line back, so the same function serves as the operation and
        // as its opposite.
        const LineOpChange::Op flip =
            horizontally ? LineOpChange::Op(FlipLineHorizontally) : LineOpChange::Op(FlipLineVertically);
        ChangeLines(editing, InAll(name, true), flip, flip);
        return;
    }
    ChangeLights(editing, InAll(name, false), [horizontally](std::vector<TColor>& lights) {
        if (horizontally)
            FlipCellsHorizontally(std::span(lights));
        else
            FlipCellsVertically(std::span(lights));
    });
}

void FillPicture(Editing& editing, TColor colour, bool allFrames)
{
    // The colour alone decides the step's name: Fill with black as the current colour is listed as
    // "Clear" too.
    const char* name = colour == clBlack ? "Clear" : "Fill";
    if (allFrames) {
        // Throws for a colour that has no letter. The picture branch below needs no letter and so
        // has no such limit.
        const std::string line = FilledLine(LetterFor(colour));
        const int count = editing.document.Frames().Count();
        // Every frame gets the same line, which wipes out the old ones, so the step is a splice of
        // `count` new lines over `count` old ones.
        FrameList filled;
        for (int i = 0; i < count; ++i)
            filled.Add(line);
        editing.history.Apply(InAll(name, true), std::make_unique<SpliceChange>(0, count, std::move(filled)),
                              editing.document.FrameNumber());
        return;
    }
    ChangeLights(editing, InAll(name, false),
                 [colour](std::vector<TColor>& lights) { std::fill(lights.begin(), lights.end(), colour); });
}

void ReplaceColour(Editing& editing, TColor from, TColor to, bool allFrames)
{
    if (allFrames) {
        // Both colours must have a letter; if either has none, LetterFor throws before the step is
        // applied.
        editing.history.Apply(InAll("Replace Colour", true),
                              std::make_unique<ReplaceLetterChange>(LetterFor(from), LetterFor(to)),
                              editing.document.FrameNumber());
        return;
    }
    // With `from` red and `to` green, the lights red, blue, red become green, clNone, green, and
    // DrawLights then skips the blue cell.
    ChangeLights(editing, InAll("Replace Colour", false), [from, to](std::vector<TColor>& lights) {
        for (TColor& light : lights)
            light = light == from ? to : clNone; // only the lights that change are drawn
    });
}

void ReplaceColourAsked(Editing& editing, bool allFrames)
{
    // Names and swatches are filled in the order of kLamps, so a position chosen in the dialog is
    // also an index into kLamps.
    QStringList names;
    QList<QColor> swatches;
    for (const Lamp& lamp : kLamps) {
        QString name = QString::fromLatin1(lamp.name);
        name[0] = name[0].toUpper();
        names.append(name);
        swatches.append(platform::ToQColor(lamp.color));
    }
    // The second choice starts at the current colour, counting its letter from 'A': 'C' gives 2.
    // This relies on kLamps being in letter order. A colour without a letter starts at 1.
    const std::optional<char> current = LetterOfColor(editing.document.CurrentColour());
    const auto chosen = platform::CurrentDialogs().ChooseTwo(editing.window, InAll("Replace Colour", allFrames), names,
                                                             swatches, 0, current ? *current - 'A' : 1);
    // Without a choice nothing is changed and no undo step is made.
    if (!chosen)
        return;
    // at() checks the positions: a negative one turns into a huge std::size_t and throws like any
    // other that is out of range.
    ReplaceColour(editing, kLamps.at(static_cast<std::size_t>(chosen->first)).color,
                  kLamps.at(static_cast<std::size_t>(chosen->second)).color, allFrames);
}

} // namespace nightglow::editor
