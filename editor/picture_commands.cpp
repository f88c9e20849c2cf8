// The Picture menu: shifting, flipping, clearing, filling and recolouring the picture on the
// grid image, or every frame line at once. The operations themselves live in the core.
#include "editor/history.h"
#include "editor/main_window.h"

#include "core/colors.h"
#include "core/error.h"
#include "core/frame_codec.h"
#include "core/frame_ops.h"
#include "core/grid.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace nightglow::editor {

namespace {

// The colour at every light's sample point, in cell order.
std::vector<TColor> ReadLights(const Canvas& canvas)
{
    std::vector<TColor> lights;
    lights.reserve(kCellOrder.size());
    for (const Cell& cell : kCellOrder)
        lights.push_back(LightColour(canvas, cell));
    return lights;
}

// Draws every light in its colour with the outline colour, as painting does; lights off the
// canvas stay undrawn.
void DrawLights(Canvas& canvas, const std::vector<TColor>& lights)
{
    for (std::size_t p = 0; p < kCellOrder.size(); ++p)
        if (lights[p] != clNone)
            DrawLight(canvas, kCellOrder[p], lights[p]);
}

const char* ShiftName(Shift shift)
{
    switch (shift) {
    case Shift::Left:
        return "Shift Left";
    case Shift::Right:
        return "Shift Right";
    case Shift::Up:
        return "Shift Up";
    case Shift::Down:
        break;
    }
    return "Shift Down";
}

QString InAll(const char* name, bool allFrames)
{
    return allFrames ? QStringLiteral("%1 in All Frames").arg(QLatin1String(name)) : QLatin1String(name);
}

char LetterFor(TColor colour)
{
    const std::optional<char> letter = LetterOfColor(colour);
    if (!letter)
        throw Error("Only the nine lamp colours can be used in frames");
    return *letter;
}

} // namespace

void TForm1::BuildPictureMenu()
{
    PictureMenu = menuBar()->addMenu(QStringLiteral("&Picture"));
    PictureMenu->setObjectName(QStringLiteral("PictureMenu"));
    struct Item {
        const char* name;
        const char* caption;
        int key;
        std::function<void(bool)> run;
    };
    const std::vector<Item> items{
        {"ShiftLeft", "Shift &Left", Qt::Key_Left, [this](bool all) { ShiftPicture(Shift::Left, all); }},
        {"ShiftRight", "Shift &Right", Qt::Key_Right, [this](bool all) { ShiftPicture(Shift::Right, all); }},
        {"ShiftUp", "Shift &Up", Qt::Key_Up, [this](bool all) { ShiftPicture(Shift::Up, all); }},
        {"ShiftDown", "Shift &Down", Qt::Key_Down, [this](bool all) { ShiftPicture(Shift::Down, all); }},
        {"FlipHorizontal", "Flip &Horizontal", Qt::Key_M, [this](bool all) { FlipPicture(true, all); }},
        {"FlipVertical", "Flip &Vertical", Qt::Key_U, [this](bool all) { FlipPicture(false, all); }},
        {"Clear", "&Clear", Qt::Key_E, [this](bool all) { FillPicture(clBlack, all); }},
        {"Fill", "&Fill", Qt::Key_F, [this](bool all) { FillPicture(document_->CurrentColour(), all); }},
        {"ReplaceColour", "Replace C&olour...", Qt::Key_R, [this](bool all) { ReplaceColourAsked(all); }},
    };
    // The picture's forms with Ctrl, the forms for every frame with Ctrl+Shift.
    for (const bool all : {false, true}) {
        if (all)
            PictureMenu->addSeparator();
        for (const Item& item : items) {
            const QString name = QLatin1String(item.name) + (all ? QStringLiteral("AllFrames1") : QStringLiteral("1"));
            QString caption = QLatin1String(item.caption);
            if (all)
                caption = caption.remove(QLatin1Char('&')).remove(QStringLiteral("..."))
                    + QStringLiteral(" in All Frames") + (item.key == Qt::Key_R ? QStringLiteral("...") : QString());
            const QKeySequence keys(
                QKeyCombination(Qt::ControlModifier | (all ? Qt::ShiftModifier : Qt::NoModifier), Qt::Key(item.key)));
            AddCommand(PictureMenu, name.toLatin1().constData(), caption, keys, [run = item.run, all] { run(all); });
        }
    }
}

void TForm1::ShiftPicture(Shift shift, bool allFrames)
{
    if (allFrames) {
        history_->Apply(
            InAll(ShiftName(shift), true),
            std::make_unique<LineOpChange>([shift](std::span<char> line) { ShiftLine(line, shift); },
                                           [shift](std::span<char> line) { ShiftLine(line, Opposite(shift)); }),
            document_->FrameNumber());
        return;
    }
    history_->Record(InAll(ShiftName(shift), false), 0, 0, [&] {
        std::vector<TColor> lights = ReadLights(document_->Picture());
        ShiftCells(std::span(lights), shift);
        DrawLights(document_->Picture(), lights);
        document_->PictureChanged();
    });
}

void TForm1::FlipPicture(bool horizontally, bool allFrames)
{
    const char* name = horizontally ? "Flip Horizontal" : "Flip Vertical";
    if (allFrames) {
        const LineOpChange::Op flip =
            horizontally ? LineOpChange::Op(FlipLineHorizontally) : LineOpChange::Op(FlipLineVertically);
        history_->Apply(InAll(name, true), std::make_unique<LineOpChange>(flip, flip), document_->FrameNumber());
        return;
    }
    history_->Record(InAll(name, false), 0, 0, [&] {
        std::vector<TColor> lights = ReadLights(document_->Picture());
        if (horizontally)
            FlipCellsHorizontally(std::span(lights));
        else
            FlipCellsVertically(std::span(lights));
        DrawLights(document_->Picture(), lights);
        document_->PictureChanged();
    });
}

void TForm1::FillPicture(TColor colour, bool allFrames)
{
    const char* name = colour == clBlack ? "Clear" : "Fill";
    if (allFrames) {
        const std::string line = FilledLine(LetterFor(colour));
        FrameList filled;
        for (int i = 0; i < document_->Frames().Count(); ++i)
            filled.Add(line);
        history_->Apply(InAll(name, true), std::make_unique<SpliceChange>(0, document_->Frames().Count(), std::move(filled)),
                        document_->FrameNumber());
        return;
    }
    history_->Record(InAll(name, false), 0, 0, [&] {
        DrawLights(document_->Picture(), std::vector<TColor>(kCellOrder.size(), colour));
        document_->PictureChanged();
    });
}

void TForm1::ReplaceColour(TColor from, TColor to, bool allFrames)
{
    if (allFrames) {
        history_->Apply(InAll("Replace Colour", true),
                        std::make_unique<ReplaceLetterChange>(LetterFor(from), LetterFor(to)), document_->FrameNumber());
        return;
    }
    history_->Record(InAll("Replace Colour", false), 0, 0, [&] {
        std::vector<TColor> lights = ReadLights(document_->Picture());
        for (TColor& light : lights)
            light = light == from ? to : clNone; // only the lights that change are drawn
        DrawLights(document_->Picture(), lights);
        document_->PictureChanged();
    });
}

void TForm1::ReplaceColourAsked(bool allFrames)
{
    QStringList names;
    for (const Lamp& lamp : kLamps) {
        QString name = QString::fromLatin1(lamp.name);
        name[0] = name[0].toUpper();
        names.append(name);
    }
    const std::optional<char> current = LetterOfColor(document_->CurrentColour());
    const auto chosen = platform::CurrentDialogs().ChooseTwo(this, InAll("Replace Colour", allFrames), names, 0,
                                                             current ? *current - 'A' : 1);
    if (!chosen)
        return;
    ReplaceColour(kLamps.at(static_cast<std::size_t>(chosen->first)).color,
                  kLamps.at(static_cast<std::size_t>(chosen->second)).color, allFrames);
}

} // namespace nightglow::editor
