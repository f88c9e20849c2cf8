// The Draw menu and tool bar, the keys of a selection, and the mouse on the grid for every tool
// but the pencil (whose painting is the window's own).
#include "core/frame_codec.h"
#include "core/grid.h"
#include "editor/drawing_tools.h"
#include "editor/main_window.h"
#include "editor/view_settings.h"
#include "platform/guard.h"

#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace nightglow::editor {

namespace {

// The step leaves two pixels between neighbouring buttons: BuildDrawing starts at x 4, so the
// buttons sit at 4, 29, 54 and so on, each 23 wide.
constexpr int kToolButtonSize = 23;
constexpr int kToolButtonStep = 25;

// One row feeds both the menu command and the tool bar button. The name must end in a single
// digit, because BuildDrawing cuts off the last character to name the button: "Pencil1" gives
// "PencilButton".
struct ToolRow {
    Tool tool;
    const char* name;
    const char* caption;
    QKeyCombination key;
};

// The order here is the order of the menu rows and of the buttons, and showTool relies on it to
// pair a row with a button by index.
const ToolRow kTools[] = {
    {Tool::pencil, "Pencil1", "&Pencil", Qt::Key_P},
    {Tool::line, "Line1", "&Line", Qt::Key_L},
    {Tool::rectangle, "Rectangle1", "&Rectangle", Qt::Key_R},
    {Tool::filledRectangle, "FilledRectangle1", "Filled Rec&tangle", Qt::SHIFT | Qt::Key_R},
    {Tool::ellipse, "Ellipse1", "&Ellipse", Qt::Key_E},
    {Tool::filledEllipse, "FilledEllipse1", "Fille&d Ellipse", Qt::SHIFT | Qt::Key_E},
    {Tool::fill, "FloodFill1", "Flood &Fill", Qt::Key_F},
    {Tool::pick, "PickColour1", "P&ick Colour", Qt::Key_I},
    {Tool::select, "Select1", "&Select", Qt::Key_M},
};

// The keys that act only on a selection: disabled without one, so they take no key from the
// window's controls. Left and Right belong to the frame keys, which move a selection first.
struct SelectionKey {
    const char* name;
    QList<QKeySequence> keys;
    // Distance of one key press in cells, with negative values going left and up.
    int columns, rows;
};

const SelectionKey kSelectionKeys[] = {
    {"SelectionUp", {QKeySequence(Qt::Key_Up)}, 0, -1},
    {"SelectionDown", {QKeySequence(Qt::Key_Down)}, 0, 1},
    {"SelectionLeft5", {QKeySequence(Qt::SHIFT | Qt::Key_Left)}, -5, 0},
    {"SelectionRight5", {QKeySequence(Qt::SHIFT | Qt::Key_Right)}, 5, 0},
    {"SelectionUp5", {QKeySequence(Qt::SHIFT | Qt::Key_Up)}, 0, -5},
    {"SelectionDown5", {QKeySequence(Qt::SHIFT | Qt::Key_Down)}, 0, 5},
};

// Press starts a shape drag for the tools its switch does not name, and Paint and Release
// dereference this result. A new tool that draws no shape therefore needs its own case in Press.
std::optional<CellShape> ShapeOf(Tool tool)
{
    switch (tool) {
    case Tool::line:
        return CellShape::Line;
    case Tool::rectangle:
        return CellShape::Rectangle;
    case Tool::filledRectangle:
        return CellShape::FilledRectangle;
    case Tool::ellipse:
        return CellShape::Ellipse;
    case Tool::filledEllipse:
        return CellShape::FilledEllipse;
    default:
        return std::nullopt;
    }
}

QColor ScreenColour(TColor colour)
{
    // TColor keeps red in the lowest byte, then green, then blue, so 0x0000FF becomes QColor(255,
    // 0, 0). The top byte is dropped.
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// The pixels around the lights of `rect`, with the gaps beside them.
QRect LightsBox(CellRect rect)
{
    // The box has to enclose what DrawMarquee draws, or old dashes would stay on the screen. The
    // frame starts 0.5 pixel before the first light and ends 0.5 pixel before the next pitch; this
    // box reaches 1.5 pixels further on each side.
    return QRect(kCellOrigin + kCellPitch * rect.column - 2, kCellOrigin + kCellPitch * rect.row - 2,
                 kCellPitch * rect.width + 3, kCellPitch * rect.height + 3);
}

// A dashed frame in the gaps round the lights of `rect`, seen on any colour.
void DrawMarquee(QPainter& painter, CellRect rect)
{
    const QRectF frame(kCellOrigin + kCellPitch * rect.column - 0.5, kCellOrigin + kCellPitch * rect.row - 0.5,
                       kCellPitch * rect.width, kCellPitch * rect.height);
    painter.setBrush(Qt::NoBrush);
    // A pen of width 0 is cosmetic, one device pixel wide at whatever scale the painter has. The
    // solid black frame is drawn first and white dashes go over it, so black shows in the gaps
    // between them and one of the two stands out on dark and on light cells.
    QPen pen(Qt::black, 0);
    painter.setPen(pen);
    painter.drawRect(frame);
    pen.setColor(Qt::white);
    pen.setDashPattern({3, 3});
    painter.setPen(pen);
    painter.drawRect(frame);
}

// 16 × 16 pictures of the tools, drawn like the toolbar's own glyphs.
QIcon ToolGlyph(Tool tool)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    const QColor paint(200, 40, 40);
    p.setPen(QPen(ink, 1.2));
    switch (tool) {
    case Tool::pencil:
        p.setBrush(QColor(222, 180, 60));
        p.drawPolygon(QPolygonF({QPointF(3, 13), QPointF(4, 10), QPointF(11, 3), QPointF(13, 5), QPointF(6, 12)}));
        break;
    case Tool::line:
        p.setPen(QPen(paint, 2));
        p.drawLine(QPointF(3, 13), QPointF(13, 3));
        break;
    case Tool::rectangle:
    case Tool::filledRectangle:
        // The outlined and filled tools share a case and differ in the brush alone, so their two
        // glyphs keep the same outline.
        p.setBrush(tool == Tool::filledRectangle ? QBrush(paint) : Qt::NoBrush);
        p.drawRect(QRectF(2.5, 3.5, 11, 9));
        break;
    case Tool::ellipse:
    case Tool::filledEllipse:
        p.setBrush(tool == Tool::filledEllipse ? QBrush(paint) : Qt::NoBrush);
        p.drawEllipse(QRectF(2.5, 3.5, 11, 9));
        break;
    case Tool::fill:
        p.setBrush(QColor(250, 250, 250));
        p.drawPolygon(QPolygonF({QPointF(2, 8), QPointF(7, 3), QPointF(12, 8), QPointF(7, 13)}));
        p.setBrush(paint);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(11, 10, 4, 5));
        break;
    case Tool::pick:
        p.setPen(QPen(ink, 2));
        p.drawLine(QPointF(3, 13), QPointF(10, 6));
        p.setBrush(paint);
        p.setPen(QPen(ink, 1));
        p.drawEllipse(QRectF(9, 2, 5, 5));
        break;
    case Tool::select: {
        QPen dashed(ink, 1);
        dashed.setDashPattern({2, 2});
        p.setPen(dashed);
        p.drawRect(QRectF(2.5, 3.5, 11, 9));
        break;
    }
    }
    return QIcon(pixmap);
}

} // namespace

// --- The mouse on the grid ----------------------------------------------------------------------

// Takes the grid's mouse for every tool but the pencil, and Ctrl+click (picking) for all; draws
// what a drag would make, and the selection, over the picture without changing it.
class GridTools : public QObject {
public:
    // The image is the QObject parent and so deletes this object, which is why BuildDrawing keeps
    // no pointer to it. As an event filter it sees the mouse before the image handles it.
    GridTools(Editing& editing, platform::TImage& image) : QObject(&image), editing_(editing), image_(image)
    {
        image.installEventFilter(this);
        image.addOverlay([this](QPainter& painter) { Paint(painter); });
        DrawingTools& tools = editing.document.Tools();
        connect(&tools, &DrawingTools::selectionChanged, this, &GridTools::Repaint);
        // Showing another frame lays floating cells down where they are.
        connect(&editing.document, &Document::frameNumberChanged, this, [this] {
            platform::Guard(editing_.window, [this] { editing_.document.Tools().LayDown(editing_); });
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const auto type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint point = image_.toCanvas(mouse->position());
        const CellPos at = CellNear(point.x(), point.y());
        // Worked out before the handlers run, because Release resets drag_. A release that ends a
        // drag begun here is taken, so the window does not see half of a click; a move is not
        // taken. For a press, the result of Press replaces this value.
        bool taken = type != QEvent::MouseMove && drag_ != Drag::none;
        platform::Guard(editing_.window, [&] {
            if (type == QEvent::MouseButtonPress)
                taken = Press(mouse->button(), at, mouse->modifiers());
            else if (type == QEvent::MouseMove)
                DragTo(mouse->buttons(), at); // the window still shows the light under the pointer
            else if (mouse->button() == button_)
                Release(at);
        });
        return taken;
    }

private:
    // "none" means the mouse belongs to the pencil or no drag is under way. "ignored" means the
    // press was taken but moves and the release do nothing; it still differs from none, so
    // eventFilter takes the release as well.
    enum class Drag { none, shape, marquee, selection, ignored };

    DrawingTools& Tools() { return editing_.document.Tools(); }
    // The button of the press decides the colour for the whole drag: left paints with the current
    // colour, the other button with black.
    TColor Colour() const { return button_ == Qt::LeftButton ? editing_.document.CurrentColour() : clBlack; }

    bool InSelection(CellPos at)
    {
        // The right and bottom edges are exclusive: a selection at column 3 with width 2 holds
        // columns 3 and 4.
        const std::optional<CellRect> s = Tools().Selection();
        return s && at.column >= s->column && at.column < s->column + s->width && at.row >= s->row
            && at.row < s->row + s->height;
    }

    // False leaves the press to the pencil.
    bool Press(Qt::MouseButton button, CellPos at, Qt::KeyboardModifiers modifiers)
    {
        DrawingTools& tools = Tools();
        const Tool tool = tools.Current();
        drag_ = Drag::none;
        button_ = button;
        // Both ends start at the pressed cell, so DragTo measures its first step from there and
        // Release can tell a click from a drag.
        from_ = to_ = at;
        // Floating cells are laid down before the press does anything else, so that what it paints
        // comes as a later step in the history. The exception is a press on the selection with the
        // select tool, which goes on moving the same floating cells.
        if (tools.Floating() && !(tool == Tool::select && InSelection(at)))
            tools.LayDown(editing_);
        if (modifiers & Qt::ControlModifier) {
            drag_ = Drag::ignored;
            PickColour(editing_, at);
            return true;
        }
        // drag_ is still none here, so the moves and the release that follow also pass to the
        // window, which paints the stroke.
        if (tool == Tool::pencil)
            return false;
        // Set before the button is checked, so fill, pick and a middle click swallow their release
        // too. The cases below replace it when a real drag begins.
        drag_ = Drag::ignored;
        if (button != Qt::LeftButton && button != Qt::RightButton)
            return true;
        switch (tool) {
        case Tool::fill:
            FillRegion(editing_, at, Colour());
            break;
        case Tool::pick:
            PickColour(editing_, at);
            break;
        case Tool::select:
            if (button != Qt::LeftButton)
                break;
            // A press inside the selection moves it; one outside drops it and starts a new
            // marquee.
            if (InSelection(at)) {
                drag_ = Drag::selection;
                break;
            }
            tools.Deselect(editing_);
            drag_ = Drag::marquee;
            break;
        default:
            drag_ = Drag::shape;
        }
        // Deselect has already repainted through selectionChanged, but before drag_ became
        // marquee, so the new one-cell preview needs this call.
        Repaint();
        return true;
    }

    void DragTo(Qt::MouseButtons buttons, CellPos at)
    {
        // Moves within the same cell are dropped here, so the work below is done per cell crossed
        // and not per mouse event.
        if (drag_ == Drag::none || drag_ == Drag::ignored || !(buttons & button_) || at == to_)
            return;
        // Move takes a distance, not a place, so the step is counted from the last cell and to_
        // must be updated afterwards. Pressing at column 3 and dragging to 5, then back to 4,
        // moves the cells by 2 and then by -1.
        if (drag_ == Drag::selection)
            Tools().Move(editing_, at.column - to_.column, at.row - to_.row);
        to_ = at;
        Repaint();
    }

    void Release(CellPos at)
    {
        // The button may come up in a cell no move event reported, so the drag is first brought to
        // the release point.
        DragTo(button_, at);
        // Cleared before anything is painted or selected, so that repaints set off by those calls
        // no longer include the preview. After a selection drag nothing more happens here: the
        // cells stay afloat until something lays them down.
        const Drag drag = std::exchange(drag_, Drag::none);
        if (drag == Drag::shape)
            PaintShape(editing_, *ShapeOf(Tools().Current()), from_, to_, Colour());
        else if (drag == Drag::marquee && to_ != from_)
            Tools().Select(editing_, RectBetween(from_, to_));
        Repaint();
    }

    // What the overlay covers now, in canvas pixels.
    QRect Covered() const
    {
        QRect covered;
        // The box between the two ends serves lines and ellipses as well as rectangles.
        if (drag_ == Drag::shape || drag_ == Drag::marquee)
            covered = LightsBox(RectBetween(from_, to_));
        if (const std::optional<CellRect> selection = editing_.document.Tools().Selection())
            covered |= LightsBox(*selection);
        return covered;
    }

    // Only what the overlay covered and covers now is painted again.
    void Repaint()
    {
        const QRect covered = Covered();
        const int zoom = image_.zoom();
        // The area painted last time is updated too, which erases a preview that shrank or moved.
        // Canvas pixels are scaled to widget pixels: at zoom 2, a box at 10,10 of size 20 × 20
        // becomes 20,20 of size 40 × 40.
        for (const QRect& part : {painted_, covered})
            if (!part.isEmpty())
                image_.update(QRect(part.topLeft() * zoom, part.size() * zoom));
        painted_ = covered;
    }

    void Paint(QPainter& painter) const
    {
        if (drag_ == Drag::shape) {
            painter.setPen(QPen(ScreenColour(clSilver), 0));
            painter.setBrush(ScreenColour(Colour()));
            painter.setRenderHint(QPainter::Antialiasing);
            // StepOf turns the cell into an index of kCellOrder, so the cells listed must lie on
            // the grid. The half-pixel inset keeps the outline inside the light's own square.
            for (const CellPos cell : ShapeCells(*ShapeOf(editing_.document.Tools().Current()), from_, to_)) {
                const Cell& light = kCellOrder[static_cast<std::size_t>(StepOf(cell.column, cell.row))];
                painter.drawEllipse(QRectF(light.x + 0.5, light.y + 0.5, kCellSize - 1, kCellSize - 1));
            }
            // Switched off again because the marquees below use the same painter and should stay
            // sharp.
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
        if (drag_ == Drag::marquee)
            DrawMarquee(painter, RectBetween(from_, to_));
        if (const std::optional<CellRect> selection = editing_.document.Tools().Selection())
            DrawMarquee(painter, *selection);
    }

    Editing& editing_;
    platform::TImage& image_;
    Drag drag_ = Drag::none;
    Qt::MouseButton button_ = Qt::NoButton;
    CellPos from_, to_;
    QRect painted_;
};

// --- The rows -----------------------------------------------------------------------------------

std::vector<Command> TForm1::DrawCommands()
{
    std::vector<Command> rows;
    for (const ToolRow& row : kTools)
        rows.push_back({.name = row.name,
                        .caption = QString::fromUtf8(row.caption),
                        .keys = {QKeySequence(row.key)},
                        .menu = Menu::draw,
                        .run = [tool = row.tool](Editing& e) { e.document.Tools().SetTool(e, tool); },
                        .checkable = true});
    rows.push_back({.name = "SelectAll1",
                    .caption = QStringLiteral("Select &All"),
                    .keys = {QKeySequence(Qt::CTRL | Qt::Key_A)},
                    .menu = Menu::draw,
                    .run = [](Editing& e) { e.document.Tools().Select(e, kWholeGrid); },
                    .separatorBefore = true});
    // These rows have no caption and no menu: they exist for their keys. Their names are looked up
    // again in showSelection and in BeforeCommand, so a renamed row must be changed there too.
    for (const SelectionKey& key : kSelectionKeys)
        rows.push_back({.name = key.name,
                        .keys = key.keys,
                        .run = [columns = key.columns, rows = key.rows](Editing& e) { MoveSelection(e, columns, rows); }});
    // Return and Enter are separate keys in Qt, the second being the one on the keypad.
    rows.push_back({.name = "CommitSelection",
                    .keys = {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
                    .run = [](Editing& e) { e.document.Tools().Deselect(e); }});
    rows.push_back({.name = "CancelSelection",
                    .keys = {QKeySequence(Qt::Key_Escape)},
                    .run = [](Editing& e) { e.document.Tools().Cancel(e); }});
    rows.push_back({.name = "DrawToolBar1",
                    .caption = QStringLiteral("&Draw Tool Bar"),
                    .menu = Menu::view,
                    .run = [this](Editing&) { ShowDrawToolBar(DrawToolBar1->isChecked()); },
                    .separatorBefore = true,
                    .checkable = true});
    return rows;
}

void TForm1::BuildDrawing(QVBoxLayout* clientLayout)
{
    DrawToolBar = new QFrame(clientLayout->parentWidget());
    DrawToolBar->setObjectName(QStringLiteral("DrawToolBar"));
    DrawToolBar->setFrameStyle(QFrame::Box | QFrame::Plain);
    DrawToolBar->setPalette(Panel2->palette());
    DrawToolBar->setAutoFillBackground(true);
    DrawToolBar->setFixedHeight(Panel2->height());
    DrawToolBar->hide();
    // Inserting at the index of Image2 puts the bar just before the grid image in the layout, so
    // Image2 must be in clientLayout by now.
    clientLayout->insertWidget(clientLayout->indexOf(Image2), DrawToolBar);
    DrawToolBar1 = commands_->Action("DrawToolBar1");

    auto* group = new QButtonGroup(DrawToolBar);
    int x = 4;
    for (const ToolRow& row : kTools) {
        auto* button = new QToolButton(DrawToolBar);
        button->setObjectName(QLatin1String(row.name).chopped(1) + QStringLiteral("Button"));
        button->setGeometry(x, (Panel2->height() - kToolButtonSize) / 2, kToolButtonSize, kToolButtonSize);
        x += kToolButtonStep;
        button->setIcon(ToolGlyph(row.tool));
        button->setIconSize(QSize(16, 16));
        // The text is taken from the action without its mnemonic marks, giving "Pencil (P)" for
        // the first tool.
        button->setToolTip(commands_->Action(row.name)->text().remove(QLatin1Char('&')) + QStringLiteral(" (")
                           + QKeySequence(row.key).toString(QKeySequence::NativeText) + QLatin1Char(')'));
        button->setCheckable(true);
        // Without this a click on a button would move the keyboard focus away from where the user
        // was working.
        button->setFocusPolicy(Qt::NoFocus);
        group->addButton(button);
        // The button runs the command by name, as the menu row does, so choosing a tool has one
        // definition.
        connect(button, &QToolButton::clicked, this, [this, name = row.name] { commands_->Run(name); });
    }
    const auto showTool = [this, group](Tool tool) {
        for (std::size_t i = 0; i < std::size(kTools); ++i) {
            const bool current = kTools[i].tool == tool;
            commands_->Action(kTools[i].name)->setChecked(current);
            // buttons() lists them in the order they were added, which is that of kTools. The
            // group is exclusive: checking the new button unchecks the old one, and
            // setChecked(false) on the checked button has no effect by itself.
            group->buttons().at(static_cast<qsizetype>(i))->setChecked(current);
        }
    };
    DrawingTools& tools = document_->Tools();
    connect(&tools, &DrawingTools::toolChanged, this, showTool);
    // The signal reports later changes, so the starting tool has to be shown once by hand. The
    // same goes for showSelection below.
    showTool(tools.Current());

    // The Edit menu's clipboard commands and Delete say what they work on.
    const auto showSelection = [this, &tools] {
        const bool cells = tools.HasSelection();
        for (const SelectionKey& key : kSelectionKeys)
            commands_->Action(key.name)->setEnabled(cells);
        commands_->Action("CommitSelection")->setEnabled(cells);
        commands_->Action("CancelSelection")->setEnabled(cells);
        CutFrames1->setText(cells ? QStringLiteral("Cu&t Cells") : QStringLiteral("Cu&t Frames"));
        CopyFrames1->setText(cells ? QStringLiteral("&Copy Cells") : QStringLiteral("&Copy Frames"));
        DeleteFrames1->setText(cells ? QStringLiteral("&Delete Cells") : QStringLiteral("&Delete Frame"));
    };
    connect(&tools, &DrawingTools::selectionChanged, this, showSelection);
    showSelection();

    commands_->SetBeforeEach([this](const Command& command) { BeforeCommand(*editing_, command); });
    connect(document_.get(), &Document::currentColourChanged, this, &TForm1::RepaintSwatch);
    new GridTools(*editing_, *Image2);
}

void TForm1::ShowDrawToolBar(bool shown)
{
    // Callers other than the menu row may come here, so the action is brought into line first; the
    // setting is stored even when the bar already has the wanted state.
    DrawToolBar1->setChecked(shown);
    view_settings::Write(view_settings::kDrawToolBar, shown ? 1 : 0);
    // The two differ exactly when nothing is left to do: a bar that is not hidden and is wanted
    // gives false != true. Returning here keeps the window from growing twice. isHidden is used
    // because isVisible would also be false while the window itself is not shown.
    if (DrawToolBar->isHidden() != shown)
        return;
    // The bar takes its room above the grid image, not from it.
    DrawToolBar->setVisible(shown);
    // A maximized or full-screen window keeps its size, so there the layout has to find the room
    // for the bar.
    if (!isMaximized() && !isFullScreen())
        resize(width(), height() + (shown ? DrawToolBar->height() : -DrawToolBar->height()));
}

} // namespace nightglow::editor
