/*
 * Encodes a picture of palette indices as an indexed PNG held in memory. EncodePng enlarges the
 * picture and lists its rows, Write drives libpng, and Append collects the bytes libpng hands
 * over. A failure becomes an exception only once libpng has been left.
 */
#include "render/png_picture.h"

#include "core/error.h"
#include "render/palette.h"

#include <png.h>

#include <algorithm>

namespace nightglow::render {

namespace {

struct Output {
    std::string bytes;
    // Set before png_error, which does not return, so that EncodePng can tell lack of memory from
    // other failures.
    bool failed = false;
};

// libpng calls these from C: nothing may throw through it.
void Append(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<Output*>(png_get_io_ptr(png));
    try {
        out->bytes.append(reinterpret_cast<const char*>(data), size);
    } catch (...) {
        out->failed = true;
        png_error(png, "out of memory");
    }
}

// Memory needs no flush, but a null in its place would bring in libpng's own, which takes the io
// pointer for a FILE.
void NoFlush(png_structp) {}

// Kept apart from anything with a destructor: libpng leaves by longjmp on an error.
bool Write(Output& out, const std::vector<png_bytep>& rows, int width, int height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_color palette[kPaletteColors];
    for (int i = 0; i < kPaletteColors; ++i)
        palette[i] = {Red(kPalette[i]), Green(kPalette[i]), Blue(kPalette[i])};
    // setjmp gives 0 at first; an error in a libpng call below lands here again with another
    // value, and both structures are freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, Append, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), kPaletteBits,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, kPaletteColors);
    png_write_info(png, info);
    png_set_packing(png); // one index a byte in, two a byte out
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::string EncodePng(const std::vector<std::uint8_t>& picture, int width, int height, int scale)
{
    const int outWidth = width * scale;
    const int outHeight = height * scale;
    std::vector<std::uint8_t> scaled(static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight));
    for (int y = 0; y < outHeight; ++y) {
        // Each source row is read `scale` times: at scale 2, output rows 0 and 1 both come from
        // row 0, and the indices 3 9 become 3 3 9 9.
        const std::uint8_t* in = picture.data() + static_cast<std::size_t>(y / scale) * width;
        std::uint8_t* out = scaled.data() + static_cast<std::size_t>(y) * outWidth;
        for (int x = 0; x < width; ++x)
            out = std::fill_n(out, scale, in[x]);
    }
    // These point into `scaled` and copy nothing, so it must outlive the call to Write.
    std::vector<png_bytep> rows(static_cast<std::size_t>(outHeight));
    for (int y = 0; y < outHeight; ++y)
        rows[static_cast<std::size_t>(y)] = scaled.data() + static_cast<std::size_t>(y) * outWidth;

    Output out;
    if (!Write(out, rows, outWidth, outHeight))
        throw Error(out.failed ? "Out of memory" : "PNG: the picture cannot be encoded");
    return std::move(out.bytes);
}

} // namespace nightglow::render
