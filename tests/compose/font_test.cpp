// The glyphs we read are the font files' own: each packaged face against FreeType's reading of
// the same face as its package also ships it (Spleen's PCF, Unifont's OpenType).
#include "compose/bitmap_font.h"
#include "core/error.h"
#include "tests/support/psf_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace nightglow::compose {
namespace {

// A glyph's ink as text rows ('#' lit), trimmed to the ink's bounding box, so that two
// readings compare whatever their baseline conventions.
using Ink = std::vector<std::string>;

Ink Trim(Ink rows)
{
    while (!rows.empty() && rows.front().find('#') == std::string::npos)
        rows.erase(rows.begin());
    while (!rows.empty() && rows.back().find('#') == std::string::npos)
        rows.pop_back();
    std::size_t left = std::string::npos, right = 0;
    for (const std::string& row : rows)
        if (const auto first = row.find('#'); first != std::string::npos) {
            left = std::min(left, first);
            right = std::max(right, row.rfind('#'));
        }
    for (std::string& row : rows)
        row = row.substr(left, right - left + 1);
    return rows;
}

Ink OurInk(const BitmapFont& font, char32_t c)
{
    const Glyph glyph = font.Find(c);
    Ink rows;
    for (int y = 0; y < static_cast<int>(glyph.rows.size()); ++y) {
        std::string row;
        for (int x = 0; x < glyph.width; ++x)
            row += glyph.Lit(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return Trim(rows);
}

Ink FreeTypeInk(const std::string& path, int pixelHeight, char32_t c)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Ink rows;
    if (FT_Init_FreeType(&library) != 0)
        return rows;
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
        if (face->num_fixed_sizes > 0)
            FT_Select_Size(face, 0);
        else
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight));
        if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            for (unsigned y = 0; y < bitmap.rows; ++y) {
                std::string row;
                for (unsigned x = 0; x < bitmap.width; ++x)
                    row +=
                        (bitmap.buffer[y * static_cast<unsigned>(bitmap.pitch) + x / 8] >> (7 - x % 8)) & 1 ? '#' : '.';
                rows.push_back(row);
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return Trim(rows);
}

struct FaceCase {
    const char* name;
    const char* sameFaceElsewhere; // the package's other file of this face
    int height;
    std::u32string characters;
};

class PackagedFace : public ::testing::TestWithParam<FaceCase> {};

TEST_P(PackagedFace, glyphsAreTheFontFilesOwn)
{
    const FaceCase& face = GetParam();
    const BitmapFont font = LoadFont(face.name);
    EXPECT_EQ(font.Height(), face.height);
    for (char32_t c : face.characters) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        ASSERT_TRUE(font.Has(c));
        const Ink ours = OurInk(font, c);
        ASSERT_FALSE(ours.empty());
        EXPECT_EQ(ours, FreeTypeInk(face.sameFaceElsewhere, face.height, c));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faces, PackagedFace,
    ::testing::Values(FaceCase{"small", "/usr/share/fonts/X11/misc/spleen-5x8.pcf.gz", 8, U"AHg@7"},
                      FaceCase{"medium", "/usr/share/fonts/X11/misc/spleen-6x12.pcf.gz", 12, U"AHgé@7"},
                      FaceCase{"large", "/usr/share/fonts/X11/misc/spleen-8x16.pcf.gz", 16, U"AHgé@7"},
                      FaceCase{"unifont", "/usr/share/fonts/opentype/unifont/unifont.otf", 16, U"AgλЖ中あ한€"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapFont, unifontHasWideAndNarrowGlyphs)
{
    const BitmapFont font = LoadFont("unifont");
    EXPECT_EQ(font.Find(U'A').width, 8);
    EXPECT_EQ(font.Find(U'中').width, 16);
}

TEST(BitmapFont, missingCharacterIsABoxOfTheUsualWidth)
{
    const BitmapFont font = LoadFont("small");
    ASSERT_FALSE(font.Has(U'中'));
    const Glyph box = font.Find(U'中');
    EXPECT_EQ(box.width, 5);
    Ink rows;
    for (int y = 0; y < 8; ++y) {
        std::string row;
        for (int x = 0; x < box.width; ++x)
            row += box.Lit(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    EXPECT_EQ(rows, (Ink{"####.", "#..#.", "#..#.", "#..#.", "#..#.", "#..#.", "#..#.", "####."}));
}

TEST(BitmapFont, refusesFacesTallerThanTheGridAndFilesThatAreNoFonts)
{
    try {
        BitmapFont::Load("/usr/share/consolefonts/spleen-12x24.psfu.gz");
        FAIL() << "a face of 24 rows was taken";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("24 rows tall, more than the grid's 20"));
    }
    const std::string notAFont = (std::filesystem::temp_directory_path() / "nightglow-not-a-font.txt").string();
    std::ofstream(notAFont) << "hello\n";
    EXPECT_THROW(BitmapFont::Load(notAFont), Error);
    std::filesystem::remove(notAFont);
    EXPECT_THROW(BitmapFont::Load("/nonexistent/font.psf"), Error);
    EXPECT_THROW(LoadFont("no-such-face"), Error);
}

TEST(BitmapFont, takesFacesAsTallAsTheGridAndNoTaller)
{
    const std::string path = (std::filesystem::temp_directory_path() / "nightglow-tall.psf").string();
    // A bar down the middle of every row of 20, and one row more.
    const test_support::PsfGlyph bar{"|", std::vector<std::string>(21, "..#..")};
    test_support::WritePsf2Font(path, 5, 20, {bar});
    const BitmapFont font = BitmapFont::Load(path);
    EXPECT_EQ(font.Height(), 20);
    const Glyph glyph = font.Find(U'|');
    EXPECT_EQ(glyph.width, 5);
    EXPECT_TRUE(glyph.Lit(2, 0));
    EXPECT_TRUE(glyph.Lit(2, 19));
    EXPECT_FALSE(glyph.Lit(1, 19));
    test_support::WritePsf2Font(path, 5, 21, {bar});
    try {
        BitmapFont::Load(path);
        ADD_FAILURE() << "a face of 21 rows was taken";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("21 rows tall, more than the grid's 20"));
    }
    std::filesystem::remove(path);
}

// A font file of our own making in the temporary folder, removed with the object.
class FontFile {
public:
    FontFile(const std::string& name, const std::string& bytes)
        : path_((std::filesystem::temp_directory_path() / ("nightglow-font-" + name)).string())
    {
        std::filesystem::remove(path_); // a FIFO left by a killed run would block the writing
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~FontFile() { std::filesystem::remove(path_); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

TEST(BitmapFont, psf2TableGivesEachGlyphItsCharactersAndNoneOfTheSequences)
{
    // Glyph 1 is 'A' and 'a' and a sequence "Ab" we do not use; glyph 2 is 'é' and the last entry.
    const std::vector<std::string> left(8, "#"), second(8, ".#");
    const FontFile file("table.psf", test_support::Psf2Font(8, 8, {{"", {}}, {"Aa\xFE" "Ab", left}, {"é", second}}));
    const BitmapFont font = BitmapFont::Load(file.Path());
    EXPECT_EQ(font.Find(U'A').rows, std::vector<std::uint32_t>(8, 0x80000000u));
    EXPECT_EQ(font.Find(U'a').rows, std::vector<std::uint32_t>(8, 0x80000000u));
    EXPECT_EQ(font.Find(U'é').rows, std::vector<std::uint32_t>(8, 0x40000000u));
    EXPECT_FALSE(font.Has(U'b'));
    EXPECT_FALSE(font.Has(U'\0'));
}

TEST(BitmapFont, psf2TableIsReadInTimeItsLengthNotGlyphsTimesLength)
{
    // A million empty entries, then padding to near the size limit: searched to the file's end
    // for each entry, this is some 70 TB of scanning (an hour or more); read entry by entry,
    // seconds.
    const FontFile file("padded.psf", test_support::Psf2Font(1, 1, std::vector<test_support::PsfGlyph>(0x110000)));
    ASSERT_EQ(::truncate(file.Path().c_str(), 62 << 20), 0); // the padding costs no disk
    const BitmapFont font = BitmapFont::Load(file.Path());
    EXPECT_EQ(font.Height(), 1);
    EXPECT_FALSE(font.Has(U'A'));
}

TEST(BitmapFont, refusesWhatIsNoFontInWordsAndNeverWaitsForAWriter)
{
    const FontFile noRows("no-rows.psf", std::string("\x36\x04\x00\x00", 4) + std::string(256, '\0'));
    const FontFile noColumns("no-columns.psf", test_support::Psf2Font(0, 8, {{"A", {}}}));
    const FontFile fifo("fifo.psf", "");
    std::filesystem::remove(fifo.Path());
    ASSERT_EQ(::mkfifo(fifo.Path().c_str(), 0600), 0); // a blocking open waits for a writer for good
    const struct {
        std::string path;
        std::string why;
    } cases[] = {
        {noRows.Path(), "its glyphs have no rows"},
        {noColumns.Path(), "its glyphs are 0 pixels wide"},
        {fifo.Path(), "it is not a regular file"},
        {"/dev/zero", "it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            BitmapFont::Load(c.path);
            ADD_FAILURE() << "taken";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot use the font " + c.path + ": " + c.why);
        }
    }
}

TEST(BitmapFont, aPathIsBytesWhateverItsEncoding)
{
    const FontFile file("latin1-\xE9.psf", test_support::Psf2Font(8, 8, {{"A", std::vector<std::string>(8, "#")}}));
    EXPECT_EQ(LoadFont(file.Path()).Find(U'A').rows, std::vector<std::uint32_t>(8, 0x80000000u));
}

TEST(DecodeUtf8, readsEveryLengthAndReplacesWhatIsNoCharacter)
{
    EXPECT_EQ(DecodeUtf8("Aé中😀"), U"Aé中😀");
    // A lone continuation byte, an overlong '/', a surrogate and a cut-off sequence.
    EXPECT_EQ(DecodeUtf8("\x80|\xC0\xAF|\xED\xA0\x80|\xE4\xB8"),
              U"\uFFFD|\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD|\uFFFD\uFFFD");
    // A text ends where its view ends, even where the bytes after it would complete a sequence.
    const std::string whole = "A中😀";
    EXPECT_EQ(DecodeUtf8(std::string_view(whole).substr(0, 3)), U"A\uFFFD\uFFFD");
    EXPECT_EQ(DecodeUtf8(std::string_view(whole).substr(0, 7)), U"A中\uFFFD\uFFFD\uFFFD");
}

} // namespace
} // namespace nightglow::compose
