// The GIF coder's LZW data read by a decoder of our own, strict where giflib is lenient: every
// image's codes must end with the end-of-information code, in the data's last byte.
#include "render/gif_animation.h"
#include "render/palette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace nightglow::render {
namespace {

struct Image {
    int left, top, width, height;
    int transparent; // -1 for none
    std::vector<std::uint8_t> indices;
};

// Reads bits least significant first, as GIF packs its codes.
class BitReader {
public:
    explicit BitReader(const std::string& data) : data_(data) {}
    bool Read(int width, int& code)
    {
        if (width > BitsLeft())
            return false;
        code = 0;
        for (int i = 0; i < width; ++i, ++position_)
            code |= (static_cast<unsigned char>(data_[static_cast<std::size_t>(position_ / 8)]) >> (position_ % 8) & 1)
                << i;
        return true;
    }
    std::int64_t BitsLeft() const { return static_cast<std::int64_t>(data_.size()) * 8 - position_; }

private:
    const std::string& data_;
    std::int64_t position_ = 0;
};

// Decodes one image's LZW data; fails the test where the codes do not end as GIF asks.
std::vector<std::uint8_t> DecodeLzw(const std::string& data, int minimumBits)
{
    const int clear = 1 << minimumBits;
    const int end = clear + 1;
    std::vector<std::vector<std::uint8_t>> table;
    const auto reset = [&] {
        table.assign(static_cast<std::size_t>(clear + 2), {});
        for (int i = 0; i < clear; ++i)
            table[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i)};
    };
    reset();
    int width = minimumBits + 1;
    int previous = -1;
    std::vector<std::uint8_t> out;
    BitReader bits(data);
    for (;;) {
        int code = 0;
        if (!bits.Read(width, code)) {
            ADD_FAILURE() << "the data ends without the end-of-information code";
            return out;
        }
        if (code == end)
            break;
        if (code == clear) {
            reset();
            width = minimumBits + 1;
            previous = -1;
            continue;
        }
        const auto count = static_cast<int>(table.size());
        if (code > count || (code == count && previous < 0)) {
            ADD_FAILURE() << "code " << code << " with " << count << " in the table";
            return out;
        }
        std::vector<std::uint8_t> string;
        if (code < count)
            string = table[static_cast<std::size_t>(code)];
        else { // the string just made: the previous one and its own first index
            string = table[static_cast<std::size_t>(previous)];
            string.push_back(string.front());
        }
        if (previous >= 0 && count < 4096) {
            std::vector<std::uint8_t> entry = table[static_cast<std::size_t>(previous)];
            entry.push_back(string.front());
            table.push_back(std::move(entry));
            if (static_cast<int>(table.size()) == 1 << width && width < 12)
                ++width;
        }
        out.insert(out.end(), string.begin(), string.end());
        previous = code;
    }
    EXPECT_LT(bits.BitsLeft(), 8) << "whole bytes after the end-of-information code";
    return out;
}

std::uint16_t Word(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// The images of a GIF as written by GifAnimation: a global table, extensions, images, trailer.
std::vector<Image> ReadImages(const std::string& gif)
{
    std::vector<Image> images;
    std::size_t at = 13 + 3 * (std::size_t{2} << (gif.at(10) & 7));
    int transparent = -1;
    const auto subBlocks = [&] {
        std::string data;
        while (const auto length = static_cast<unsigned char>(gif.at(at++))) {
            data += gif.substr(at, length);
            at += length;
        }
        return data;
    };
    while (gif.at(at) != '\x3B') {
        const char kind = gif.at(at++);
        if (kind == '\x21') {
            const char label = gif.at(at++);
            const std::string data = subBlocks();
            if (label == '\xF9')
                transparent = data.at(0) & 1 ? static_cast<unsigned char>(data.at(3)) : -1;
        } else if (kind == '\x2C') {
            Image image{Word(gif, at), Word(gif, at + 2), Word(gif, at + 4), Word(gif, at + 6), transparent, {}};
            at += 9;
            const int minimumBits = gif.at(at++);
            image.indices = DecodeLzw(subBlocks(), minimumBits);
            images.push_back(std::move(image));
            transparent = -1;
        } else {
            ADD_FAILURE() << "a block of kind " << static_cast<int>(kind);
            break;
        }
    }
    EXPECT_EQ(at + 1, gif.size()) << "bytes after the trailer";
    return images;
}

TEST(GifCoder, everyImageEndsWithTheEndCodeAndDecodesToItsFrame)
{
    std::mt19937 random(11);
    // Many sizes, index ranges and scales, so that the codes end at many places in a byte;
    // pictures plain and busy enough to fill and clear the code table.
    for (int shape = 0; shape < 24; ++shape) {
        const int width = 1 + static_cast<int>(random() % 60);
        const int height = 1 + static_cast<int>(random() % 30);
        const int scale = 1 + shape % 3;
        const unsigned colours = 1 + random() % kPaletteColors;
        SCOPED_TRACE(testing::Message() << width << " x " << height << " at scale " << scale << ", " << colours
                                        << " colours");
        std::string gif;
        const std::vector<TColor> palette(kPalette.begin(), kPalette.begin() + colours);
        GifAnimation animation(width, height, scale, 0, palette, [&gif](std::string_view bytes) { gif += bytes; });
        std::vector<std::vector<std::uint8_t>> frames;
        std::vector<std::uint8_t> picture(static_cast<std::size_t>(width * height));
        for (int f = 0; f < 4; ++f) {
            // Blotches over the last frame: plain runs, changed rectangles, and noise.
            for (int k = 0; k < 1 + f * 3; ++k) {
                const auto from = random() % picture.size();
                const auto length = random() % (picture.size() - from + 1);
                const auto index = static_cast<std::uint8_t>(random() % colours);
                for (std::size_t p = from; p < from + length; ++p)
                    picture[p] = k % 2 ? static_cast<std::uint8_t>(random() % colours) : index;
            }
            frames.push_back(picture);
            animation.AddFrame(picture, 10);
        }
        animation.Finish();

        const std::vector<Image> images = ReadImages(gif);
        // What a viewer shows after each image, scaled back to lights.
        std::vector<std::uint8_t> shown(static_cast<std::size_t>(width * height));
        std::vector<std::vector<std::uint8_t>> seen;
        for (const Image& image : images) {
            ASSERT_EQ(image.indices.size(), static_cast<std::size_t>(image.width * image.height));
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x) {
                    const std::uint8_t index = image.indices[static_cast<std::size_t>(y * image.width + x)];
                    const int lx = (image.left + x) / scale, ly = (image.top + y) / scale;
                    if (index != image.transparent && lx < width && ly < height)
                        shown[static_cast<std::size_t>(ly * width + lx)] = index;
                }
            if (seen.empty() || seen.back() != shown) // a wait's image shows nothing new
                seen.push_back(shown);
        }
        // Identical frames in a row are stored once; the rest each as one image.
        std::vector<std::vector<std::uint8_t>> distinct;
        for (const auto& frame : frames)
            if (distinct.empty() || distinct.back() != frame)
                distinct.push_back(frame);
        EXPECT_EQ(seen, distinct);
    }
}

// One picture as the coder writes it.
std::string Coded(int width, const std::vector<std::uint8_t>& picture)
{
    std::string gif;
    const std::vector<TColor> palette(kPalette.begin(), kPalette.end());
    GifAnimation animation(width, static_cast<int>(picture.size()) / width, 1, 0, palette,
                           [&gif](std::string_view bytes) { gif += bytes; });
    animation.AddFrame(picture, 10);
    animation.Finish();
    return gif;
}

// Noise fills the code table with strings of its own colours; when the picture then turns
// plain in colours the table has never seen, the table is cleared in mid-picture and learns
// them, where kept it would spend a whole 12-bit code on every pixel.
TEST(GifCoder, aFullTableIsClearedWhenThePictureChangesInMidImage)
{
    constexpr int kWidth = 100, kNoisyRows = 150, kPlainRows = 150;
    std::mt19937 random(5);
    std::vector<std::uint8_t> picture;
    for (int p = 0; p < kWidth * kNoisyRows; ++p)
        picture.push_back(static_cast<std::uint8_t>(random() % 8));
    const std::string noise = Coded(kWidth, picture);
    picture.resize(static_cast<std::size_t>(kWidth * (kNoisyRows + kPlainRows)), 9);
    const std::string both = Coded(kWidth, picture);

    const std::vector<Image> images = ReadImages(both);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].indices, picture);
    const std::size_t plainBytes = both.size() - noise.size();
    EXPECT_LT(plainBytes, kWidth * kPlainRows * 12 / 8 / 10) << "the plain rows cost " << plainBytes << " bytes";
}

} // namespace
} // namespace nightglow::render
