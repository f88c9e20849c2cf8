#pragma once

// PSF2 console fonts made to measure, for tests that need glyphs of a given size or shape.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace nightglow::test_support {

struct PsfGlyph {
    std::string utf8;              // the characters it stands for, in UTF-8
    std::vector<std::string> rows; // top to bottom, '#' for a lit pixel; missing rows are blank
};

// The bytes of a PSF2 font with a Unicode table: every glyph `width` × `height`.
inline std::string Psf2Font(int width, int height, const std::vector<PsfGlyph>& glyphs)
{
    std::string bytes;
    const auto put32 = [&bytes](std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    };
    const int rowBytes = (width + 7) / 8;
    for (std::uint32_t field : {0x864AB572u, 0u, 32u, 1u, static_cast<std::uint32_t>(glyphs.size()),
                                static_cast<std::uint32_t>(rowBytes * height), static_cast<std::uint32_t>(height),
                                static_cast<std::uint32_t>(width)})
        put32(field);
    for (const PsfGlyph& glyph : glyphs)
        for (int y = 0; y < height; ++y) {
            std::string row(static_cast<std::size_t>(rowBytes), '\0');
            const std::string pattern = y < static_cast<int>(glyph.rows.size()) ? glyph.rows[static_cast<std::size_t>(y)] : "";
            for (int x = 0; x < width && x < static_cast<int>(pattern.size()); ++x)
                if (pattern[static_cast<std::size_t>(x)] == '#')
                    row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
            bytes += row;
        }
    for (const PsfGlyph& glyph : glyphs)
        bytes += glyph.utf8 + '\xFF';
    return bytes;
}

// Writes the font to `path` and gives the path back.
inline std::string WritePsf2Font(const std::string& path, int width, int height, const std::vector<PsfGlyph>& glyphs)
{
    std::ofstream(path, std::ios::binary) << Psf2Font(width, height, glyphs);
    return path;
}

} // namespace nightglow::test_support
