#include "editor/main_window.h"

#include "core/frame_codec.h"
#include "editor/about_box.h"
#include "editor/edit_commands.h"
#include "editor/form_sizer.h"
#include "editor/history.h"
#include "editor/import_command.h"
#include "editor/live_output.h"
#include "editor/picture_commands.h"
#include "editor/save_command.h"
#include "editor/toolbar_glyphs.h"
#include "editor/unsaved_work.h"
#include "editor/view_settings.h"
#include "platform/guard.h"
#include "platform/layout_font.h"
#include "platform/program_icon.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <map>

namespace nightglow::editor {

using platform::Guard;

namespace {

constexpr int kToolbarHeight = kEditorToolbarHeight;
constexpr int kStatusBarHeight = kEditorStatusBarHeight;
constexpr int kButtonSize = 23;
constexpr int kButtonTop = 3;

struct Swatch {
    TColor color;
    int x1, y1, x2, y2;
};

// The palette strip, drawn without outline: each fill covers 14 × 13 pixels and leaves a
// silver column between neighbours.
constexpr std::array<Swatch, 8> kSwatches{{
    {clWhite, 0, 0, 15, 14},
    {clYellow, 15, 0, 30, 14},
    {clRed, 30, 0, 45, 14},
    {clBlue, 45, 0, 60, 14},
    {clGreen, 60, 0, 75, 14},
    {clMaroon, 75, 0, 90, 14},
    {clPurple, 90, 0, 105, 14},
    {clFuchsia, 105, 0, 120, 14},
}};

// The window is black; panels and the menu bar keep the desktop's face colour. The role is
// set explicitly: a palette without changed roles would simply inherit the black.
void KeepDesktopFace(QWidget* widget)
{
    QPalette face = widget->palette();
    face.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::Window));
    widget->setPalette(face);
    widget->setAutoFillBackground(true);
}

QFrame* MakePanel(QWidget* parent, const char* name, int shape, int shadow)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameStyle(shape | shadow);
    panel->setLineWidth(1);
    KeepDesktopFace(panel);
    return panel;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Nightglow"));
    setWindowIcon(platform::ProgramIcon());

    // The placement keeper comes with the layout and takes its names from it.
    Guard(this, [this] {
        FormSizer1 = std::make_unique<TFormSizer>(this);
        FormSizer1->SetCompanyName("Quorvane");
        FormSizer1->SetApplicationName("Nightglow");
    });

    // The layout's captions are sized for an 8-point MS Sans Serif; where it is missing, a
    // sans serif of the same narrow widths keeps " Frame" clear of the frame number.
    setFont(platform::LayoutFont(11));

    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    KeepDesktopFace(menuBar());

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildToolbar(client);
    layout->addWidget(Panel2);

    Image2 = new platform::TImage(client);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    document_ = std::make_unique<Document>(*Image2);
    history_ = std::make_unique<History>(*document_);
    editing_ = std::make_unique<Editing>(Editing{*document_, *history_, this});
    BuildCommands();
    layout->addWidget(Image2, 1);
    connect(Image2, &platform::TImage::mouseDown, this, [this](Qt::MouseButton button, int x, int y) {
        // A press opens a stroke of drag painting: one step of undo until the release.
        history_->BeginStroke();
        strokeButton_ = button;
        strokeX_ = x;
        strokeY_ = y;
        Guard(this, [&] { Image2MouseDown(button, x, y); });
    });
    connect(Image2, &platform::TImage::mouseMove, this,
            [this](Qt::MouseButtons buttons, int x, int y) { Guard(this, [&] { Image2MouseMove(buttons, x, y); }); });
    connect(Image2, &platform::TImage::mouseUp, this, [this](Qt::MouseButton, int, int) { Image2MouseUp(); });
    BuildViewControls(layout);
    BuildDrawing(layout);

    BuildStatusBar(client);
    layout->addWidget(Panel1);
    BuildTimeControls();
    liveOutput_ = std::make_unique<LiveOutput>(*document_, Panel1, CellLabel->geometry());
    // Pictures dropped on the grid are imported (the window filters all its events already).
    Image2->setAcceptDrops(true);
    setCentralWidget(client);

    // The reference size; the window system chooses the position.
    resize(kReferenceClientWidth, kReferenceClientHeight + menuBar()->sizeHint().height());
    ApplyViewSettings();
    ShowDrawToolBar(view_settings::Read(view_settings::kDrawToolBar, 0, 1, 0) == 1);
    // The layout is complete: a stored placement takes the place of the window system's. A
    // damaged one is reported and the window opens with the values read before the damage.
    if (FormSizer1)
        Guard(this, [this] { FormSizer1->Loaded(); });

    // The window sees Space before its controls, whichever of them has the focus.
    qApp->installEventFilter(this);

    Guard(this, [this] { FormCreate(); });
}

TForm1::~TForm1()
{
    liveOutput_.reset(); // the lights go black while the document still exists
    FormSizer1.reset(); // stores the placement while the window is still whole
    qApp->removeEventFilter(this);
}

void TForm1::BuildCommands()
{
    QMenuBar* bar = menuBar();
    const auto menu = [bar](const char* title, const char* name) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(title));
        menu->setObjectName(QLatin1String(name));
        return menu;
    };
    const std::map<Menu, QMenu*> menus{
        {Menu::file, menu("&File", "")},         {Menu::functions, menu("Functions", "")},
        {Menu::edit, menu("&Edit", "EditMenu")}, {Menu::picture, menu("&Picture", "PictureMenu")},
        {Menu::draw, menu("&Draw", "DrawMenu")},
        {Menu::view, menu("&View", "View1")},    {Menu::tools, menu("&Tools", "ToolsMenu")},
        {Menu::play, menu("&Play", "PlayMenu")},
    };
    EditMenu = menus.at(Menu::edit);
    PictureMenu = menus.at(Menu::picture);
    ToolsMenu = menus.at(Menu::tools);
    DrawMenu = menus.at(Menu::draw);
    PlayMenu = menus.at(Menu::play);
    bar->insertMenu(ToolsMenu->menuAction(), PlayMenu); // before Tools

    const auto menuOf = [menus](Menu which) {
        const auto found = menus.find(which);
        return found == menus.end() ? nullptr : found->second;
    };
    commands_ = std::make_unique<CommandActions>(*editing_, menuOf, [this] { RefreshStatus(); });
    editing_->commands = commands_.get();
    commands_->Add(WindowCommands());
    commands_->Add(EditCommands());
    commands_->Add(PictureCommands());
    commands_->Add(ViewCommands());
    commands_->Add(DrawCommands());
    commands_->Add(TimeCommands());

    const auto action = [this](const char* name) { return commands_->Action(name); };
    New1 = action("New1");
    Open1 = action("Open1");
    SaveAs1 = action("SaveAs1");
    Save1 = action("Save1");
    Import1 = action("Import1");
    About1 = action("About1");
    Add1 = action("Add1");
    Update1 = action("Update1");
    TextBanner1 = action("TextBanner1");
    Effect1 = action("Effect1");
    LiveOutput1 = action("LiveOutput1");
    SendToLights1 = action("SendToLights1");
    Undo1 = action("Undo1");
    Redo1 = action("Redo1");
    CutFrames1 = action("CutFrames1");
    CopyFrames1 = action("CopyFrames1");
    PasteFrames1 = action("PasteFrames1");
    InsertFrame1 = action("InsertFrame1");
    DuplicateFrames1 = action("DuplicateFrames1");
    DeleteFrames1 = action("DeleteFrames1");
    MoveEarlier1 = action("MoveEarlier1");
    MoveLater1 = action("MoveLater1");
    ReverseFrames1 = action("ReverseFrames1");
    FrameStrip1 = action("FrameStrip1");
    ZoomIn1 = action("ZoomIn1");
    ZoomOut1 = action("ZoomOut1");
    ActualSize1 = action("ActualSize1");
    OnionSkin1 = action("OnionSkin1");
    Hold1 = action("Hold1");
    UpdateWholeHold1 = action("UpdateWholeHold1");
    GroupHeldFrames1 = action("GroupHeldFrames1");
    Pause1 = action("Pause1");
    GoToFrame1 = action("GoToFrame1");
    BuildUnsavedWork(menus.at(Menu::file));
    connect(history_.get(), &History::changed, this, &TForm1::RefreshStatus);
}

void TForm1::BuildToolbar(QWidget* client)
{
    Panel2 = MakePanel(client, "Panel2", QFrame::Box, QFrame::Plain);
    Panel2->setFixedHeight(kToolbarHeight);
    struct Button {
        QToolButton*& button;
        int x;
        const char* name;
        const char* hint;
        const char* themeIcon;
        const char* command;
    };
    const Button buttons[] = {
        {SpeedButton10, 4, "SpeedButton10", "New", "document-new", "New1"},
        {SpeedButton8, 27, "SpeedButton8", "Open", "document-open", "Open1"},
        {SpeedButton9, 50, "SpeedButton9", "Save", "document-save", "SaveAs1"},
        {SpeedButton3, 88, "SpeedButton3", "Add", "list-add", "Add1"},
        {Update, 111, "Update", "Update", "view-refresh", "Update1"},
        {SpeedButton11, 134, "SpeedButton11", "Delete", "edit-delete", "Delete"},
        {SpeedButton4, 168, "SpeedButton4", "First", "go-first", "FirstKey"},
        {SpeedButton1, 191, "SpeedButton1", "Previous", "go-previous", "Previous"},
        {SpeedButton2, 214, "SpeedButton2", "Next", "go-next", "Next"},
        {SpeedButton7, 237, "SpeedButton7", "Last", "go-last", "LastKey"},
        {SpeedButton5, 272, "SpeedButton5", "Play", "media-playback-start", "Play"},
        {SpeedButton6, 295, "SpeedButton6", "Stop", "media-playback-stop", "Stop"},
    };
    for (const Button& b : buttons) {
        auto* button = new QToolButton(Panel2);
        button->setObjectName(QLatin1String(b.name));
        button->setGeometry(b.x, kButtonTop, kButtonSize, kButtonSize);
        button->setIcon(ToolbarGlyph(QLatin1String(b.themeIcon)));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(QLatin1String(b.hint));
        // Speed buttons never take the keyboard focus.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, command = b.command] { commands_->Run(command); });
        b.button = button;
    }
}

void TForm1::BuildStatusBar(QWidget* client)
{
    Panel1 = MakePanel(client, "Panel1", QFrame::Panel, QFrame::Raised);
    Panel1->setFixedHeight(kStatusBarHeight);

    Panel3 = MakePanel(Panel1, "Panel3", QFrame::Panel, QFrame::Sunken);
    Panel3->setGeometry(8, 3, 161, 17);
    Image1 = new platform::TImage(Panel3);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(3, 2, 155, 13);
    connect(Image1, &platform::TImage::mouseDown, this,
            [this](Qt::MouseButton button, int x, int y) { Guard(this, [&] { Image1MouseDown(button, x, y); }); });

    Panel4 = MakePanel(Panel1, "Panel4", QFrame::Panel, QFrame::Sunken);
    Panel4->setGeometry(173, 3, 20, 17);
    Image3 = new platform::TImage(Panel4);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(2, 2, 15, 12);

    Panel5 = MakePanel(Panel1, "Panel5", QFrame::Panel, QFrame::Sunken);
    Panel5->setGeometry(197, 3, 88, 17);
    auto* caption = new QLabel(QStringLiteral(" Frame"), Panel5);
    caption->setObjectName(QStringLiteral("Panel5Caption"));
    caption->setGeometry(Panel5->contentsRect());
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label1 = new QLabel(Panel5);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(37, 2, 38, 13);
    FrameCountLabel = new QLabel(Panel1);
    FrameCountLabel->setObjectName(QStringLiteral("FrameCountLabel"));
    FrameCountLabel->setGeometry(291, 3, 70, 17);
    CellLabel = new QLabel(Panel1);
    CellLabel->setObjectName(QStringLiteral("CellLabel"));
    CellLabel->setGeometry(365, 3, 150, 17);
    Image2->setMouseTracking(true);
    ShowUnsavedWorkNotice();
    BuildKeepStatus();
    // The label shows the frame number at every step.
    connect(document_.get(), &Document::frameNumberChanged, Label1,
            [this](int number) { Label1->setText(QString::number(number)); });
    connect(document_.get(), &Document::framesChanged, this, &TForm1::RefreshStatus);
    RefreshStatus();
}

// --- Window events ------------------------------------------------------------------------

bool TForm1::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        Activated();
    else if (event->type() == QEvent::Show)
        StartUpUnactivated();
    return QMainWindow::event(event);
}

void TForm1::Activated()
{
    if (activated_)
        return;
    activated_ = true;
    Guard(this, [this] { FormActivate(); });
    emit startedUp();
}

// Platform adaptation: some compositors never activate a new window (Wayland ones without a
// seat, desktops that refuse the focus to windows started from a terminal). Without the
// start-up the window would stay blank, so it runs shortly after showing when no activation
// has come by then; a later activation finds it done.
void TForm1::StartUpUnactivated()
{
    constexpr int kActivationWaitMs = 500;
    if (!activated_)
        QTimer::singleShot(kActivationWaitMs, this, &TForm1::Activated);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image2 && PictureDropEvent(*editing_, event)) {
        RefreshStatus();
        return true;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space)
        return false;
    // Only this window's own widgets: a dialog is a window of its own and keeps its Space.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return false;
    // The press is eaten too, so a button with the focus is not clicked as well.
    if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat())
        commands_->Run("SpaceKey");
    return true;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    Guard(this, [this] { FormClose(); });
    if (KeepUnsavedWorkAtClose())
        event->accept();
    else
        event->ignore();
}

void TForm1::FormCreate()
{
    document_->Frames().Clear();
}

void TForm1::FormActivate()
{
    Canvas& strip = Image1->canvas();
    strip.Pen.Style = TPenStyle::psClear;
    strip.Brush.Color = clSilver;
    strip.FloodFill(5, 5, document_->CurrentColour(), TFillStyle::fsBorder);
    for (const Swatch& swatch : kSwatches) {
        strip.Brush.Color = swatch.color;
        strip.Rectangle(swatch.x1, swatch.y1, swatch.x2, swatch.y2);
    }
    strip.Pen.Style = TPenStyle::psSolid;
    Image1->changed();
    New1Click();
}

void TForm1::FormClose()
{
    stop_ = true;
}

void TForm1::FormKeyUp(int key)
{
    if (key == Qt::Key_Space)
        Add1Click();
}

// --- File menu ----------------------------------------------------------------------------

void TForm1::New1Click()
{
    DrawBlankGrid(document_->Picture(), Image2->canvasWidth(), Image2->canvasHeight());
    document_->PictureChanged();
    document_->Frames().Clear();
    document_->SetFrameNumber(1);
    document_->SetCurrentColour(clYellow);
    RepaintSwatch();
}

void TForm1::Open1Click()
{
    if (!OpenDialog1.Execute(this))
        return;
    OpenScene(OpenDialog1.FileNameBytes());
}

void TForm1::OpenScene(const std::string& path)
{
    // One step of undo; the scene read counts as kept until the frames change.
    history_->RecordDocument(QStringLiteral("Open"), [&] { document_->LoadScene(path); });
    document_->MarkSaved(path);
}

void TForm1::SaveAs1Click()
{
    SaveFrames(this, *document_, [this]() -> std::optional<std::string> {
        if (!SaveDialog1.Execute(this))
            return std::nullopt;
        return SaveDialog1.FileNameBytes();
    });
}

void TForm1::About1Click()
{
    // Another window every time, never modal: the main window stays usable beside it.
    auto about = std::make_unique<TForm2>();
    about->show();
    about->raise();
    about->activateWindow();
    aboutWindows_.push_back(std::move(about));
}

// --- Painting and the palette ---------------------------------------------------------------

void TForm1::Image2MouseDown(Qt::MouseButton button, int x, int y)
{
    const std::optional<Box> box = LightBoxNear(x, y);
    if (!box)
        return;
    Canvas& grid = document_->Picture();
    if (button == Qt::LeftButton)
        grid.Brush.Color = document_->CurrentColour();
    else if (button == Qt::RightButton)
        grid.Brush.Color = clBlack;
    else
        return;
    grid.Ellipse(box->x1, box->y1, box->x2, box->y2);
    document_->PictureChanged();
}

void TForm1::Image1MouseDown(Qt::MouseButton, int x, int y)
{
    document_->SetCurrentColour(Image1->canvas().Pixels(x, y));
    RepaintSwatch();
}

void TForm1::RepaintSwatch()
{
    Canvas& swatch = Image3->canvas();
    swatch.Brush.Color = document_->CurrentColour();
    swatch.FloodFill(5, 5, document_->CurrentColour(), TFillStyle::fsBorder);
    Image3->changed();
}

// --- Frames -------------------------------------------------------------------------------

void TForm1::SpeedButton4Click()
{
    document_->SetFrameNumber(1);
    if (document_->Frames().Count() == 0)
        return;
    document_->ShowFrame(document_->FrameNumber());
}

void TForm1::SpeedButton1Click()
{
    const int n = document_->FrameNumber();
    if (n == 1)
        return;
    document_->SetFrameNumber(n - 1);
    document_->ShowFrame(document_->FrameNumber());
}

void TForm1::SpeedButton2Click()
{
    const int n = document_->FrameNumber();
    if (n > document_->Frames().Count() - 1)
        return;
    document_->SetFrameNumber(n + 1);
    document_->ShowFrame(document_->FrameNumber());
}

void TForm1::SpeedButton7Click()
{
    if (document_->Frames().Count() == 0)
        return;
    document_->ShowFrame(document_->Frames().Count());
    document_->SetFrameNumber(document_->Frames().Count());
}

void TForm1::Add1Click()
{
    document_->Frames().Add(document_->EncodePicture());
    document_->SetFrameNumber(document_->Frames().Count());
}

void TForm1::UpdateClick()
{
    std::string line = document_->EncodePicture();
    const int n = document_->FrameNumber();
    document_->Frames().Put(n - 1, std::move(line));
}

void TForm1::SpeedButton11Click()
{
    if (document_->Frames().Count() == 0)
        return;
    int i = document_->FrameNumber() - 1;
    document_->Frames().Delete(i);
    if (i == document_->Frames().Count())
        --i;
    if (i < 0) {
        New1Click();
        return;
    }
    document_->SetFrameNumber(i + 1);
    document_->ShowFrame(i + 1);
}

// --- Playback -----------------------------------------------------------------------------

void TForm1::SpeedButton5Click()
{
    if (document_->Frames().Count() == 0) {
        platform::ShowInformation(this, QStringLiteral("There is nothing to play."));
        return;
    }
    document_->SetOutline(clBlack);
    stop_ = false;
    document_->SetFrameNumber(1);
    PlaySchedule schedule(pace_);
    pace_.SetPaused(false);
    int shown = 0; // the frame on the grid
    // Every other handler, this one included, may run inside the pump and change the list,
    // the frame number or the flag: each step reads them afresh.
    do {
        QCoreApplication::processEvents();
        if (pace_.Paused()) {
            // The label shows the frame on the grid, which the keys and the strip may change;
            // Resume goes on with the frame after the one shown then.
            if (shown > 0)
                document_->SetFrameNumber(shown);
            schedule.WaitWhilePaused(stop_);
            if (shown > 0 && !stop_)
                document_->SetFrameNumber(NextFrame(document_->FrameNumber() - 1, document_->Frames().Count()) + 1);
            continue;
        }
        shown = document_->FrameNumber();
        document_->ShowFrame(document_->FrameNumber());
        document_->SetFrameNumber(NextFrame(document_->FrameNumber() - 1, document_->Frames().Count()) + 1);
        // Until the next frame is due, in the pump; at once when the pace is "Fastest".
        schedule.WaitForNextFrame(stop_);
    } while (!stop_);
    document_->SetOutline(clSilver);
    document_->SetFrameNumber(1);
    document_->ShowFrame(document_->FrameNumber());
}

void TForm1::SpeedButton6Click()
{
    stop_ = true;
}

void TForm1::RefreshStatus()
{
    const int count = document_->Frames().Count();
    FrameCountLabel->setText(count == 0 ? QStringLiteral("no frames") : QStringLiteral("of %1").arg(count));
    Undo1->setEnabled(history_->CanUndo());
    Redo1->setEnabled(history_->CanRedo());
    if (LengthLabel)
        ShowLength();
}

} // namespace nightglow::editor
