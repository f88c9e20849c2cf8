/*
 * Works out which grid cell each light shows. LightPoints follows the wiring to a place on the
 * matrix, and GridWindow takes that place through the offset into the turned grid and then back to
 * the grid's own column and row. LightCells joins the two and keeps the wiring order.
 */
#include "live/wiring_layout.h"

#include "core/grid.h"

namespace nightglow::live {

namespace {

int FloorHalf(int value)
{
    // Plain division rounds towards zero; this rounds down for negative values too. A matrix 44
    // wide on the 41 columns gives -3 and an offset of -2, so two columns hang off the left and
    // one off the right.
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}

// The place of the `index`th thing of a chain in a rectangle `across` × `down`.
MatrixPoint Place(int index, int across, int down, const Chain& chain)
{
    const int along = chain.columns ? down : across;
    // Position along the chain's run and the run's number, from the first corner.
    const int run = index / along;
    int step = index % along;
    // Every second run is counted from its far end. In a 4 × 3 serpentine chain from the bottom
    // right, index 5 is run 1, step 1, turned to step 2; mirroring both ways then gives x 1, y 1.
    if (chain.serpentine && run % 2 == 1)
        step = along - 1 - step;
    int x = chain.columns ? run : step;
    int y = chain.columns ? step : run;
    // Until here the place is counted from the first corner; mirroring makes it count from the top
    // left.
    if (chain.first == Corner::topRight || chain.first == Corner::bottomRight)
        x = across - 1 - x;
    if (chain.first == Corner::bottomLeft || chain.first == Corner::bottomRight)
        y = down - 1 - y;
    return {x, y};
}

} // namespace

std::vector<MatrixPoint> LightPoints(const WiringLayout& layout)
{
    const Chain inPanel{layout.first, layout.columns, layout.serpentine};
    const int perPanel = layout.width * layout.height;
    std::vector<MatrixPoint> points;
    points.reserve(static_cast<std::size_t>(layout.Lights()));
    for (int panel = 0; panel < layout.panels.across * layout.panels.down; ++panel) {
        // Counted in panels, not lights, hence the multiplication by the panel's size below.
        const MatrixPoint corner = Place(panel, layout.panels.across, layout.panels.down, layout.panels.chain);
        for (int light = 0; light < perPanel; ++light) {
            const MatrixPoint at = Place(light, layout.width, layout.height, inPanel);
            points.push_back({corner.x * layout.width + at.x, corner.y * layout.height + at.y});
        }
    }
    return points;
}

GridWindow::GridWindow(const WiringLayout& layout) : rotation_(layout.rotation)
{
    // A quarter turn swaps the sides of the grid.
    const bool turned = rotation_ == 90 || rotation_ == 270;
    gridWidth_ = turned ? kGridRows : kGridColumns;
    gridHeight_ = turned ? kGridColumns : kGridRows;
    offset_ = layout.offset.value_or(WiringLayout::Offset{FloorHalf(gridWidth_ - layout.MatrixWidth()),
                                                          FloorHalf(gridHeight_ - layout.MatrixHeight())});
}

int GridWindow::CellAt(MatrixPoint point) const
{
    // The turned grid's cell, then the grid's own column and row.
    const int tx = point.x + offset_.column;
    const int ty = point.y + offset_.row;
    // Checked before turning back, so StepOf is only given cells on the grid.
    if (tx < 0 || ty < 0 || tx >= gridWidth_ || ty >= gridHeight_)
        return -1;
    switch (rotation_) {
    case 90: // the turned grid's top row is the grid's left column from the bottom up
        return StepOf(ty, kGridRows - 1 - tx);
    case 180:
        return StepOf(kGridColumns - 1 - tx, kGridRows - 1 - ty);
    case 270:
        return StepOf(kGridColumns - 1 - ty, tx);
    // Any other rotation counts as none, as in the constructor.
    default:
        return StepOf(tx, ty);
    }
}

std::vector<int> LightCells(const WiringLayout& layout)
{
    const GridWindow window(layout);
    std::vector<int> cells;
    cells.reserve(static_cast<std::size_t>(layout.Lights()));
    for (const MatrixPoint point : LightPoints(layout))
        cells.push_back(window.CellAt(point));
    return cells;
}

} // namespace nightglow::live
