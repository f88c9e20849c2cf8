/*
 * Turns a font file into a map from characters to pixel rows, and text into the characters to look
 * up. LoadFont settles the path, Load unpacks the file and picks a reader by its first bytes, and
 * the reader fills the font. The PSF readers decode their glyphs at once into glyphs_; the .hex
 * reader keeps the text and notes offsets in hexOffsets_, so Find decodes on request. Whatever the
 * format, a row ends up with its leftmost pixel in bit 31. Unusable files end in an Error that
 * names the path.
 */
#include "compose/bitmap_font.h"

#include "core/error.h"
#include "core/files.h"
#include "core/grid.h"
#include "core/text.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace nightglow::compose {

namespace {

constexpr int kMaxWidth = 32;
constexpr std::size_t kMaxFileBytes = 64u << 20; // far beyond any console font or Unifont

[[noreturn]] void Refuse(const std::string& path, const std::string& why)
{
    throw Error("Cannot use the font " + path + ": " + why);
}

// The file's bytes, unpacked when it is gzip-compressed (zlib reads plain files as they are).
std::string ReadMaybeCompressed(const std::string& path)
{
    OpenedFile opened = OpenRegularFile(path);
    if (opened.error == EINVAL)
        Refuse(path, kNotARegularFile);
    if (!opened)
        throw Error("Cannot open file " + path);
    // Until gzdopen succeeds the descriptor still belongs to `opened`, which is why Release comes
    // after the null check: on failure `opened` keeps it, and on success gzclose is its single
    // owner.
    const std::unique_ptr<gzFile_s, int (*)(gzFile)> file(gzdopen(opened.descriptor.get(), "rb"), gzclose);
    if (!file)
        throw Error("Cannot open file " + path);
    opened.descriptor.Release(); // closed with the gzip stream
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const int got = gzread(file.get(), buffer, sizeof buffer);
        if (got < 0)
            Refuse(path, "it cannot be read");
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        // The limit counts unpacked bytes, so a small compressed file that expands enormously is
        // stopped here, at most one buffer past the limit.
        if (bytes.size() > kMaxFileBytes)
            Refuse(path, "it is too large");
    }
    return bytes;
}

// Least significant byte first: 72 B5 4A 86 gives 0x864AB572. The range is not checked here, so
// callers must first make sure that four bytes follow `at`.
std::uint32_t Little32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

Glyph BoxGlyph(int width, int height)
{
    // The box leaves the last column free, so boxes side by side stay apart.
    Glyph box{width, std::vector<std::uint32_t>(static_cast<std::size_t>(height))};
    // For width 8, `right` is 6: `full` sets bits 31 to 25, columns 0 to 6, and `sides` sets just
    // bits 31 and 25. The max keeps the shifts within 31 for widths 0 and 1.
    const int right = std::max(0, width - 2);
    const std::uint32_t full = width > 1 ? ~0u << (31 - right) : 1u << 31;
    const std::uint32_t sides = 1u << 31 | 1u << (31 - right);
    for (int y = 0; y < height; ++y)
        box.rows[static_cast<std::size_t>(y)] = (y == 0 || y == height - 1) ? full : sides;
    return box;
}

// `count` glyphs of `width` × `height` pixels from `start`, each row in whole bytes.
struct GlyphBlock {
    std::vector<Glyph> glyphs;
    std::size_t end = 0; // just past the last glyph
};

// Shared by both PSF readers. The sizes are checked before anything is allocated or read, and the
// returned `end` is at most bytes.size(), which lets the callers start on the character table
// there.
GlyphBlock ReadGlyphs(const std::string& path, const std::string& bytes, std::size_t start, std::size_t count,
                      int width, int height)
{
    if (height > kGridRows)
        Refuse(path,
               "its glyphs are " + std::to_string(height) + " rows tall, more than the grid's "
                   + std::to_string(kGridRows));
    if (height < 1)
        Refuse(path, "its glyphs have no rows");
    if (width < 1 || width > kMaxWidth)
        Refuse(path, "its glyphs are " + std::to_string(width) + " pixels wide");
    // Rows are padded to whole bytes: a glyph 12 pixels wide and 16 rows tall takes 2 bytes a row,
    // 32 in all.
    const std::size_t rowBytes = static_cast<std::size_t>(width + 7) / 8;
    const std::size_t glyphBytes = rowBytes * static_cast<std::size_t>(height);
    if (start + count * glyphBytes > bytes.size())
        Refuse(path, "it is cut short");
    GlyphBlock block{std::vector<Glyph>(count), start + count * glyphBytes};
    for (std::size_t g = 0; g < count; ++g) {
        Glyph& glyph = block.glyphs[g];
        glyph = {width, std::vector<std::uint32_t>(static_cast<std::size_t>(height))};
        for (int y = 0; y < height; ++y) {
            const std::size_t at = start + g * glyphBytes + static_cast<std::size_t>(y) * rowBytes;
            std::uint32_t row = 0;
            // The first byte lands in bits 31 to 24, the next in 23 to 16, and so on.
            for (std::size_t b = 0; b < rowBytes; ++b)
                row |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + b])) << (24 - 8 * b);
            // Clears the padding bits right of the glyph; width 5 keeps the mask 0xF8000000. Width
            // 32 is a case of its own because shifting a 32-bit value by 32 is undefined.
            glyph.rows[static_cast<std::size_t>(y)] = row & (width == 32 ? ~0u : ~(~0u >> width));
        }
    }
    return block;
}

bool IsPsf2(const std::string& bytes)
{
    return bytes.size() >= 4 && Little32(bytes, 0) == 0x864AB572u;
}

// The length test also covers the mode and height bytes that ReadPsf1 takes without a check of its
// own.
bool IsPsf1(const std::string& bytes)
{
    return bytes.size() >= 4 && bytes[0] == '\x36' && bytes[1] == '\x04';
}

} // namespace

BitmapFont BitmapFont::Load(const std::string& path)
{
    std::string bytes = ReadMaybeCompressed(path);
    if (IsPsf2(bytes))
        return ReadPsf2(path, bytes);
    if (IsPsf1(bytes))
        return ReadPsf1(path, bytes);
    // The .hex format has no signature, so it comes last, and ReadHex refuses what does not parse.
    // An empty file gets there too and is refused for holding no glyphs.
    return ReadHex(path, std::move(bytes));
}

void BitmapFont::MapByPosition(const std::vector<Glyph>& glyphs)
{
    for (std::size_t g = 0; g < glyphs.size(); ++g)
        glyphs_.try_emplace(static_cast<char32_t>(g), glyphs[g]);
}

BitmapFont BitmapFont::ReadPsf2(const std::string& path, const std::string& bytes)
{
    if (bytes.size() < 32)
        Refuse(path, "it is cut short");
    const std::uint32_t headerSize = Little32(bytes, 8);
    const std::uint32_t flags = Little32(bytes, 12);
    const std::uint32_t count = Little32(bytes, 16);
    const std::uint32_t height = Little32(bytes, 24);
    const std::uint32_t width = Little32(bytes, 28);
    // Bounds the raw 32-bit fields before they become int, where a huge value could turn negative.
    // ReadGlyphs then applies the tighter limits of the grid, with a message that gives the size.
    if (count > 0x110000 || height > 1024 || width > 1024)
        Refuse(path, "its header is damaged");
    BitmapFont font;
    font.width_ = static_cast<int>(width);
    font.height_ = static_cast<int>(height);
    const GlyphBlock block = ReadGlyphs(path, bytes, headerSize, count, font.width_, font.height_);
    if (!(flags & 1u)) {
        font.MapByPosition(block.glyphs);
        return font;
    }
    // For each glyph: its characters in UTF-8, 0xFE before sequences we do not use, 0xFF after.
    // Each entry is searched only up to its own end, so the table costs its length once.
    std::string_view table = std::string_view(bytes).substr(block.end);
    for (std::size_t g = 0; g < count && !table.empty(); ++g) {
        // 0xFE and 0xFF do not occur in UTF-8, so they can be searched for before decoding. The
        // entry 41 C3 81 FE 41 CC 81 FF maps its glyph to U+0041 and U+00C1 and ignores the
        // sequence after FE.
        const std::string_view entry = table.substr(0, table.find('\xFF'));
        for (char32_t c : DecodeUtf8(entry.substr(0, entry.find('\xFE'))))
            font.glyphs_.try_emplace(c, block.glyphs[g]);
        // The last entry may lack its 0xFF; the min then stops at the end of the table rather than
        // one past it.
        table.remove_prefix(std::min(table.size(), entry.size() + 1));
    }
    return font;
}

BitmapFont BitmapFont::ReadPsf1(const std::string& path, const std::string& bytes)
{
    const auto mode = static_cast<unsigned char>(bytes[2]);
    const auto height = static_cast<unsigned char>(bytes[3]);
    const std::size_t count = (mode & 0x01) ? 512 : 256;
    BitmapFont font;
    font.width_ = 8;
    font.height_ = height;
    const GlyphBlock block = ReadGlyphs(path, bytes, 4, count, font.width_, font.height_);
    if (!(mode & 0x06)) {
        font.MapByPosition(block.glyphs);
        return font;
    }
    // For each glyph: 16-bit characters, 0xFFFE before sequences we do not use, 0xFFFF after.
    std::size_t pos = block.end;
    // A table that ends early leaves the remaining glyphs without characters, and a lone last byte
    // is ignored.
    for (std::size_t g = 0; g < count && pos + 1 < bytes.size(); ++g) {
        bool inSequence = false;
        for (; pos + 1 < bytes.size(); pos += 2) {
            const unsigned c = static_cast<unsigned char>(bytes[pos])
                | static_cast<unsigned>(static_cast<unsigned char>(bytes[pos + 1])) << 8;
            if (c == 0xFFFF) {
                // The break skips the loop's own step, so the terminator is stepped over here;
                // otherwise the next glyph would read it as an empty entry.
                pos += 2;
                break;
            }
            if (c == 0xFFFE)
                inSequence = true;
            else if (!inSequence)
                font.glyphs_.try_emplace(static_cast<char32_t>(c), block.glyphs[g]);
        }
    }
    return font;
}

// Unifont's .hex: "XXXX:" and 32 hex digits (8 × 16) or 64 (16 × 16) a line. Only the places
// are noted now; a glyph is decoded when a text asks for it.
BitmapFont BitmapFont::ReadHex(const std::string& path, std::string bytes)
{
    BitmapFont font;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos)
            end = bytes.size();
        const std::size_t colon = bytes.find(':', pos);
        // The colon may have been found on a later line, hence the comparison with `end`. One to
        // six digits are allowed before it, so `code` cannot overflow; a blank line is refused.
        if (colon == std::string::npos || colon >= end || colon == pos || colon - pos > 6)
            Refuse(path, "it is no PSF or .hex font");
        char32_t code = 0;
        for (std::size_t i = pos; i < colon; ++i) {
            const int d = HexDigit(bytes[i]);
            if (d < 0)
                Refuse(path, "it is no PSF or .hex font");
            code = code << 4 | static_cast<char32_t>(d);
        }
        std::size_t digits = end - colon - 1;
        if (digits > 0 && bytes[end - 1] == '\r')
            --digits;
        if (digits != 32 && digits != 64)
            Refuse(path, "it is no PSF or .hex font");
        // The offset points at the first pixel digit: 5 for a file that begins "0041:". A repeated
        // character keeps its first line.
        font.hexOffsets_.try_emplace(code, colon + 1);
        pos = end + 1;
    }
    if (font.hexOffsets_.empty())
        Refuse(path, "it holds no glyphs");
    font.height_ = 16;
    // Serves just the box for absent characters; decoded glyphs carry their own width, 8 or 16.
    font.width_ = 8;
    // Moving the string leaves its contents unchanged, so the offsets noted above stay valid.
    // hexText_ must not be edited afterwards.
    font.hexText_ = std::move(bytes);
    return font;
}

Glyph BitmapFont::DecodeHex(std::size_t offset) const
{
    // The line's length was not stored, so the digits are counted again up to the line's end.
    std::size_t digits = 0;
    while (offset + digits < hexText_.size() && HexDigit(hexText_[offset + digits]) >= 0)
        ++digits;
    const int width = digits == 64 ? 16 : 8;
    const std::size_t perRow = static_cast<std::size_t>(width) / 4;
    Glyph glyph{width, std::vector<std::uint32_t>(16)};
    for (std::size_t y = 0; y < 16; ++y) {
        std::uint32_t row = 0;
        for (std::size_t i = 0; i < perRow; ++i)
            // A damaged digit reads as blank: the line's length was checked when the font was read.
            row = row << 4 | static_cast<std::uint32_t>(std::max(0, HexDigit(hexText_[offset + y * perRow + i])));
        // Moves the row up to bit 31: at width 8 the digits "18" give 0x18, stored as 0x18000000.
        glyph.rows[y] = row << (32 - width);
    }
    return glyph;
}

bool BitmapFont::Has(char32_t character) const
{
    return glyphs_.contains(character) || hexOffsets_.contains(character);
}

// Does not fail for an absent character but returns the box, so a caller that must tell the two
// apart asks Has.
Glyph BitmapFont::Find(char32_t character) const
{
    if (const auto it = glyphs_.find(character); it != glyphs_.end())
        return it->second;
    if (const auto it = hexOffsets_.find(character); it != hexOffsets_.end())
        return DecodeHex(it->second);
    return BoxGlyph(width_, height_);
}

const std::vector<FontFace>& PackagedFaces()
{
    static const std::vector<FontFace> faces{
        {"small", "/usr/share/consolefonts/spleen-5x8.psfu.gz", "Spleen 5 x 8, Latin"},
        {"medium", "/usr/share/consolefonts/spleen-6x12.psfu.gz", "Spleen 6 x 12, Latin"},
        {"large", "/usr/share/consolefonts/spleen-8x16.psfu.gz", "Spleen 8 x 16, Latin"},
        {"unifont", "/usr/share/unifont/unifont.hex", "GNU Unifont 8/16 x 16, nearly all of Unicode"},
    };
    return faces;
}

// The slash alone decides: a font file in the current directory has to be given as "./name", and a
// face's name must not contain a slash.
BitmapFont LoadFont(const std::string& nameOrPath)
{
    if (nameOrPath.find('/') != std::string::npos)
        return BitmapFont::Load(nameOrPath);
    for (const FontFace& face : PackagedFaces())
        if (nameOrPath == face.name)
            return BitmapFont::Load(face.path);
    throw Error("There is no font called " + nameOrPath);
}

std::u32string DecodeUtf8(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Counts the continuation bytes the lead byte announces; −1 marks a byte that cannot start
        // a character.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        char32_t c = extra == 0 ? lead : extra == 1 ? lead & 0x1Fu : extra == 2 ? lead & 0x0Fu : lead & 0x07u;
        bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            c = c << 6 | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values past Unicode are no characters.
        constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        // `valid` is tested first because `extra` may be −1, which must not index kLeast.
        if (valid && (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            valid = false;
        if (!valid) {
            out += U'\uFFFD';
            // Moves on by one byte, not by the announced length, so good text after a broken
            // sequence survives: E2 82 41 becomes U+FFFD, U+FFFD, "A".
            ++i;
            continue;
        }
        out += c;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

} // namespace nightglow::compose
