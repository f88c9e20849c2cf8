#pragma once

// Writes animated GIFs with giflib, for tests and benchmarks that read them back.
#include <gif_lib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nightglow::test_support {

struct GifPicture {
    // The colour index of pixel (x, y), into the palette given to WriteGif.
    std::function<int(int x, int y)> index;
    int delayCs = 10;     // hundredths of a second
    int transparent = -1; // the index shown as transparent, -1 for none
};

// Returns false when giflib fails. `palette` holds 0xRRGGBB colours, at most 256. Each picture
// is width × height at the top left of a logical screen that is as large unless given.
inline bool WriteGif(const std::string& path, int width, int height, const std::vector<std::uint32_t>& palette,
                     const std::vector<GifPicture>& pictures, int screenWidth = 0, int screenHeight = 0)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif)
        return false;
    int bits = 1;
    while ((1 << bits) < static_cast<int>(palette.size()))
        ++bits;
    std::vector<GifColorType> colours(static_cast<std::size_t>(1 << bits), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = {static_cast<GifByteType>(palette[i] >> 16), static_cast<GifByteType>(palette[i] >> 8),
                      static_cast<GifByteType>(palette[i])};
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
    bool ok = EGifPutScreenDesc(gif, screenWidth > 0 ? screenWidth : width, screenHeight > 0 ? screenHeight : height,
                                bits, 0, map)
        == GIF_OK;
    GifFreeMapObject(map);
    EGifSetGifVersion(gif, true);
    std::vector<GifPixelType> row(static_cast<std::size_t>(width));
    for (const GifPicture& picture : pictures) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.DelayTime = picture.delayCs;
        control.TransparentColor = picture.transparent < 0 ? NO_TRANSPARENT_COLOR : picture.transparent;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK;
        ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < height; ++y) {
            for (int x = 0; x < width; ++x)
                row[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(picture.index(x, y));
            ok = EGifPutLine(gif, row.data(), width) == GIF_OK;
        }
    }
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

} // namespace nightglow::test_support
