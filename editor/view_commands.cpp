// The View menu and the pace control: ways of seeing a show that leave the document alone.
#include "core/colors.h"
#include "core/frame_codec.h"
#include "core/frame_order.h"
#include "core/grid.h"
#include "core/holds.h"
#include "editor/frame_strip.h"
#include "editor/main_window.h"
#include "editor/round_lights.h"
#include "editor/view_settings.h"
#include "platform/guard.h"

#include <QAction>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace nightglow::editor {

using platform::Guard;

namespace {

constexpr int kMaxZoom = 4;
constexpr int kOnionAlpha = 110;     // of 255: the lamp colour, dimmed on the black disc
constexpr double kOnionRadius = 3.0; // a dot inside the 11-pixel disc, clear of its ring

// The frame before the current one, dimmed, on the black discs of the picture: on screen
// only, never on the canvas that Add, Update and Save As encode.
void PaintOnionSkin(QPainter& painter, Document& document)
{
    const int before = document.FrameNumber() - 1;
    if (before < 1 || before > document.Frames().Count())
        return;
    const std::string_view line = document.Frames().Get(before - 1);
    const Canvas& picture = document.Picture();
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::size_t cells = std::min(line.size(), kCellOrder.size());
    for (std::size_t p = 0; p < cells; ++p) {
        const std::optional<TColor> lamp = ColorOfLetter(line[p]);
        if (!lamp || *lamp == clBlack)
            continue;
        const Cell& cell = kCellOrder[p];
        // A light lit in the picture covers the skin under it.
        if (LightColour(picture, cell) != clBlack)
            continue;
        painter.setBrush(platform::ToQColor(*lamp, kOnionAlpha));
        painter.drawEllipse(QPointF(cell.x + kSampleOffset + 0.5, cell.y + kSampleOffset + 0.5), kOnionRadius,
                            kOnionRadius);
    }
}

} // namespace

std::vector<Command> TForm1::ViewCommands()
{
    return {
        {.name = "FrameStrip1",
         .caption = QStringLiteral("Frame Strip"),
         .menu = Menu::view,
         .run = [this](Editing&) { ShowFrameStrip(FrameStrip1->isChecked()); },
         .checkable = true},
        {.name = "ZoomIn1",
         .caption = QStringLiteral("Zoom &In"),
         .keys = {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(QKeySequence::ZoomIn)},
         .menu = Menu::view,
         .run = [this](Editing&) { SetZoom(Zoom() + 1); },
         .separatorBefore = true},
        {.name = "ZoomOut1",
         .caption = QStringLiteral("Zoom &Out"),
         .keys = {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
         .menu = Menu::view,
         .run = [this](Editing&) { SetZoom(Zoom() - 1); }},
        {.name = "ActualSize1",
         .caption = QStringLiteral("&Actual Size"),
         .keys = {QKeySequence(Qt::CTRL | Qt::Key_0)},
         .menu = Menu::view,
         .run = [this](Editing&) { SetZoom(1); }},
        {.name = "OnionSkin1",
         .caption = QStringLiteral("Onion Skin"),
         .menu = Menu::view,
         .run = [this](Editing&) { SetOnionSkin(OnionSkin1->isChecked()); },
         .separatorBefore = true,
         .checkable = true},
    };
}

void TForm1::BuildViewControls(QVBoxLayout* clientLayout)
{
    // Right of Stop, clear of the twelve buttons.
    PlayPaceBox = new PaceBox(Panel2);
    PlayPaceBox->setObjectName(QStringLiteral("PlayPace"));
    PlayPaceBox->setGeometry(324, 3, 82, 23);
    PlayPaceBox->setToolTip(QStringLiteral("Play pace: frames a second"));
    PlayPaceBox->setValue(pace_.FramesPerSecond());
    // Like the speed buttons it never keeps the keyboard: the window's keys stay the window's.
    // A typed pace counts once it is entered.
    PlayPaceBox->setFocusPolicy(Qt::ClickFocus);
    PlayPaceBox->setKeyboardTracking(false);
    connect(PlayPaceBox, &QSpinBox::editingFinished, PlayPaceBox, &QWidget::clearFocus);
    connect(PlayPaceBox, &QSpinBox::valueChanged, this, [this](int value) { pace_.SetFramesPerSecond(value); });

    Strip = new FrameStrip(document_->Frames(), Panel2->parentWidget());
    Strip->hide();
    clientLayout->addWidget(Strip);
    document_->AddFramesListener(Strip->Model());
    // The frame commands act on the frames selected in the strip while it is shown.
    document_->selection = [this] {
        std::vector<int> selected;
        if (Strip->isVisible())
            for (int line : Strip->SelectedLines())
                selected.push_back(line);
        if (selected.empty() && document_->FrameNumber() >= 1
            && document_->FrameNumber() <= document_->Frames().Count())
            selected.push_back(document_->FrameNumber() - 1);
        return document_->WholeHolds() ? WholeRuns(document_->Frames(), selected) : selected;
    };
    connect(Strip, &FrameStrip::frameChosen, this,
            [this](int number) { Guard(this, [&] { document_->GoToFrame(number); }); });
    connect(Strip, &FrameStrip::moveRequested, this, [this](const QList<int>& rows, int before) {
        Guard(this, [&] {
            // The dropped frames keep their order and land before `before`; every other frame
            // keeps its order too. One step of undo.
            const std::vector<int> frames = CleanFrames({rows.begin(), rows.end()}, document_->Frames().Count());
            Reordering dropped = DroppedBefore(frames, document_->Frames().Count(), before);
            const int first = dropped.first;
            Reorder(*editing_, std::move(dropped), QStringLiteral("Move"));
            // The moved frames stay selected at their new place, the first of them current.
            if (!frames.empty())
                Strip->SelectLines(first, static_cast<int>(frames.size()));
        });
    });
    // The onion skin shows the frame before the current one: a new frame number or any change
    // of the list may change it.
    const auto repaintSkin = [this] {
        if (onionSkin_)
            Image2->update();
    };
    connect(document_.get(), &Document::frameNumberChanged, this, [this, repaintSkin] {
        Strip->FollowFrameNumber(document_->FrameNumber());
        repaintSkin();
    });
    FrameStripModel* model = Strip->Model();
    connect(model, &QAbstractItemModel::modelReset, this, repaintSkin);
    connect(model, &QAbstractItemModel::dataChanged, this, repaintSkin);
    connect(model, &QAbstractItemModel::rowsInserted, this, repaintSkin);
    connect(model, &QAbstractItemModel::rowsRemoved, this, repaintSkin);
    // Enlarged, the lights are round discs rather than blocks of square pixels. The onion skin
    // never shows while playing, when the frame before is no guide.
    Image2->setOverlay([this](QPainter& painter) {
        if (!Image2->hasCanvas())
            return;
        if (Image2->zoom() > 1)
            PaintRoundLights(painter, document_->Picture());
        if (onionSkin_ && !pace_.Playing())
            PaintOnionSkin(painter, *document_);
    });
}

void TForm1::ApplyViewSettings()
{
    // The window is at its reference size and not yet shown: what the view adds is added to
    // it, so the grid image's bitmap is still made at the reference grid size.
    const QSize grid(kReferenceClientWidth, kReferenceClientHeight - Panel2->height() - Panel1->height());
    const int zoom = std::min(view_settings::Read(view_settings::kZoom, 1, kMaxZoom, 1), LargestZoom());
    Image2->setZoom(zoom);
    QSize window = size() + grid * (zoom - 1);
    const bool strip = view_settings::Read(view_settings::kFrameStrip, 0, 1, 0) == 1;
    Strip->setVisible(strip);
    if (strip)
        window.rheight() += Strip->height();
    window = window.boundedTo(AvailableScreen().size());
    resize(window);
    FrameStrip1->setChecked(strip);
    onionSkin_ = view_settings::Read(view_settings::kOnionSkin, 0, 1, 0) == 1;
    OnionSkin1->setChecked(onionSkin_);
    ZoomIn1->setEnabled(zoom < LargestZoom());
    ZoomOut1->setEnabled(zoom > 1);
}

QRect TForm1::AvailableScreen() const
{
    if (availableScreen)
        return availableScreen();
    const QScreen* shown = screen();
    return shown ? shown->availableGeometry() : QRect(0, 0, kReferenceClientWidth, kReferenceClientHeight);
}

int TForm1::LargestZoom() const
{
    // The window's own frame (none before it is shown), the menu bar and every bar of the client
    // area, hidden ones too: whatever is shown later still fits.
    const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
    int bars = menuBar()->sizeHint().height();
    const auto* layout = centralWidget() ? centralWidget()->layout() : nullptr;
    for (int i = 0; layout && i < layout->count(); ++i) {
        const QWidget* bar = layout->itemAt(i)->widget();
        if (bar && bar != Image2)
            bars += bar->minimumHeight() == bar->maximumHeight() ? bar->minimumHeight() : bar->sizeHint().height();
    }
    const QSize screen = AvailableScreen().size();
    const QSize grid(kEditorLook.width, kEditorLook.height);
    int largest = 1;
    for (int factor = 2; factor <= kMaxZoom; ++factor)
        if (grid.width() * factor + frame.width() <= screen.width()
            && grid.height() * factor + bars + frame.height() <= screen.height())
            largest = factor;
    return largest;
}

void TForm1::KeepOnScreen()
{
    const QRect screen = AvailableScreen();
    QRect frame = frameGeometry();
    frame.moveRight(std::min(frame.right(), screen.right()));
    frame.moveBottom(std::min(frame.bottom(), screen.bottom()));
    frame.moveLeft(std::max(frame.left(), screen.left()));
    frame.moveTop(std::max(frame.top(), screen.top()));
    if (frame.topLeft() != frameGeometry().topLeft())
        move(frame.topLeft());
}

void TForm1::ShowFrameStrip(bool shown)
{
    FrameStrip1->setChecked(shown);
    view_settings::Write(view_settings::kFrameStrip, shown ? 1 : 0);
    if (Strip->isVisible() == shown)
        return;
    // The strip takes its room below the grid image, not from it.
    const int height = Strip->height();
    Strip->setVisible(shown);
    if (!isMaximized() && !isFullScreen()) {
        resize(width(), this->height() + (shown ? height : -height));
        KeepOnScreen();
    }
    if (shown)
        Strip->FollowFrameNumber(document_->FrameNumber());
}

void TForm1::SetZoom(int factor)
{
    const int largest = LargestZoom();
    factor = std::clamp(factor, 1, largest);
    const int old = Image2->zoom();
    ZoomIn1->setEnabled(factor < largest);
    ZoomOut1->setEnabled(factor > 1);
    if (factor == old)
        return;
    view_settings::Write(view_settings::kZoom, factor);
    // The bitmap keeps its size: the window grows to show it larger, and gives the room back
    // when it is shown smaller again.
    const QSize bitmap =
        Image2->hasCanvas() ? QSize(Image2->canvas().Width(), Image2->canvas().Height()) : Image2->size() / old;
    QSize change = bitmap * factor - Image2->size();
    change = factor > old ? change.expandedTo(QSize(0, 0)) : change.boundedTo(QSize(0, 0));
    Image2->setZoom(factor);
    if (isMaximized() || isFullScreen())
        return;
    resize((size() + change).boundedTo(AvailableScreen().size()));
    // The status bar with the palette stays on the screen.
    KeepOnScreen();
}

void TForm1::SetOnionSkin(bool on)
{
    OnionSkin1->setChecked(on);
    view_settings::Write(view_settings::kOnionSkin, on ? 1 : 0);
    onionSkin_ = on;
    Image2->update();
}

} // namespace nightglow::editor
