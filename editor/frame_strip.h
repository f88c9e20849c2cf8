#pragma once

#include "core/frame_list.h"
#include "core/holds.h"

#include <QAbstractListModel>
#include <QCache>
#include <QImage>
#include <QListView>

#include <string_view>
#include <vector>

namespace nightglow::editor {

// A frame's thumbnail: the line drawn by the core's decoding with black rings, the lights'
// area only, every block of kThumbnailScale × kThumbnailScale pixels averaged into one.
inline constexpr int kThumbnailScale = 4;
QImage FrameThumbnail(std::string_view line);

// The frame list as rows for a view, one row a frame, or, grouped, one row a held frame (a run
// of identical lines, shown with "×N"). Thumbnails are made when a row is
// painted and kept by their line's bytes, so equal frames share one and moving frames keeps
// them; the cache holds a bounded number of bytes.
class FrameStripModel : public QAbstractListModel, public FrameListListener {
    Q_OBJECT
public:
    static constexpr qsizetype kCacheBytes = 8 * 1024 * 1024;

    explicit FrameStripModel(const FrameList& frames, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    // What the strip's drags carry: names this model in this process, so a drop of frames
    // dragged from another strip or program is told apart.
    QByteArray DragToken() const;

    QImage Thumbnail(int row) const;
    int CachedThumbnails() const { return static_cast<int>(cache_.count()); }

    bool Grouped() const { return grouped_; }
    void SetGrouped(bool grouped);
    Run RowLines(int row) const; // the lines a row shows
    int RowOfLine(int line) const; // -1 for none

    void LinesInserted(int first, int count) override;
    void LinesRemoved(int first, int count) override;
    void LinesChanged(int first, int count) override;
    void LinesReset() override;

private:
    // Grouped: lines [first, first + removed) of the list as the rows know it became
    // `inserted` lines; only the runs around them are found again.
    void Regroup(int first, int removed, int inserted);

    const FrameList& frames_;
    int rows_; // the rows the views know of; the list itself may be a step ahead
    bool grouped_ = false;
    std::vector<int> starts_; // grouped: the first line of each row's run
    int lines_ = 0;           // grouped: the lines the rows know of
    int pendingAt_ = -1, pendingRemoved_ = 0; // lines removed in an exchange whose insertion is to come
    mutable QCache<QByteArray, QImage> cache_;
};

// The frame strip: a row of thumbnails under the grid image. The current frame (the frame
// number label's) is highlighted and kept in view; Ctrl and Shift extend the selection;
// dragging selected thumbnails asks for them to move.
class FrameStrip : public QListView {
    Q_OBJECT
public:
    explicit FrameStrip(const FrameList& frames, QWidget* parent = nullptr);

    FrameStripModel* Model() const { return model_; }
    // Makes frame `number` current and alone selected, unless it is current already (so a
    // click that extends the selection keeps it); no frame of that number: none current.
    void FollowFrameNumber(int number);
    QList<int> SelectedRows() const; // ascending
    QList<int> SelectedLines() const; // the lines of the selected rows, ascending
    void SelectLines(int first, int count); // adds the rows that show them to the selection
    // The strip's height: one row of thumbnails with their numbers and a scroll bar.
    int StripHeight() const;
    // Marks frame `number` as one whose picture on the grid is not stored in it; 0 for none.
    void MarkUnstored(int number);
    int UnstoredNumber() const { return unstored_; }

signals:
    void frameChosen(int number);                     // clicked, or reached with the keys
    void moveRequested(QList<int> lines, int before); // `before` == lines: to the end

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void wheelEvent(QWheelEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Choose(int number);

    FrameStripModel* model_;
    bool following_ = false; // the view changes its current frame itself
    bool choosing_ = false;  // the frame number follows the view
    int unstored_ = 0;
};

} // namespace nightglow::editor
