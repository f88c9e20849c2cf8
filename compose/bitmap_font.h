#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nightglow::compose {

// One character's pixels: `rows` holds a row's bits with the leftmost pixel in bit 31.
struct Glyph {
    int width = 0;
    std::vector<std::uint32_t> rows;

    bool Lit(int x, int y) const { return (rows[static_cast<std::size_t>(y)] >> (31 - x)) & 1u; }
};

// A bitmap font read from a file that a Debian package installs: a PSF console font (version
// 1 or 2, gzip-compressed or not) or GNU Unifont's .hex. Glyphs are kept as the file has them;
// nothing is scaled or smoothed.
class BitmapFont {
public:
    // Raises Error naming the file when it cannot be read, is no font of these kinds, or has
    // glyphs taller than the grid's 20 rows or wider than 32 pixels.
    static BitmapFont Load(const std::string& path);

    int Height() const { return height_; }
    bool Has(char32_t character) const;
    // The character's glyph, or a box of the font's usual width where the font has none.
    Glyph Find(char32_t character) const;

private:
    // One reader a format; the bytes are the whole file, unpacked.
    static BitmapFont ReadPsf2(const std::string& path, const std::string& bytes);
    static BitmapFont ReadPsf1(const std::string& path, const std::string& bytes);
    static BitmapFont ReadHex(const std::string& path, std::string bytes);
    // Glyph n for character n, when the font has no table of its characters.
    void MapByPosition(const std::vector<Glyph>& glyphs);
    Glyph DecodeHex(std::size_t offset) const;

    int height_ = 0;
    int width_ = 0; // the usual advance: the box's width
    std::unordered_map<char32_t, Glyph> glyphs_;
    // Unifont: the file's text and where each character's hex digits start, decoded on demand.
    std::string hexText_;
    std::unordered_map<char32_t, std::size_t> hexOffsets_;
};

// The faces offered by name. Fonts come from Debian's packages and are read where they install.
struct FontFace {
    const char* name;
    const char* path;
    const char* description;
};
const std::vector<FontFace>& PackagedFaces();
inline constexpr const char* kDefaultFont = "unifont";

// A face's name, or the path of a font file (anything with a '/' in it). Raises Error for an
// unknown name.
BitmapFont LoadFont(const std::string& nameOrPath);

// UTF-8 into characters; a byte that starts no valid sequence becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

} // namespace nightglow::compose
