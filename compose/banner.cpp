#include "compose/banner.h"

#include "core/colors.h"
#include "core/error.h"
#include "core/grid.h"

#include <algorithm>

namespace nightglow::compose {

namespace {

// The text's pixels on a strip of their own: `lit` row by row.
struct Strip {
    int width = 0;
    int height = 0;
    std::vector<bool> lit;

    bool At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height
            && lit[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

int Width(const std::vector<Glyph>& glyphs)
{
    int width = 0;
    for (const Glyph& glyph : glyphs)
        width += glyph.width;
    return width;
}

// Lines of glyphs no wider than `limit`, broken after the last blank that fits where there is
// one, else before the glyph that does not fit. Blanks at a break are dropped.
std::vector<std::vector<Glyph>> BreakLines(const std::u32string& text, const std::vector<Glyph>& glyphs, int limit)
{
    std::vector<std::vector<Glyph>> lines(1);
    std::vector<char32_t> characters; // of the line being filled
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        auto& line = lines.back();
        if (text[i] == U'\n') {
            lines.emplace_back();
            characters.clear();
            continue;
        }
        if (!line.empty() && Width(line) + glyphs[i].width > limit) {
            if (text[i] == U' ') {
                lines.emplace_back();
                characters.clear();
                continue;
            }
            const auto blank = std::find(characters.rbegin(), characters.rend(), U' ');
            std::vector<Glyph> carried;
            std::vector<char32_t> carriedCharacters;
            if (blank != characters.rend()) {
                const auto at = static_cast<std::size_t>(characters.rend() - blank); // just after the blank
                carried.assign(line.begin() + static_cast<std::ptrdiff_t>(at), line.end());
                carriedCharacters.assign(characters.begin() + static_cast<std::ptrdiff_t>(at), characters.end());
                line.resize(at - 1);
            }
            lines.push_back(std::move(carried));
            characters = std::move(carriedCharacters);
        }
        lines.back().push_back(glyphs[i]);
        characters.push_back(text[i]);
    }
    return lines;
}

Strip Draw(const std::vector<std::vector<Glyph>>& lines, int lineHeight, int width, bool centre)
{
    Strip strip;
    strip.width = width;
    strip.height = lineHeight * static_cast<int>(lines.size());
    strip.lit.assign(static_cast<std::size_t>(strip.width) * static_cast<std::size_t>(strip.height), false);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        int x = centre ? (width - Width(lines[l])) / 2 : 0;
        for (const Glyph& glyph : lines[l]) {
            for (int y = 0; y < static_cast<int>(glyph.rows.size()); ++y)
                for (int gx = 0; gx < glyph.width; ++gx)
                    if (glyph.Lit(gx, y) && x + gx >= 0 && x + gx < width)
                        strip.lit[static_cast<std::size_t>(static_cast<int>(l) * lineHeight + y)
                                      * static_cast<std::size_t>(width)
                                  + static_cast<std::size_t>(x + gx)] = true;
            x += glyph.width;
        }
    }
    return strip;
}

// The strip's lit pixels lie within columns left … right − 1 and rows top … bottom − 1.
struct Ink {
    int left, top, right, bottom;
};

Ink InkOf(const Strip& strip)
{
    Ink ink{strip.width, strip.height, 0, 0};
    for (int y = 0; y < strip.height; ++y)
        for (int x = 0; x < strip.width; ++x)
            if (strip.At(x, y))
                ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                       std::max(ink.bottom, y + 1)};
    if (ink.right == 0)
        return {0, 0, 0, 0};
    return ink;
}

} // namespace

Banner::Banner(const BitmapFont& font, const BannerOptions& options)
    : hold_(options.hold), colour_(options.colour), background_(options.background)
{
    if (!ColorOfLetter(options.colour) || !ColorOfLetter(options.background))
        throw Error("A colour is one of the letters A to I");
    if (options.hold < kMinHold || options.hold > kMaxHold)
        throw Error("Frames per step are 1 to 10");

    const std::u32string text = DecodeUtf8(options.text);
    std::vector<Glyph> glyphs;
    glyphs.reserve(text.size());
    for (char32_t c : text)
        glyphs.push_back(c == U'\n' ? Glyph{0, {}} : font.Find(c));

    // Scrolls run from the first lit column (or row) entering to the last one leaving, so the
    // font's blank edges add no empty frames; still text is centred by what is lit.
    Strip strip;
    if (options.motion == Motion::left) {
        std::vector<Glyph> oneLine;
        for (const Glyph& g : glyphs)
            if (g.width > 0)
                oneLine.push_back(g);
        strip = Draw({oneLine}, font.Height(), Width(oneLine), false);
        const Ink ink = InkOf(strip);
        dx_ = kGridColumns - ink.left;
        dy_ = (kGridRows - strip.height) / 2;
        positions_ = ink.right - ink.left + kGridColumns;
        stepX_ = 1;
    } else {
        strip = Draw(BreakLines(text, glyphs, kGridColumns), font.Height(), kGridColumns, true);
        const Ink ink = InkOf(strip);
        if (options.motion == Motion::up) {
            dy_ = kGridRows - ink.top;
            positions_ = ink.bottom - ink.top + kGridRows;
            stepY_ = 1;
        } else {
            dx_ = (kGridColumns - (ink.right - ink.left)) / 2 - ink.left;
            dy_ = (kGridRows - (ink.bottom - ink.top)) / 2 - ink.top;
        }
    }
    const long long frames = static_cast<long long>(positions_) * hold_;
    if (frames > kMaxImportFrames)
        throw Error("The banner would make " + std::to_string(frames) + " frames, more than the "
                    + std::to_string(kMaxImportFrames) + " allowed");
    width_ = strip.width;
    height_ = strip.height;
    lit_ = std::move(strip.lit);
}

bool Banner::Lit(int x, int y) const
{
    return x >= 0 && y >= 0 && x < width_ && y < height_
        && lit_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

std::string Banner::Frame(int index) const
{
    const int p = index / hold_;
    const int x0 = dx_ - (p + 1) * stepX_;
    const int y0 = dy_ - (p + 1) * stepY_;
    std::string line(kGridCells, background_);
    for (std::size_t i = 0; i < kCellOrder.size(); ++i) {
        const Cell& cell = kCellOrder[i];
        if (Lit(cell.column - x0, cell.row - y0))
            line[i] = colour_;
    }
    return line;
}

std::vector<std::string> Banner::Frames() const
{
    std::vector<std::string> frames;
    frames.reserve(static_cast<std::size_t>(FrameCount()));
    for (int p = 0; p < positions_; ++p) {
        frames.push_back(Frame(p * hold_));
        for (int h = 1; h < hold_; ++h)
            frames.push_back(frames.back());
    }
    return frames;
}

std::vector<std::string> MakeBanner(const BitmapFont& font, const BannerOptions& options)
{
    return Banner(font, options).Frames();
}

} // namespace nightglow::compose
