/*
 * Shows the frame list as a row of small pictures and turns presses, keys and drops on it into
 * signals. The model maps rows to lines, one to one or one row a run when grouped, and follows the
 * list through the Lines calls, which come after the list has changed. The delegate paints what
 * the model returns; thumbnails are decoded on demand and cached by line content. Two flags,
 * following_ and choosing_, keep the view and the frame number from answering each other in a
 * loop. A drop moves nothing here: it emits moveRequested, and the rows change once the list
 * reports the move.
 */
#include "editor/frame_strip.h"

#include "core/looks.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>

namespace nightglow::editor {

namespace {

// Black rings, as playback shows frames: the thumbnail is the picture, not the editing grid.
constexpr Box kLights = LightsRect(kLentLook.decoding);
// Rounded up, so a partial block at the right or bottom edge still gets a pixel: at scale 4 an
// area 10 wide gives (10 + 3) / 4 = 3.
constexpr int kThumbnailWidth = (kLights.x2 - kLights.x1 + kThumbnailScale - 1) / kThumbnailScale;
constexpr int kThumbnailHeight = (kLights.y2 - kLights.y1 + kThumbnailScale - 1) / kThumbnailScale;
constexpr int kMargin = 3;
constexpr int kNumberHeight = 14;

const QString kRowsMimeType = QStringLiteral("application/x-nightglow-frame-rows");

// Decoding needs a surface; the gaps between the lights stay black, as New leaves them.
Canvas& ScratchCanvas()
{
    // One canvas serves every call and the next DrawFrame draws over it, so pixels must be copied
    // out before another frame is decoded, and two threads must not decode at once.
    static Canvas canvas = LookCanvas(kLentLook);
    return canvas;
}

class ThumbnailDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(kThumbnailWidth + 2 * kMargin, kThumbnailHeight + kNumberHeight + 2 * kMargin);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        const QRect box = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(box, selected ? option.palette.color(QPalette::Highlight) : QColor(Qt::black));
        const QImage thumbnail = index.data(Qt::DecorationRole).value<QImage>();
        painter->drawImage(box.topLeft() + QPoint(kMargin, kMargin), thumbnail);
        painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : QColor(Qt::lightGray));
        // QRect::bottom() is top + height − 1, hence the + 1: the number's rectangle begins right
        // under the thumbnail and leaves kMargin below it.
        painter->drawText(QRect(box.left(), box.bottom() - kNumberHeight - kMargin + 1, box.width(), kNumberHeight),
                          Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        if (view && view->currentIndex() == index) {
            painter->setPen(QPen(QColor(Qt::yellow), 2));
            painter->drawRect(box.adjusted(1, 1, -1, -1));
        }
        // The grid shows a picture this frame does not hold yet: a dashed red frame.
        const auto* strip = qobject_cast<const FrameStrip*>(view);
        if (strip && strip->UnstoredNumber() == index.row() + 1) {
            painter->setPen(QPen(QColor(Qt::red), 2, Qt::DashLine));
            painter->drawRect(box.adjusted(3, 3, -3, -3));
        }
    }
};

} // namespace

QImage FrameThumbnail(std::string_view line)
{
    Canvas& canvas = ScratchCanvas();
    DrawFrame(canvas, kLentLook, line);

    QImage thumbnail(kThumbnailWidth, kThumbnailHeight, QImage::Format_RGB32);
    const std::uint32_t* bits = canvas.Bits();
    for (int ty = 0; ty < kThumbnailHeight; ++ty) {
        auto* out = reinterpret_cast<QRgb*>(thumbnail.scanLine(ty));
        const int y1 = kLights.y1 + ty * kThumbnailScale;
        const int y2 = std::min(y1 + kThumbnailScale, kLights.y2);
        for (int tx = 0; tx < kThumbnailWidth; ++tx) {
            const int x1 = kLights.x1 + tx * kThumbnailScale;
            const int x2 = std::min(x1 + kThumbnailScale, kLights.x2);
            int red = 0, green = 0, blue = 0;
            for (int y = y1; y < y2; ++y) {
                for (int x = x1; x < x2; ++x) {
                    const QRgb pixel = bits[static_cast<std::size_t>(y) * canvas.Width() + x];
                    red += qRed(pixel);
                    green += qGreen(pixel);
                    blue += qBlue(pixel);
                }
            }
            // Edge blocks are cut at the end of the area (10 pixels are read as 4, 4 and 2), so
            // the divisor counts the pixels really read. The rounded-up size leaves at least one
            // in each block, so n is not zero.
            const int n = (y2 - y1) * (x2 - x1);
            out[tx] = qRgb(red / n, green / n, blue / n);
        }
    }
    return thumbnail;
}

// --- Model ------------------------------------------------------------------------------------

FrameStripModel::FrameStripModel(const FrameList& frames, QObject* parent)
    : QAbstractListModel(parent), frames_(frames), rows_(frames.Count())
{
    cache_.setMaxCost(kCacheBytes);
}

int FrameStripModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

QVariant FrameStripModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_)
        return {};
    const Run lines = RowLines(index.row());
    // The list may already have lost lines whose removal the rows have not been told of; a query
    // in that gap gets an empty value instead of a read past the end.
    if (lines.End() > frames_.Count())
        return {};
    if (role == Qt::DisplayRole)
        return lines.count > 1 ? QStringLiteral("%1 ×%2").arg(lines.first + 1).arg(lines.count)
                               : QString::number(lines.first + 1);
    if (role == Qt::DecorationRole)
        return Thumbnail(index.row());
    return {};
}

QImage FrameStripModel::Thumbnail(int row) const
{
    const std::string_view line = frames_.Get(RowLines(row).first);
    const QByteArray key(line.data(), static_cast<qsizetype>(line.size()));
    if (const QImage* cached = cache_.object(key))
        return *cached;
    auto* made = new QImage(FrameThumbnail(line));
    // Copied before insert, which takes ownership and deletes the image at once if its cost
    // exceeds the maximum. QImage shares its pixels, so the copy is cheap.
    const QImage result = *made;
    cache_.insert(key, made, made->sizeInBytes());
    return result;
}

Run FrameStripModel::RowLines(int row) const
{
    if (!grouped_)
        return {row, 1};
    const auto r = static_cast<std::size_t>(row);
    if (row < 0 || r >= starts_.size())
        return {row, 0};
    return {starts_[r], (r + 1 < starts_.size() ? starts_[r + 1] : lines_) - starts_[r]};
}

int FrameStripModel::RowOfLine(int line) const
{
    if (line < 0 || line >= (grouped_ ? lines_ : rows_))
        return -1;
    if (!grouped_)
        return line;
    return static_cast<int>(std::upper_bound(starts_.begin(), starts_.end(), line) - starts_.begin()) - 1;
}

void FrameStripModel::SetGrouped(bool grouped)
{
    if (grouped == grouped_)
        return;
    beginResetModel();
    grouped_ = grouped;
    lines_ = frames_.Count();
    starts_ = grouped ? RunStarts(frames_, 0, lines_) : std::vector<int>();
    rows_ = grouped ? static_cast<int>(starts_.size()) : lines_;
    pendingAt_ = -1;
    endResetModel();
}

Qt::ItemFlags FrameStripModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled; // between and after the thumbnails
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QByteArray FrameStripModel::DragToken() const
{
    return QByteArray::number(QCoreApplication::applicationPid()) + ':'
        + QByteArray::number(reinterpret_cast<quintptr>(this));
}

Qt::DropActions FrameStripModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList FrameStripModel::mimeTypes() const
{
    return {kRowsMimeType};
}

QMimeData* FrameStripModel::mimeData(const QModelIndexList&) const
{
    // The rows travel in the strip's selection; the default would encode every thumbnail.
    auto* data = new QMimeData;
    data->setData(kRowsMimeType, DragToken());
    return data;
}

void FrameStripModel::LinesInserted(int first, int count)
{
    if (grouped_) {
        // An exchange arrives as a removal and then an insertion at the same line. The removal was
        // put off, and both are now regrouped as one change.
        const int removed = pendingAt_ == first ? pendingRemoved_ : 0;
        pendingAt_ = -1;
        Regroup(first, removed, count);
        return;
    }
    beginInsertRows(QModelIndex(), first, first + count - 1);
    rows_ += count;
    endInsertRows();
}

void FrameStripModel::LinesRemoved(int first, int count)
{
    if (grouped_) {
        // With 10 lines known, exchanging 2 for 3 leaves 11 in the list, not 10 − 2 = 8. Runs
        // found now would mix new lines with numbers the rows do not know yet.
        if (frames_.Count() != lines_ - count) { // an exchange: its new lines are told next
            pendingAt_ = first;
            pendingRemoved_ = count;
            return;
        }
        Regroup(first, count, 0);
        return;
    }
    beginRemoveRows(QModelIndex(), first, first + count - 1);
    rows_ -= count;
    endRemoveRows();
}

void FrameStripModel::LinesChanged(int first, int count)
{
    if (grouped_) {
        // Changed bytes can split a run or join it to its neighbours, so the number of rows may
        // change although the number of lines does not.
        Regroup(first, count, count);
        return;
    }
    emit dataChanged(index(first), index(first + count - 1));
}

void FrameStripModel::LinesReset()
{
    beginResetModel();
    rows_ = frames_.Count();
    lines_ = rows_;
    pendingAt_ = -1;
    if (grouped_) {
        starts_ = RunStarts(frames_, 0, lines_);
        rows_ = static_cast<int>(starts_.size());
    }
    endResetModel();
}

void FrameStripModel::Regroup(int first, int removed, int inserted)
{
    const int shift = inserted - removed;
    // A boundary between two unchanged lines stays: the runs that end before line first − 1
    // and those that start after the line following the change keep their rows.
    const auto kept = static_cast<std::size_t>(
        first == 0 ? 0 : std::upper_bound(starts_.begin(), starts_.end(), first - 1) - starts_.begin() - 1);
    const auto after =
        static_cast<std::size_t>(std::lower_bound(starts_.begin(), starts_.end(), first + removed + 1) - starts_.begin());
    const int from = kept < starts_.size() ? starts_[kept] : 0;
    const int to = after < starts_.size() ? starts_[after] + shift : lines_ + shift;
    const std::vector<int> middle = RunStarts(frames_, from, to);
    const int oldRows = static_cast<int>(after - kept);
    const int newRows = static_cast<int>(middle.size());
    const auto replace = [&] {
        std::vector<int> starts(starts_.begin(), starts_.begin() + static_cast<std::ptrdiff_t>(kept));
        starts.insert(starts.end(), middle.begin(), middle.end());
        for (std::size_t i = after; i < starts_.size(); ++i)
            starts.push_back(starts_[i] + shift);
        starts_ = std::move(starts);
        lines_ += shift;
        rows_ = static_cast<int>(starts_.size());
    };
    const int at = static_cast<int>(kept);
    // Surplus rows are added or taken at the end of the regrouped stretch, wherever in it the
    // change was; the dataChanged below makes the views read every row from there on again.
    if (newRows > oldRows) {
        beginInsertRows(QModelIndex(), at + oldRows, at + newRows - 1);
        replace();
        endInsertRows();
    } else if (newRows < oldRows) {
        beginRemoveRows(QModelIndex(), at + newRows, at + oldRows - 1);
        replace();
        endRemoveRows();
    } else {
        replace();
    }
    // The rows from the change on show other lines, or the same at other numbers.
    if (at < rows_)
        emit dataChanged(index(at), index(rows_ - 1));
}

// --- View -------------------------------------------------------------------------------------

FrameStrip::FrameStrip(const FrameList& frames, QWidget* parent)
    : QListView(parent), model_(new FrameStripModel(frames, this))
{
    setObjectName(QStringLiteral("FrameStrip"));
    setModel(model_);
    setItemDelegate(new ThumbnailDelegate(this));
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setUniformItemSizes(true); // what keeps 100,000 rows cheap: no row is measured but one
    setSpacing(1);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalScrollBar()->setSingleStep(kThumbnailWidth / 2);
    QPalette dark = palette();
    dark.setColor(QPalette::Base, Qt::black);
    setPalette(dark);
    setFixedHeight(StripHeight());
}

int FrameStrip::StripHeight() const
{
    return kThumbnailHeight + kNumberHeight + 2 * kMargin + 2 * spacing() + 2 * frameWidth()
        + horizontalScrollBar()->sizeHint().height();
}

void FrameStrip::MarkUnstored(int number)
{
    if (number == unstored_)
        return;
    const int before = unstored_;
    unstored_ = number;
    for (const int row : {before - 1, number - 1})
        if (row >= 0)
            viewport()->update(visualRect(model_->index(row)));
}

void FrameStrip::FollowFrameNumber(int number)
{
    // Number 0, or one past the end, gives row −1 and so an invalid index, which leads to the
    // clearing below.
    const QModelIndex index = model_->index(model_->RowOfLine(number - 1));
    // While choosing_ is set, the new number came from the view itself. Otherwise a frame that is
    // current and selected is left as it is, but one that is current and no longer selected goes
    // on and is selected again.
    if (choosing_ || (index == currentIndex() && (!index.isValid() || selectionModel()->isSelected(index))))
        return;
    // Keeps currentChanged, which runs inside these calls, from emitting frameChosen for a number
    // that came from outside.
    following_ = true;
    if (index.isValid()) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    } else {
        selectionModel()->clear();
    }
    following_ = false;
}

QList<int> FrameStrip::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<int> FrameStrip::SelectedLines() const
{
    QList<int> lines;
    for (int row : SelectedRows()) {
        const Run run = model_->RowLines(row);
        for (int line = run.first; line < run.End(); ++line)
            lines.push_back(line);
    }
    return lines;
}

void FrameStrip::SelectLines(int first, int count)
{
    const int from = model_->RowOfLine(first);
    const int to = model_->RowOfLine(first + count - 1);
    if (from >= 0 && to >= from)
        selectionModel()->select(QItemSelection(model_->index(from), model_->index(to)), QItemSelectionModel::Select);
}

void FrameStrip::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex pressed = indexAt(event->position().toPoint());
    // currentChanged stays silent during the press and Choose runs once after it, so a left press
    // on the frame that is already current, which changes no index, still emits frameChosen.
    following_ = true; // the press picks the frame below, whatever was current
    QListView::mousePressEvent(event);
    following_ = false;
    if (pressed.isValid() && event->button() == Qt::LeftButton)
        Choose(model_->RowLines(pressed.row()).first + 1);
}

void FrameStrip::Choose(int number)
{
    // The view has made its choice, selection and all: the label's change need not be followed.
    choosing_ = true;
    emit frameChosen(number);
    choosing_ = false;
}

void FrameStrip::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    viewport()->update(visualRect(previous));
    // Moves by key get through here, while presses and FollowFrameNumber set following_ and are
    // held back. Grouped, the number is that of the run's first line.
    if (!following_ && current.isValid())
        Choose(model_->RowLines(current.row()).first + 1);
}

void FrameStrip::wheelEvent(QWheelEvent* event)
{
    // One row of thumbnails: the wheel's usual up and down move along it.
    const QPoint delta = event->angleDelta();
    // A notch of 120 scrolls three single steps, about one and a half thumbnails; turning down
    // gives a negative delta and moves right. A sideways delta wins over a vertical one.
    const int steps = (delta.x() != 0 ? delta.x() : delta.y()) / QWheelEvent::DefaultDeltasPerStep;
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(bar->value() - steps * 3 * bar->singleStep());
    event->accept();
}

void FrameStrip::dropEvent(QDropEvent* event)
{
    if (event->mimeData()->data(kRowsMimeType) != model_->DragToken()) { // not dragged from this strip
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    const QModelIndex target = indexAt(at);
    int row = model_->rowCount();
    if (target.isValid()) {
        const QRect box = visualRect(target);
        row = at.x() < box.center().x() ? target.row() : target.row() + 1;
    }
    // A held frame moves whole and lands between held frames.
    const Run landing = model_->RowLines(row);
    // Past the last row there is no run to land before, so the end of the last one is taken: with
    // starts 0, 3, 4 and 9 lines, row 1 gives 3 and row 3 gives 9.
    const int before = row < model_->rowCount() ? landing.first : model_->RowLines(row - 1).End();
    // Nothing is removed by the drag itself: the frames move by the command this asks for.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Both arguments are positions in the list as it stands before the move; a receiver that takes
    // the lines out first has to allow for that in `before`.
    emit moveRequested(SelectedLines(), before);
}

} // namespace nightglow::editor
