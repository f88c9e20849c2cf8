#include "core/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace nightglow {

Canvas::Canvas(int width, int height)
    : width_(std::max(width, 0))
    , height_(std::max(height, 0))
    , pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), Stored(clWhite))
    , changed_{0, 0, width_, height_} // never shown yet
{
}

TColor Canvas::Pixels(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return clNone;
    return Stored(pixels_[static_cast<std::size_t>(y) * width_ + x]);
}

void Canvas::SetPixel(int x, int y, TColor color)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = Stored(color);
    MarkChanged(x, y, x + 1, y + 1);
}

Canvas::Area Canvas::TakeChangedArea()
{
    return std::exchange(changed_, Area{});
}

void Canvas::MarkChanged(int left, int top, int right, int bottom)
{
    if (changed_.empty()) {
        changed_ = {left, top, right, bottom};
        return;
    }
    changed_ = {std::min(changed_.left, left), std::min(changed_.top, top), std::max(changed_.right, right),
                std::max(changed_.bottom, bottom)};
}

void Canvas::FillSpan(int y, int x1, int x2, TColor color)
{
    if (y < 0 || y >= height_)
        return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, width_ - 1);
    if (x1 > x2)
        return;
    std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
    std::fill(row + x1, row + x2 + 1, Stored(color));
    MarkChanged(x1, y, x2 + 1, y + 1);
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

// Four pixels in one register (a GCC and Clang vector type; SSE2 on any x86-64).
using FourPixels = std::uint32_t __attribute__((vector_size(16)));

FourPixels Load(const std::uint32_t* at)
{
    FourPixels v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

template <typename T>
T Colours(T ringMask, T fillMask, T ring, T fill)
{
    return (ring & ringMask) | (fill & fillMask);
}

// Draws `count` pixels of the shape's span on one row of an ellipse from its masks. No pixel is
// read and nothing branches per pixel, so a light's row is two or three vector stores. The last
// four may overlap the ones before: they hold the same values.
void StampSpan(std::uint32_t* line, const std::uint32_t* ringMask, const std::uint32_t* fillMask, int count,
               std::uint32_t ring, std::uint32_t fill)
{
    if (count < 4) {
        for (int x = 0; x < count; ++x)
            line[x] = Colours(ringMask[x], fillMask[x], ring, fill);
        return;
    }
    const FourPixels rings = {ring, ring, ring, ring};
    const FourPixels fills = {fill, fill, fill, fill};
    auto store = [&](int x) {
        const FourPixels v = Colours(Load(ringMask + x), Load(fillMask + x), rings, fills);
        std::memcpy(line + x, &v, sizeof v);
    };
    for (int x = 0; x < count - 4; x += 4)
        store(x);
    store(count - 4);
}

} // namespace

const Canvas::EllipseShape& Canvas::ShapeFor(int w, int h)
{
    if (shape_.width == w && shape_.height == h)
        return shape_;
    shape_ = EllipseShape{w, h, {}, {}, {}};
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
    const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    shape_.ring.assign(size, 0);
    shape_.fill.assign(size, 0);
    for (int row = 0; row < h; ++row) {
        const EllipseRow& r = shape_.rows[static_cast<std::size_t>(row)];
        for (int x = 0; x < w; ++x) {
            const std::size_t at = static_cast<std::size_t>(row) * w + x;
            const bool onShape = x >= r.lo && x <= r.hi;
            const bool inside = x >= r.innerLo && x <= r.innerHi;
            if (onShape)
                (inside ? shape_.fill : shape_.ring)[at] = ~0u;
        }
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
    // Clip once: the columns and rows of the box that lie on the surface.
    const int left = std::max(0, -x1);
    const int right = std::min(shape.width, width_ - x1);
    const int top = std::max(0, -y1);
    const int bottom = std::min(shape.height, height_ - y1);
    if (left >= right || top >= bottom)
        return;
    const std::uint32_t ring = Stored(outlined ? Pen.Color : Brush.Color);
    const std::uint32_t fill = Stored(Brush.Color);
    for (int row = top; row < bottom; ++row) {
        const EllipseRow& r = shape.rows[static_cast<std::size_t>(row)];
        const int from = std::max(r.lo, left);
        const int to = std::min(r.hi + 1, right);
        if (from >= to)
            continue;
        const std::size_t at = static_cast<std::size_t>(row) * shape.width + from;
        StampSpan(pixels_.data() + static_cast<std::size_t>(y1 + row) * width_ + (x1 + from), shape.ring.data() + at,
                  shape.fill.data() + at, to - from, ring, fill);
    }
    MarkChanged(x1 + left, y1 + top, x1 + right, y1 + bottom);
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
    const std::uint32_t stopAt = Stored(border);
    auto fillable = [&](int px, int py) { return !seen[index(px, py)] && pixels_[index(px, py)] != stopAt; };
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
            pixels_[index(px, sy)] = Stored(Brush.Color);
        }
        MarkChanged(lo, sy, hi + 1, sy + 1);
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
