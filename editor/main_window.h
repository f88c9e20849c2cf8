#pragma once

#include "core/colors.h"
#include "core/frame_list.h"
#include "core/looks.h"
#include "editor/commands.h"
#include "editor/document.h"
#include "editor/play_pace.h"
#include "platform/canvas_image.h"
#include "platform/dialogs.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPainter;
class QSpinBox;
class QVBoxLayout;
class QToolButton;

namespace nightglow::editor {

class FrameStrip;
class History;
class LiveOutput;
class TForm2;
class TFormSizer;
class UnsavedWork;

// The editor's main window: the view of the document and the wiring of its commands. The
// specified handlers work on the document; the controls are public, as the layout names them.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // The client area (below the menu bar) at which the layout's positions are given.
    static constexpr int kReferenceClientWidth = kEditorClientWidth;
    static constexpr int kReferenceClientHeight = kEditorClientHeight;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // --- Controls -------------------------------------------------------------------
    QAction* New1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* SaveAs1 = nullptr;
    QAction* About1 = nullptr;
    QAction* Add1 = nullptr;
    QAction* Update1 = nullptr;

    QFrame* Panel2 = nullptr; // toolbar
    QToolButton* SpeedButton10 = nullptr;
    QToolButton* SpeedButton8 = nullptr;
    QToolButton* SpeedButton9 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* Update = nullptr;
    QToolButton* SpeedButton11 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton7 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton6 = nullptr;

    platform::TImage* Image2 = nullptr; // grid image

    QFrame* Panel1 = nullptr; // status bar
    QFrame* Panel3 = nullptr;
    platform::TImage* Image1 = nullptr; // palette strip
    QFrame* Panel4 = nullptr;
    platform::TImage* Image3 = nullptr; // colour swatch
    QFrame* Panel5 = nullptr;
    QLabel* Label1 = nullptr; // frame number

    // --- Beyond the layout: seeing a show (view_commands.cpp) --------------------------------
    QSpinBox* PlayPaceBox = nullptr; // right of Stop: frames a second, or "Fastest"
    QAction* FrameStrip1 = nullptr;  // View menu
    QAction* ZoomIn1 = nullptr;
    QAction* ZoomOut1 = nullptr;
    QAction* ActualSize1 = nullptr;
    QAction* OnionSkin1 = nullptr;
    FrameStrip* Strip = nullptr; // thumbnails of the frames, under the grid image

    platform::TFileDialog OpenDialog1{platform::FileDialogKind::Open};
    platform::TFileDialog SaveDialog1{platform::FileDialogKind::Save};
    std::unique_ptr<TFormSizer> FormSizer1; // keeps the window's place and size across runs

    // --- Event handlers ---------------------------------------------------------------
    void FormCreate();
    void FormActivate();
    void FormClose();
    void FormKeyUp(int key);

    void New1Click();
    void Open1Click(); // asks for the file, then opens it with OpenScene
    void SaveAs1Click();
    void About1Click();

    void Image2MouseDown(Qt::MouseButton button, int x, int y);
    void Image1MouseDown(Qt::MouseButton button, int x, int y);

    void SpeedButton4Click(); // First
    void SpeedButton1Click(); // Previous
    void SpeedButton2Click(); // Next
    void SpeedButton7Click(); // Last
    void Add1Click();
    void UpdateClick();
    void SpeedButton11Click(); // Delete

    void SpeedButton5Click(); // Play
    void SpeedButton6Click(); // Stop

    // Opens the scene at `path` (the file system's bytes) as Open does once a file is chosen:
    // the first frame shown, or the error raised with the document kept.
    void OpenScene(const std::string& path);

    void ShowFrameStrip(bool shown); // remembered
    void SetZoom(int factor);        // 1 … LargestZoom(), the window growing to fit; remembered
    // The largest zoom at which the window, with every bar shown, fits the available screen.
    int LargestZoom() const;
    // Where windows may be, for tests; empty: the available area of the window's screen.
    static inline std::function<QRect()> availableScreen;
    void SetOnionSkin(bool on);      // remembered
    PlayPace& Pace() { return pace_; }
    int Zoom() const { return Image2->zoom(); }
    bool OnionSkin() const { return onionSkin_; }

signals:
    // The start-up drawing of the first activation is done.
    void startedUp();

public:
    // --- State for the other parts of the program and for tests ------------------------
    Document& document() { return *document_; }
    const FrameList& Frames() const { return document_->Frames(); }
    TColor CurrentColour() const { return document_->CurrentColour(); }
    bool StopFlag() const { return stop_; }
    bool FirstActivationDone() const { return activated_; }

    // What happens when the window becomes the program's focused form. The start-up
    // drawing runs on the first activation only; later ones would wipe the document.
    void Activated();
    void StartUpUnactivated(); // when the window is shown: the start-up even if never activated

    // --- Making shows: added beside the window above (the menus' command tables in
    // edit_commands.cpp, picture_commands.cpp, view_commands.cpp; drag_painting.cpp,
    // unsaved_work.cpp) ---------------------------------------------------------------------
    QMenu* EditMenu = nullptr;
    QMenu* PictureMenu = nullptr;
    QAction* Undo1 = nullptr;
    QAction* Redo1 = nullptr;
    QAction* CopyFrames1 = nullptr;
    QAction* CutFrames1 = nullptr;
    QAction* PasteFrames1 = nullptr;
    QAction* InsertFrame1 = nullptr;
    QAction* DuplicateFrames1 = nullptr;
    QAction* DeleteFrames1 = nullptr;
    QAction* MoveEarlier1 = nullptr;
    QAction* MoveLater1 = nullptr;
    QAction* ReverseFrames1 = nullptr;
    QAction* ReopenUnsaved1 = nullptr;
    QMenu* ToolsMenu = nullptr;
    QAction* TextBanner1 = nullptr; // Tools > Text Banner… (banner_dialog.cpp)
    QAction* Effect1 = nullptr;     // Tools > Effect… (effect_dialog.cpp)
    QAction* Import1 = nullptr;     // File > Import…, and pictures dropped on the grid (import_command.cpp)
    QLabel* FrameCountLabel = nullptr; // "of 12", right of the frame number
    QLabel* CellLabel = nullptr;       // the light under the pointer, 1-based
    // Not kept yet (keep_status.cpp): the picture not stored in its frame, the frames not saved.
    QAction* Save1 = nullptr; // File > Save: the file last opened or saved (save_command.cpp)
    QLabel* KeepLabel = nullptr;

    History& history() { return *history_; }
    // The document, its history and this window, as the commands take them.
    Editing& editing() { return *editing_; }
    void RefreshStatus(); // the frame count and the undo actions

    // Unsaved work (unsaved_work.cpp): kept while editing and at closing when the frames
    // changed since the last Open or Save As; File > "Reopen Unsaved Work" lists what earlier
    // runs left and brings one back as the document.
    QLabel* NoticeLabel = nullptr; // over the cell label: unsaved work to reopen, or not kept
    UnsavedWork& Unsaved() { return *unsavedWork_; }
    void ReopenUnsavedWork(const std::string& path);

    // Drawing tools (draw_commands.cpp, drawing_tools.h): the Draw menu, its tool bar under the
    // toolbar (View shows it; the window grows by its height) and the keys of a selection.
    QMenu* DrawMenu = nullptr;
    QFrame* DrawToolBar = nullptr;
    QAction* DrawToolBar1 = nullptr; // View menu
    void ShowDrawToolBar(bool shown); // remembered
    // Time (time_commands.cpp): held frames, the Play menu and the show's length.
    QMenu* PlayMenu = nullptr;
    QAction* Hold1 = nullptr;            // Edit > Hold…: how many frames the picture is held
    QAction* UpdateWholeHold1 = nullptr; // Edit > Update Whole Hold
    QAction* GroupHeldFrames1 = nullptr; // View: a held frame as one thumbnail; remembered
    QAction* Pause1 = nullptr;           // Play > Pause (K), "Resume" while paused
    QAction* GoToFrame1 = nullptr;       // Play > Go to Frame…
    QLabel* LengthLabel = nullptr;       // "4.2 s at 50 fps"
    void SetGroupHeldFrames(bool on);
    void UpdateWholeHold(); // the picture into every line of the run that holds the current frame
    void PauseOrResume();   // nothing when nothing plays
    void GoToFrameAsked();
    // Live output (live_output.cpp): Tools > "Live Output…" and "Send to Lights" (Ctrl+L).
    QAction* LiveOutput1 = nullptr;
    QAction* SendToLights1 = nullptr;
    LiveOutput& Live() { return *liveOutput_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildCommands();
    std::vector<Command> WindowCommands(); // window_commands.cpp: File, Functions, Tools, toolbar, keys
    void BuildUnsavedWork(QMenu* file);
    void ShowUnsavedWorkNotice();
    bool KeepUnsavedWorkAtClose(); // false: the user was told it failed, the window stays
    void BuildToolbar(QWidget* client);
    void BuildStatusBar(QWidget* client);
    void BuildKeepStatus();
    void RefreshKeepStatus();
    void Image2MouseMove(Qt::MouseButtons buttons, int x, int y);
    void Image2MouseUp();
    void RepaintSwatch();

    // view_commands.cpp
    std::vector<Command> ViewCommands();
    QRect AvailableScreen() const;
    void KeepOnScreen(); // moves the window back inside the available screen
    void BuildViewControls(QVBoxLayout* clientLayout);
    void ApplyViewSettings(); // before the stored placement: the first size fits the view

    // draw_commands.cpp
    std::vector<Command> DrawCommands();
    void BuildDrawing(QVBoxLayout* clientLayout);
    // time_commands.cpp
    std::vector<Command> TimeCommands();
    void BuildTimeControls(); // once the strip and the status bar are made
    void ShowLength();

    // State owned by the window, in the order the program's design lists it. The document holds
    // the frame list, the colours and the frame number; the three pictures live in the images.
    std::unique_ptr<Document> document_;
    bool stop_ = false;
    bool activated_ = false;
    PlayPace pace_;
    bool onionSkin_ = false;
    // Every About window opened; hidden ones included, they live until the program ends.
    std::vector<std::unique_ptr<TForm2>> aboutWindows_;

    // Making shows.
    std::unique_ptr<History> history_;
    std::unique_ptr<Editing> editing_;
    std::unique_ptr<CommandActions> commands_;
    Qt::MouseButton strokeButton_ = Qt::NoButton;
    int strokeX_ = 0, strokeY_ = 0; // where the stroke last painted from
    std::unique_ptr<UnsavedWork> unsavedWork_;
    std::uint64_t closeHeldAt_ = UINT64_MAX; // the frames when a close was held for failing to keep them
    std::unique_ptr<LiveOutput> liveOutput_;
};

} // namespace nightglow::editor
