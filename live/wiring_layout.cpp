#include "live/wiring_layout.h"

#include "core/grid.h"

namespace nightglow::live {

namespace {

int FloorHalf(int value)
{
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}

} // namespace

std::vector<int> LightCells(const WiringLayout& layout)
{
    const bool turned = layout.rotation == 90 || layout.rotation == 270;
    const int gridWidth = turned ? kGridRows : kGridColumns;
    const int gridHeight = turned ? kGridColumns : kGridRows;
    const WiringLayout::Offset offset
        = layout.offset.value_or(WiringLayout::Offset{FloorHalf(gridWidth - layout.width),
                                                      FloorHalf(gridHeight - layout.height)});
    const int along = layout.columns ? layout.height : layout.width;

    std::vector<int> cells(static_cast<std::size_t>(layout.Lights()));
    for (int light = 0; light < layout.Lights(); ++light) {
        // Position along the wiring's run and the run's number, from the first corner.
        const int run = light / along;
        int step = light % along;
        if (layout.serpentine && run % 2 == 1)
            step = along - 1 - step;
        int x = layout.columns ? run : step;
        int y = layout.columns ? step : run;
        if (layout.first == Corner::topRight || layout.first == Corner::bottomRight)
            x = layout.width - 1 - x;
        if (layout.first == Corner::bottomLeft || layout.first == Corner::bottomRight)
            y = layout.height - 1 - y;

        // The turned grid's cell, then the grid's own column and row.
        const int tx = x + offset.column;
        const int ty = y + offset.row;
        int& cell = cells[static_cast<std::size_t>(light)];
        if (tx < 0 || ty < 0 || tx >= gridWidth || ty >= gridHeight) {
            cell = -1;
            continue;
        }
        int column = tx;
        int row = ty;
        switch (layout.rotation) {
        case 90: // the turned grid's top row is the grid's left column from the bottom up
            column = ty;
            row = kGridRows - 1 - tx;
            break;
        case 180:
            column = kGridColumns - 1 - tx;
            row = kGridRows - 1 - ty;
            break;
        case 270:
            column = kGridColumns - 1 - ty;
            row = tx;
            break;
        default:
            break;
        }
        cell = StepOf(column, row);
    }
    return cells;
}

} // namespace nightglow::live
