// What is not kept yet, in the status bar: a picture that differs from the frame it shows (the
// strip marks that frame too) and frames that differ from the file.
#include "editor/frame_strip.h"
#include "editor/main_window.h"

#include <QLabel>

namespace nightglow::editor {

namespace {

constexpr int kCellTextWidth = 92; // "Column 41, Row 20"

} // namespace

void TForm1::BuildKeepStatus()
{
    KeepLabel = new QLabel(Panel1);
    KeepLabel->setObjectName(QStringLiteral("KeepLabel"));
    // At the right end of the status bar, beside the cell label's longest text.
    KeepLabel->setGeometry(CellLabel->geometry().adjusted(kCellTextWidth, 0, 0, 0));
    KeepLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette warning = KeepLabel->palette();
    warning.setColor(QPalette::WindowText, QColor(0xA0, 0, 0));
    KeepLabel->setPalette(warning);
    const auto refresh = [this] { RefreshKeepStatus(); };
    connect(document_.get(), &Document::pictureStoredChanged, this, refresh);
    connect(document_.get(), &Document::frameNumberChanged, this, refresh);
    connect(document_.get(), &Document::framesChanged, this, refresh);
    connect(document_.get(), &Document::saved, this, refresh);
    RefreshKeepStatus();
}

void TForm1::RefreshKeepStatus()
{
    // While playing, the picture runs a frame behind the number: no guide to what is stored.
    const bool unstored = !document_->PictureStored() && !pace_.Playing();
    // An empty list that was never saved has nothing to lose.
    const bool unsaved = document_->Modified() && (document_->Frames().Count() > 0 || !document_->FileName().empty());
    const int number = document_->FrameNumber();
    Strip->MarkUnstored(unstored && number >= 1 && number <= document_->Frames().Count() ? number : 0);
    QString text;
    QString detail;
    if (unstored) {
        text = QStringLiteral("Not stored");
        detail = QStringLiteral("The picture differs from the frame it shows: Add or Update stores it.");
    }
    if (unsaved) {
        text = text.isEmpty() ? QStringLiteral("Not saved") : text + QStringLiteral(", not saved");
        detail += (detail.isEmpty() ? QString() : QStringLiteral("\n"))
            + QStringLiteral("The frames differ from the file: Save keeps them.");
    }
    KeepLabel->setText(text);
    KeepLabel->setToolTip(detail);
}

} // namespace nightglow::editor
