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
constexpr int kThumbnailWidth = (kLights.x2 - kLights.x1 + kThumbnailScale - 1) / kThumbnailScale;
constexpr int kThumbnailHeight = (kLights.y2 - kLights.y1 + kThumbnailScale - 1) / kThumbnailScale;
constexpr int kMargin = 3;
constexpr int kNumberHeight = 14;

const QString kRowsMimeType = QStringLiteral("application/x-nightglow-frame-rows");

// Decoding needs a surface; the gaps between the lights stay black, as New leaves them.
Canvas& ScratchCanvas()
{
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
    if (!index.isValid() || index.row() >= frames_.Count())
        return {};
    if (role == Qt::DisplayRole)
        return QString::number(index.row() + 1);
    if (role == Qt::DecorationRole)
        return Thumbnail(index.row());
    return {};
}

QImage FrameStripModel::Thumbnail(int row) const
{
    const std::string_view line = frames_.Get(row);
    const QByteArray key(line.data(), static_cast<qsizetype>(line.size()));
    if (const QImage* cached = cache_.object(key))
        return *cached;
    auto* made = new QImage(FrameThumbnail(line));
    const QImage result = *made;
    cache_.insert(key, made, made->sizeInBytes());
    return result;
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
    beginInsertRows(QModelIndex(), first, first + count - 1);
    rows_ += count;
    endInsertRows();
}

void FrameStripModel::LinesRemoved(int first, int count)
{
    beginRemoveRows(QModelIndex(), first, first + count - 1);
    rows_ -= count;
    endRemoveRows();
}

void FrameStripModel::LinesChanged(int first, int count)
{
    emit dataChanged(index(first), index(first + count - 1));
}

void FrameStripModel::LinesReset()
{
    beginResetModel();
    rows_ = frames_.Count();
    endResetModel();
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
    const QModelIndex index = model_->index(number - 1);
    if (choosing_ || (index == currentIndex() && (!index.isValid() || selectionModel()->isSelected(index))))
        return;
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

void FrameStrip::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex pressed = indexAt(event->position().toPoint());
    following_ = true; // the press picks the frame below, whatever was current
    QListView::mousePressEvent(event);
    following_ = false;
    if (pressed.isValid() && event->button() == Qt::LeftButton)
        Choose(pressed.row() + 1);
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
    if (!following_ && current.isValid())
        Choose(current.row() + 1);
}

void FrameStrip::wheelEvent(QWheelEvent* event)
{
    // One row of thumbnails: the wheel's usual up and down move along it.
    const QPoint delta = event->angleDelta();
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
    int before = model_->rowCount();
    if (target.isValid()) {
        const QRect box = visualRect(target);
        before = at.x() < box.center().x() ? target.row() : target.row() + 1;
    }
    // Nothing is removed by the drag itself: the frames move by the command this asks for.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit moveRequested(SelectedRows(), before);
}

} // namespace nightglow::editor
