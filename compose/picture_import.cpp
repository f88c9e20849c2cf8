#include "compose/picture_import.h"

#include "core/error.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSize>

#include <cmath>

namespace nightglow::compose {

namespace {

[[noreturn]] void Refuse(const std::string& path, const QString& why)
{
    throw Error("Cannot import " + path + ": " + why.toStdString());
}

std::string LineOf(QImage& image, const ImportOptions& options)
{
    // Premultiplied pixels are the picture laid over black, which is what transparent areas show.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const PictureView view{image.width(), image.height(), reinterpret_cast<const std::uint32_t*>(image.constBits()),
                           image.bytesPerLine() / 4};
    return PictureToLine(view, options.fit, options.dither);
}

// Qt's GIF reader shows a file that ends early as far as it goes, without a word. A GIF is
// whole when its blocks, walked to the end, reach the trailer byte.
bool GifIsWhole(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return true; // the reader reports what is wrong with it
    const QByteArray data = file.readAll();
    const auto size = static_cast<std::size_t>(data.size());
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(data[static_cast<qsizetype>(at)]); };
    const auto colourTable = [&](unsigned flags) { return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0u; };
    // Sub-blocks: a length byte and that many bytes, until a length of 0. Gives where they end.
    const auto skipSubBlocks = [&](std::size_t at) -> std::size_t {
        while (at < size && byte(at) != 0)
            at += 1 + byte(at);
        return at + 1;
    };
    if (size < 13)
        return false;
    std::size_t at = 13 + colourTable(byte(10));
    while (at < size) {
        const unsigned char kind = byte(at);
        if (kind == 0x3B)
            return true;
        if (kind == 0x21) {
            at = skipSubBlocks(at + 2);
        } else if (kind == 0x2C) {
            if (at + 10 > size)
                return false;
            at = skipSubBlocks(at + 10 + colourTable(byte(at + 9)) + 1);
        } else {
            return true; // not ours to judge: the reader decides about a damaged GIF
        }
    }
    return false;
}

} // namespace

std::optional<std::vector<std::string>> ImportPicture(const std::string& path, const ImportOptions& options,
                                                      const ImportProgress& progress)
{
    const QString fileName = QFile::decodeName(QByteArray::fromStdString(path));
    QImageReader reader(fileName);
    reader.setAllocationLimit(kAllocationLimitMb);
    if (!reader.canRead())
        Refuse(path, reader.errorString());
    // The reader's own limit is the guard; said first in words, as it only says it cannot read.
    const QSize size = reader.size();
    if (size.isValid() && 4.0 * size.width() * size.height() > kAllocationLimitMb * 1048576.0)
        Refuse(path,
               QStringLiteral("the picture of %1 x %2 pixels is larger than the %3 MB the reader may use")
                   .arg(size.width())
                   .arg(size.height())
                   .arg(kAllocationLimitMb));
    if (reader.format() == "gif" && !GifIsWhole(fileName))
        Refuse(path, QStringLiteral("the GIF is cut short"));
    const int total = std::max(0, reader.imageCount());

    std::vector<std::string> frames;
    double elapsedMs = 0; // from the start of the animation to the end of the last picture read
    int pictures = 0;
    QImage image;
    do {
        if (!reader.read(&image))
            Refuse(path, reader.errorString());
        ++pictures;
        const std::string line = LineOf(image, options);
        int delay = reader.nextImageDelay();
        const bool animated = total > 1 || reader.supportsAnimation();
        if (animated && delay <= 0)
            delay = 100;
        // Repeats follow the running time, so rounding never drifts over a long animation.
        elapsedMs += delay;
        const auto due = static_cast<long long>(std::llround(elapsedMs * options.fps / 1000.0));
        const long long repeats = animated ? std::max<long long>(1, due - static_cast<long long>(frames.size())) : 1;
        if (static_cast<long long>(frames.size()) + repeats > kMaxImportFrames)
            Refuse(path, QStringLiteral("it would make more than %1 frames").arg(kMaxImportFrames));
        frames.insert(frames.end(), static_cast<std::size_t>(repeats), line);
        if (progress && !progress(pictures, total))
            return std::nullopt;
    } while (reader.canRead());
    if (total > 0 && pictures < total)
        Refuse(path, QStringLiteral("it ends after %1 of its %2 pictures").arg(pictures).arg(total));
    return frames;
}

} // namespace nightglow::compose
