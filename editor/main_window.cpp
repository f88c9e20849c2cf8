#include "editor/main_window.h"

#include "core/frame_codec.h"
#include "editor/about_box.h"
#include "editor/form_sizer.h"
#include "editor/history.h"
#include "editor/toolbar_glyphs.h"
#include "editor/unsaved_work.h"
#include "platform/guard.h"
#include "platform/layout_font.h"
#include "platform/program_icon.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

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

    history_ = std::make_unique<History>(*this);
    BuildMenu();
    BuildCommandMenus();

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

    BuildStatusBar(client);
    layout->addWidget(Panel1);
    BuildComposeCommands();
    setCentralWidget(client);

    // The reference size; the window system chooses the position.
    resize(kReferenceClientWidth, kReferenceClientHeight + menuBar()->sizeHint().height());
    ApplyViewSettings();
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
    FormSizer1.reset(); // stores the placement while the window is still whole
    qApp->removeEventFilter(this);
}

void TForm1::BuildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    KeepDesktopFace(bar);

    auto item = [this](QMenu* menu, const char* name, const char* caption, void (TForm1::*handler)()) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, handler] { RunCommand(handler); });
        return action;
    };
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    New1 = item(file, "New1", "&New", &TForm1::New1Click);
    Open1 = item(file, "Open1", "&Open", &TForm1::Open1Click);
    SaveAs1 = item(file, "SaveAs1", "&Save As", &TForm1::SaveAs1Click);
    About1 = item(file, "About1", "&About..", &TForm1::About1Click);
    QMenu* functions = bar->addMenu(QStringLiteral("Functions"));
    Add1 = item(functions, "Add1", "&Add", &TForm1::Add1Click);
    Update1 = item(functions, "Update1", "&Update", &TForm1::UpdateClick);
}

QToolButton* TForm1::AddSpeedButton(int x, const char* name, const char* hint, const char* themeIcon,
                                    void (TForm1::*handler)())
{
    auto* button = new QToolButton(Panel2);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, kButtonTop, kButtonSize, kButtonSize);
    button->setIcon(ToolbarGlyph(QLatin1String(themeIcon)));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(QLatin1String(hint));
    // Speed buttons never take the keyboard focus.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [this, handler] { RunCommand(handler); });
    return button;
}

void TForm1::BuildToolbar(QWidget* client)
{
    Panel2 = MakePanel(client, "Panel2", QFrame::Box, QFrame::Plain);
    Panel2->setFixedHeight(kToolbarHeight);
    SpeedButton10 = AddSpeedButton(4, "SpeedButton10", "New", "document-new", &TForm1::New1Click);
    SpeedButton8 = AddSpeedButton(27, "SpeedButton8", "Open", "document-open", &TForm1::Open1Click);
    SpeedButton9 = AddSpeedButton(50, "SpeedButton9", "Save", "document-save", &TForm1::SaveAs1Click);
    SpeedButton3 = AddSpeedButton(88, "SpeedButton3", "Add", "list-add", &TForm1::Add1Click);
    Update = AddSpeedButton(111, "Update", "Update", "view-refresh", &TForm1::UpdateClick);
    SpeedButton11 = AddSpeedButton(134, "SpeedButton11", "Delete", "edit-delete", &TForm1::SpeedButton11Click);
    SpeedButton4 = AddSpeedButton(168, "SpeedButton4", "First", "go-first", &TForm1::SpeedButton4Click);
    SpeedButton1 = AddSpeedButton(191, "SpeedButton1", "Previous", "go-previous", &TForm1::SpeedButton1Click);
    SpeedButton2 = AddSpeedButton(214, "SpeedButton2", "Next", "go-next", &TForm1::SpeedButton2Click);
    SpeedButton7 = AddSpeedButton(237, "SpeedButton7", "Last", "go-last", &TForm1::SpeedButton7Click);
    SpeedButton5 = AddSpeedButton(272, "SpeedButton5", "Play", "media-playback-start", &TForm1::SpeedButton5Click);
    SpeedButton6 = AddSpeedButton(295, "SpeedButton6", "Stop", "media-playback-stop", &TForm1::SpeedButton6Click);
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
    BuildStatusBarAdditions();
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
    if (watched == Image2 && PictureDropEvent(event))
        return true;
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
        RunKey(key->key());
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
    frames_.Clear();
}

void TForm1::FormActivate()
{
    Canvas& strip = Image1->canvas();
    strip.Pen.Style = TPenStyle::psClear;
    strip.Brush.Color = clSilver;
    strip.FloodFill(5, 5, currentColour_, TFillStyle::fsBorder);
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
    DrawBlankGrid(Image2->canvas(), Image2->canvasWidth(), Image2->canvasHeight());
    Image2->changed();
    frames_.Clear();
    SetFrameNumber(1);
    currentColour_ = clYellow;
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
    history_->RecordDocument(QStringLiteral("Open"), [&] { LoadScene(path); });
    MarkSaved();
}

void TForm1::LoadScene(const std::string& path)
{
    // LoadFromFile replaces the list only once the file is read: a failed Open keeps the document.
    frames_.LoadFromFile(path);
    if (frames_.Count() > 0)
        SpeedButton4Click();
}

void TForm1::SaveAs1Click()
{
    if (frames_.Count() == 0) {
        platform::ShowInformation(this, QStringLiteral("There is nothing to save."));
        return;
    }
    if (!SaveDialog1.Execute(this))
        return;
    frames_.SaveToFile(SaveDialog1.FileNameBytes());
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
    Canvas& grid = Image2->canvas();
    if (button == Qt::LeftButton)
        grid.Brush.Color = currentColour_;
    else if (button == Qt::RightButton)
        grid.Brush.Color = clBlack;
    else
        return;
    grid.Ellipse(box->x1, box->y1, box->x2, box->y2);
    Image2->changed();
}

void TForm1::Image1MouseDown(Qt::MouseButton, int x, int y)
{
    currentColour_ = Image1->canvas().Pixels(x, y);
    RepaintSwatch();
}

void TForm1::RepaintSwatch()
{
    Canvas& swatch = Image3->canvas();
    swatch.Brush.Color = currentColour_;
    swatch.FloodFill(5, 5, currentColour_, TFillStyle::fsBorder);
    Image3->changed();
}

// --- Frames -------------------------------------------------------------------------------

int TForm1::FrameNumber() const
{
    return Label1->text().toInt();
}

void TForm1::SetFrameNumber(int number)
{
    Label1->setText(QString::number(number));
    emit frameNumberChanged();
}

void TForm1::restore_picture(std::string_view line)
{
    nightglow::restore_picture(Image2->canvas(), line, kEditorLook.decoding, carried_);
    Image2->changed();
}

void TForm1::ShowFrame(int number)
{
    restore_picture(frames_.Get(number - 1));
}

void TForm1::SpeedButton4Click()
{
    SetFrameNumber(1);
    if (frames_.Count() == 0)
        return;
    ShowFrame(FrameNumber());
}

void TForm1::SpeedButton1Click()
{
    const int n = FrameNumber();
    if (n == 1)
        return;
    SetFrameNumber(n - 1);
    ShowFrame(FrameNumber());
}

void TForm1::SpeedButton2Click()
{
    const int n = FrameNumber();
    if (n > frames_.Count() - 1)
        return;
    SetFrameNumber(n + 1);
    ShowFrame(FrameNumber());
}

void TForm1::SpeedButton7Click()
{
    if (frames_.Count() == 0)
        return;
    ShowFrame(frames_.Count());
    SetFrameNumber(frames_.Count());
}

void TForm1::Add1Click()
{
    frames_.Add(Format_Line(Image2->canvas(), carried_));
    SetFrameNumber(frames_.Count());
}

void TForm1::UpdateClick()
{
    std::string line = Format_Line(Image2->canvas(), carried_);
    const int n = FrameNumber();
    frames_.Put(n - 1, std::move(line));
}

void TForm1::SpeedButton11Click()
{
    if (frames_.Count() == 0)
        return;
    int i = FrameNumber() - 1;
    frames_.Delete(i);
    if (i == frames_.Count())
        --i;
    if (i < 0) {
        New1Click();
        return;
    }
    SetFrameNumber(i + 1);
    ShowFrame(i + 1);
}

// --- Playback -----------------------------------------------------------------------------

void TForm1::SpeedButton5Click()
{
    if (frames_.Count() == 0) {
        platform::ShowInformation(this, QStringLiteral("There is nothing to play."));
        return;
    }
    Image2->canvas().Pen.Color = clBlack;
    stop_ = false;
    SetFrameNumber(1);
    PlaySchedule schedule(pace_);
    // Every other handler, this one included, may run inside the pump and change the list,
    // the frame number or the flag: each step reads them afresh.
    do {
        QCoreApplication::processEvents();
        ShowFrame(FrameNumber());
        SetFrameNumber(NextFrame(FrameNumber() - 1, frames_.Count()) + 1);
        // Until the next frame is due, in the pump; at once when the pace is "Fastest".
        schedule.WaitForNextFrame(stop_);
    } while (!stop_);
    Image2->canvas().Pen.Color = clSilver;
    SetFrameNumber(1);
    ShowFrame(FrameNumber());
}

void TForm1::SpeedButton6Click()
{
    stop_ = true;
}

} // namespace nightglow::editor
