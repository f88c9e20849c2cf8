#include "core/canvas.h"

#include <algorithm>
#include <cmath>

namespace nightglow {

Canvas::Canvas(int width, int height)
    : width_(std::max(width, 0))
    , height_(std::max(height, 0))
    , pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), clWhite)
{
}

TColor Canvas::Pixels(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return clNone;
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Canvas::SetPixel(int x, int y, TColor color)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = color;
}

void Canvas::FillSpan(int y, int x1, int x2, TColor color)
{
    if (y < 0 || y >= height_)
        return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, width_ - 1);
    if (x1 > x2)
        return;
    TColor* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
    std::fill(row + x1, row + x2 + 1, color);
}

namespace {

// Half-width of the ellipse's row `dy` away from its centre, measured to pixel centres:
// the shape is the set of pixel centres within radii (w/2, h/2) of the box's centre.
int HalfSpan(double radiusX, double radiusY, double dy)
{
    const double t = 1.0 - (dy * dy) / (radiusY * radiusY);
    if (t <= 0.0)
        return -1;
    return static_cast<int>(std::floor(radiusX * std::sqrt(t) + 1e-9));
}

} // namespace

const Canvas::EllipseShape& Canvas::ShapeFor(int w, int h)
{
    if (shape_.width == w && shape_.height == h)
        return shape_;
    shape_ = EllipseShape{w, h, {}};
    shape_.rows.resize(static_cast<std::size_t>(h));
    const double radiusX = w / 2.0;
    const double radiusY = h / 2.0;
    const double centreY = (h - 1) / 2.0;
    for (int row = 0; row < h; ++row) {
        const int half = HalfSpan(radiusX, radiusY, row - centreY);
        EllipseRow& r = shape_.rows[static_cast<std::size_t>(row)];
        if (half < 0) {
            r = {1, 0, 1, 0};
            continue;
        }
        // Even widths centre between two pixels: the span grows from the middle pair outward.
        r.lo = std::max((w - 1) / 2 - half, 0);
        r.hi = std::min(w / 2 + half, w - 1);
    }
    // A pixel is on the ring when one of its four neighbours lies outside the shape; that keeps
    // the ring closed against a 4-connected fill. What remains inside is [innerLo, innerHi].
    for (int row = 0; row < h; ++row) {
        EllipseRow& r = shape_.rows[static_cast<std::size_t>(row)];
        if (row == 0 || row == h - 1) {
            r.innerLo = 1;
            r.innerHi = 0;
            continue;
        }
        const EllipseRow& above = shape_.rows[static_cast<std::size_t>(row - 1)];
        const EllipseRow& below = shape_.rows[static_cast<std::size_t>(row + 1)];
        r.innerLo = std::max({r.lo + 1, above.lo, below.lo});
        r.innerHi = std::min({r.hi - 1, above.hi, below.hi});
    }
    return shape_;
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    const bool outlined = Pen.Style == TPenStyle::psSolid;
    if (!outlined) {
        // Without a pen the shape shrinks by one pixel, as a filled rectangle does.
        --x2;
        --y2;
    }
    if (x2 - x1 <= 0 || y2 - y1 <= 0)
        return;
    const EllipseShape& shape = ShapeFor(x2 - x1, y2 - y1);
    if (outlined && x1 >= 0 && y1 >= 0 && x2 <= width_ && y2 <= height_) {
        // Wholly on the surface, as every light is: no clipping per span.
        for (int row = 0; row < shape.height; ++row) {
            const EllipseRow& r = shape.rows[static_cast<std::size_t>(row)];
            if (r.lo > r.hi)
                continue;
            TColor* line = pixels_.data() + static_cast<std::size_t>(y1 + row) * width_ + x1;
            const bool filled = r.innerLo <= r.innerHi;
            const int ringEnd = filled ? r.innerLo : r.hi + 1;
            std::fill(line + r.lo, line + ringEnd, Pen.Color);
            if (filled) {
                std::fill(line + r.innerLo, line + r.innerHi + 1, Brush.Color);
                std::fill(line + r.innerHi + 1, line + r.hi + 1, Pen.Color);
            }
        }
        return;
    }
    for (int row = 0; row < shape.height; ++row) {
        const EllipseRow& r = shape.rows[static_cast<std::size_t>(row)];
        if (r.lo > r.hi)
            continue;
        const int y = y1 + row;
        if (!outlined) {
            FillSpan(y, x1 + r.lo, x1 + r.hi, Brush.Color);
        } else if (r.innerLo > r.innerHi) {
            FillSpan(y, x1 + r.lo, x1 + r.hi, Pen.Color);
        } else {
            FillSpan(y, x1 + r.lo, x1 + r.innerLo - 1, Pen.Color);
            FillSpan(y, x1 + r.innerLo, x1 + r.innerHi, Brush.Color);
            FillSpan(y, x1 + r.innerHi + 1, x1 + r.hi, Pen.Color);
        }
    }
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (Pen.Style == TPenStyle::psClear) {
        for (int y = y1; y <= y2 - 2; ++y)
            FillSpan(y, x1, x2 - 2, Brush.Color);
        return;
    }
    if (x2 - x1 <= 0 || y2 - y1 <= 0)
        return;
    for (int y = y1; y < y2; ++y) {
        if (y == y1 || y == y2 - 1) {
            FillSpan(y, x1, x2 - 1, Pen.Color);
        } else {
            FillSpan(y, x1 + 1, x2 - 2, Brush.Color);
            SetPixel(x1, y, Pen.Color);
            SetPixel(x2 - 1, y, Pen.Color);
        }
    }
}

void Canvas::FloodFill(int x, int y, TColor border, TFillStyle)
{
    if (Pixels(x, y) == clNone || Pixels(x, y) == border)
        return;
    // Scanline fill with a visited mark, so a brush equal to the area's colour still ends.
    std::vector<unsigned char> seen(pixels_.size(), 0);
    auto index = [this](int px, int py) { return static_cast<std::size_t>(py) * width_ + px; };
    auto fillable = [&](int px, int py) { return !seen[index(px, py)] && pixels_[index(px, py)] != border; };
    std::vector<std::pair<int, int>> stack{{x, y}};
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        if (!fillable(sx, sy))
            continue;
        int lo = sx;
        while (lo > 0 && fillable(lo - 1, sy))
            --lo;
        int hi = sx;
        while (hi < width_ - 1 && fillable(hi + 1, sy))
            ++hi;
        for (int px = lo; px <= hi; ++px) {
            seen[index(px, sy)] = 1;
            pixels_[index(px, sy)] = Brush.Color;
        }
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= height_)
                continue;
            bool inRun = false;
            for (int px = lo; px <= hi; ++px) {
                const bool open = fillable(px, ny);
                if (open && !inRun)
                    stack.emplace_back(px, ny);
                inRun = open;
            }
        }
    }
}

} // namespace nightglow
