#include "compose/banner.h"

#include "core/colors.h"
#include "core/error.h"
#include "core/frame_limit.h"
#include "core/grid.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <memory>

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

// A place on a line: a character's glyph with the marks that combine with it drawn over it,
// and the character's embedding level (odd: right to left).
struct Place {
    char32_t character;
    Glyph glyph;
    UBiDiLevel level;
};

int Width(const std::vector<Place>& places)
{
    int width = 0;
    for (const Place& place : places)
        width += place.glyph.width;
    return width;
}

// The embedding level of each character of a paragraph, by the Unicode bidirectional algorithm;
// the paragraph runs right to left when its first strong character does. All 0 (left to right)
// should ICU fail.
std::vector<UBiDiLevel> Levels(const std::u32string& paragraph)
{
    std::vector<UBiDiLevel> levels(paragraph.size(), 0);
    std::u16string utf16;
    std::vector<std::size_t> unitOf; // where each character starts in `utf16`
    for (const char32_t c : paragraph) {
        unitOf.push_back(utf16.size());
        if (c > 0xFFFF)
            utf16 += {static_cast<char16_t>(0xD7C0 + (c >> 10)), static_cast<char16_t>(0xDC00 | (c & 0x3FF))};
        else
            utf16 += static_cast<char16_t>(c);
    }
    if (utf16.empty() || utf16.size() > static_cast<std::size_t>(INT32_MAX))
        return levels;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UBiDi, void (*)(UBiDi*)> bidi(ubidi_open(), ubidi_close);
    if (!bidi)
        return levels;
    ubidi_setPara(bidi.get(), utf16.data(), static_cast<int32_t>(utf16.size()), UBIDI_DEFAULT_LTR, nullptr, &status);
    const UBiDiLevel* resolved = ubidi_getLevels(bidi.get(), &status);
    if (U_FAILURE(status))
        return levels;
    for (std::size_t i = 0; i < paragraph.size(); ++i)
        levels[i] = resolved[unitOf[i]];
    return levels;
}

// The mark's pixels over the base's, centred on it.
void Overlay(Glyph& base, const Glyph& mark)
{
    const int shift = (base.width - mark.width) / 2;
    const std::uint32_t within = base.width >= 32 ? ~0u : ~(~0u >> base.width);
    for (std::size_t y = 0; y < std::min(base.rows.size(), mark.rows.size()); ++y) {
        const std::uint32_t row = shift >= 0 ? mark.rows[y] >> shift : mark.rows[y] << -shift;
        base.rows[y] |= row & within;
    }
}

// The text's paragraphs (split at line feeds) in logical order. A combining mark goes on the
// place before it; characters that are never drawn (bidirectional controls, joiners) take
// no place; in right-to-left runs, brackets and the like take their mirror image.
std::vector<std::vector<Place>> Paragraphs(const BitmapFont& font, const std::u32string& text)
{
    std::vector<std::vector<Place>> paragraphs;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find(U'\n', start), text.size());
        const std::u32string paragraph = text.substr(start, end - start);
        const std::vector<UBiDiLevel> levels = Levels(paragraph);
        std::vector<Place>& places = paragraphs.emplace_back();
        for (std::size_t i = 0; i < paragraph.size(); ++i) {
            const char32_t c = paragraph[i];
            const auto type = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(c)));
            if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
                continue;
            if ((type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK) && !places.empty()) {
                Overlay(places.back().glyph, font.Find(c));
                continue;
            }
            const char32_t shown = levels[i] % 2 ? static_cast<char32_t>(u_charMirror(static_cast<UChar32>(c))) : c;
            places.push_back({c, font.Find(shown), levels[i]});
        }
        if (end == text.size())
            return paragraphs;
        start = end + 1;
    }
}

// A paragraph broken into lines no wider than `limit`, after the last blank that fits where
// there is one, else before the place that does not fit. Blanks at a break are dropped.
std::vector<std::vector<Place>> BreakLines(const std::vector<Place>& places, int limit)
{
    std::vector<std::vector<Place>> lines(1);
    for (const Place& place : places) {
        auto& line = lines.back();
        if (!line.empty() && Width(line) + place.glyph.width > limit) {
            if (place.character == U' ') {
                lines.emplace_back();
                continue;
            }
            const auto blank =
                std::find_if(line.rbegin(), line.rend(), [](const Place& c) { return c.character == U' '; });
            std::vector<Place> carried;
            if (blank != line.rend()) {
                const auto at = line.rend() - blank; // just after the blank
                carried.assign(line.begin() + at, line.end());
                line.resize(static_cast<std::size_t>(at - 1));
            }
            lines.push_back(std::move(carried));
        }
        lines.back().push_back(place);
    }
    return lines;
}

// A line's glyphs from left to right: right-to-left runs turned round, as their levels say.
std::vector<Glyph> Visual(const std::vector<Place>& line)
{
    std::vector<UBiDiLevel> levels;
    for (const Place& place : line)
        levels.push_back(place.level);
    std::vector<int32_t> logicalAt(line.size());
    ubidi_reorderVisual(levels.data(), static_cast<int32_t>(levels.size()), logicalAt.data());
    std::vector<Glyph> glyphs;
    glyphs.reserve(line.size());
    for (const int32_t logical : logicalAt)
        glyphs.push_back(line[static_cast<std::size_t>(logical)].glyph);
    return glyphs;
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

    const std::vector<std::vector<Place>> paragraphs = Paragraphs(font, DecodeUtf8(options.text));

    // Scrolls run from the first lit column (or row) entering to the last one leaving, so the
    // font's blank edges add no empty frames; still text is centred by what is lit.
    Strip strip;
    if (options.motion == Motion::left) {
        std::vector<Glyph> oneLine;
        for (const auto& paragraph : paragraphs)
            for (Glyph& glyph : Visual(paragraph))
                oneLine.push_back(std::move(glyph));
        strip = Draw({oneLine}, font.Height(), Width(oneLine), false);
        const Ink ink = InkOf(strip);
        dx_ = kGridColumns - ink.left;
        dy_ = (kGridRows - strip.height) / 2;
        positions_ = ink.right - ink.left + kGridColumns;
        stepX_ = 1;
    } else {
        std::vector<std::vector<Glyph>> lines;
        for (const auto& paragraph : paragraphs)
            for (const auto& line : BreakLines(paragraph, kGridColumns))
                lines.push_back(Visual(line));
        strip = Draw(lines, font.Height(), kGridColumns, true);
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
    CheckFrameLimit("banner", static_cast<long long>(positions_) * hold_);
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
