#include "compose/picture_import.h"

#include "core/error.h"
#include "core/files.h"
#include "core/frame_limit.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSize>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// What the file itself says of a format whose reader does not: Qt's GIF, BMP and XBM readers
// show a file that ends early as far as it goes, without a word, and its GIF reader decodes
// every picture on the whole logical screen, whatever the picture's own size.
struct FileFacts {
    bool whole = true;
    QSize screen;     // a GIF's logical screen, where each of its pictures is decoded
    int pictures = 0; // a GIF's pictures, 0 when not counted
};

unsigned Little16(const QByteArray& data, qsizetype at)
{
    return static_cast<unsigned char>(data[at]) | static_cast<unsigned>(static_cast<unsigned char>(data[at + 1])) << 8;
}

std::uint32_t Little32(const QByteArray& data, qsizetype at)
{
    return Little16(data, at) | static_cast<std::uint32_t>(Little16(data, at + 2)) << 16;
}

// A GIF is whole when its blocks, walked to the end, reach the trailer byte.
FileFacts GifFacts(const QByteArray& data)
{
    FileFacts facts;
    const auto size = static_cast<std::size_t>(data.size());
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(data[static_cast<qsizetype>(at)]); };
    const auto colourTable = [&](unsigned flags) { return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0u; };
    // Sub-blocks: a length byte and that many bytes, until a length of 0. Gives where they end.
    const auto skipSubBlocks = [&](std::size_t at) -> std::size_t {
        while (at < size && byte(at) != 0)
            at += 1 + byte(at);
        return at + 1;
    };
    facts.whole = false;
    if (size < 13)
        return facts;
    facts.screen = QSize(static_cast<int>(Little16(data, 6)), static_cast<int>(Little16(data, 8)));
    std::size_t at = 13 + colourTable(byte(10));
    while (at < size) {
        const unsigned char kind = byte(at);
        if (kind == 0x3B) {
            facts.whole = true;
            break;
        }
        if (kind == 0x21) {
            at = skipSubBlocks(at + 2);
        } else if (kind == 0x2C) {
            ++facts.pictures;
            if (at + 10 > size)
                break;
            at = skipSubBlocks(at + 10 + colourTable(byte(at + 9)) + 1);
        } else {
            facts.whole = true; // not ours to judge: the reader decides about a damaged GIF
            break;
        }
    }
    return facts;
}

std::uint32_t Big32(const QByteArray& data, qsizetype at)
{
    std::uint32_t value = 0;
    for (qsizetype i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(data[at + i]);
    return value;
}

// A PNG is whole when its chunks, walked from the signature, reach the end chunk. libpng would
// say so on standard error itself, past any handler of Qt's. Only the chunks' heads are read.
FileFacts PngFacts(QIODevice& file)
{
    FileFacts facts;
    facts.whole = false;
    const qint64 size = file.size();
    for (qint64 at = 8; at + 12 <= size;) {
        file.seek(at);
        const QByteArray head = file.read(8);
        if (head.size() < 8)
            break;
        const qint64 end = at + 12 + static_cast<qint64>(Big32(head, 0));
        if (end > size)
            break;
        if (head.endsWith("IEND")) {
            facts.whole = true;
            break;
        }
        at = end;
    }
    return facts;
}

// An uncompressed BMP holds its rows in full, each padded to four bytes, from the pixels'
// offset on. `header` is the file's first 34 bytes.
FileFacts BmpFacts(const QByteArray& header, qint64 fileSize)
{
    FileFacts facts;
    if (header.size() < 34 || Little32(header, 14) < 40)
        return facts; // the old core header, or none: the reader judges it
    const std::uint32_t compression = Little32(header, 30);
    if (compression != 0 && compression != 3 && compression != 6)
        return facts; // run lengths end where their codes say
    const auto magnitude = [&](qsizetype at) {
        const auto value = static_cast<std::int64_t>(static_cast<std::int32_t>(Little32(header, at)));
        return static_cast<std::uint64_t>(value < 0 ? -value : value);
    };
    const std::uint64_t rowBytes = (magnitude(18) * Little16(header, 28) + 31) / 32 * 4;
    facts.whole = Little32(header, 10) + rowBytes * magnitude(22) <= static_cast<std::uint64_t>(fileSize);
    return facts;
}

// An XBM lists one hexadecimal byte for each eight pixels of a row, rows one after another.
FileFacts XbmFacts(const QByteArray& data, const QSize& size)
{
    FileFacts facts;
    const qsizetype open = data.indexOf('{');
    if (!size.isValid() || open < 0)
        return facts;
    const auto needed = static_cast<qsizetype>((static_cast<std::int64_t>(size.width()) + 7) / 8 * size.height());
    qsizetype found = 0;
    for (qsizetype at = data.indexOf("0x", open); at >= 0 && found < needed; at = data.indexOf("0x", at + 2))
        ++found;
    facts.whole = found >= needed;
    return facts;
}

FileFacts FactsOf(QIODevice& file, const QByteArray& format, const QSize& size)
{
    if (format != "gif" && format != "png" && format != "bmp" && format != "xbm")
        return {};
    // Read beside the reader, which is left where it was.
    const qint64 at = file.pos();
    file.seek(0);
    FileFacts facts;
    if (format == "png")
        facts = PngFacts(file);
    else if (format == "bmp")
        facts = BmpFacts(file.read(34), file.size());
    else if (format == "gif")
        facts = GifFacts(file.readAll());
    else
        facts = XbmFacts(file.readAll(), size);
    file.seek(at);
    return facts;
}

// Qt's readers (and libpng and the XPM reader through them) tell standard error what they
// find wrong; the import says it once, in its own words, so they are kept quiet meanwhile.
class QuietReaders {
public:
    QuietReaders() : previous_(qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {})) {}
    ~QuietReaders() { qInstallMessageHandler(previous_); }
    QuietReaders(const QuietReaders&) = delete;
    QuietReaders& operator=(const QuietReaders&) = delete;

private:
    QtMessageHandler previous_;
};

QString MegaPixels(double pixels)
{
    return QString::number(pixels / 1e6, 'f', 0);
}

} // namespace

namespace {

// The frames of the file, or only those of its first picture when `firstOnly`.
std::optional<std::vector<std::string>> Import(const std::string& path, const ImportOptions& options,
                                               const ImportProgress& progress, bool firstOnly)
{
    // Opened here, by the name's own bytes, without waiting: Qt's open would block for good on
    // a FIFO, and reads a name that is not UTF-8 as another.
    OpenedFile opened = OpenRegularFile(path);
    if (!opened)
        Refuse(path,
               opened.error == ENOENT       ? QStringLiteral("File not found")
                   : opened.error == EINVAL ? QString::fromLatin1(kNotARegularFile)
                                            : QString::fromLocal8Bit(std::strerror(opened.error)));
    QFile file;
    if (!file.open(opened.descriptor.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        Refuse(path, file.errorString());
    opened.descriptor.Release();

    const QuietReaders quiet;
    // The format is known by the file's bytes: every reader here recognises its own.
    QImageReader reader(&file);
    reader.setAllocationLimit(kAllocationLimitMb);
    if (!reader.canRead())
        Refuse(path, reader.errorString());
    const FileFacts facts = FactsOf(file, reader.format(), reader.size());
    // The reader's own limit is the guard; said first in words, as it only says it cannot read.
    const QSize size = facts.screen.isValid() ? facts.screen : reader.size();
    if (size.isValid() && 4.0 * size.width() * size.height() > kAllocationLimitMb * 1048576.0)
        Refuse(path,
               QStringLiteral("the picture of %1 x %2 pixels is larger than the %3 MB the reader may use")
                   .arg(size.width())
                   .arg(size.height())
                   .arg(kAllocationLimitMb));
    if (!facts.whole)
        Refuse(path, QStringLiteral("the %1 is cut short").arg(QString::fromLatin1(reader.format().toUpper())));
    const auto tooManyPixels = [&](int pictures, const QSize& each) {
        if (pictures * (static_cast<double>(each.width()) * each.height()) > kMaxDecodedPixels)
            Refuse(path, QStringLiteral("its %1 pictures of %2 x %3 pixels would be more than the %4 million "
                                        "pixels an import decodes")
                             .arg(pictures)
                             .arg(each.width())
                             .arg(each.height())
                             .arg(MegaPixels(kMaxDecodedPixels)));
    };
    if (size.isValid())
        tooManyPixels(facts.pictures, size);
    const int total = std::max(0, reader.imageCount());

    std::vector<std::string> frames;
    double elapsedMs = 0; // from the start of the animation to the end of the last picture read
    int pictures = 0;
    QImage image;
    do {
        // Readers that cannot count their pictures ahead are stopped before the one too many.
        tooManyPixels(pictures + 1, size.isValid() ? size : image.size());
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
        // An animation's long delays at a high rate could ask for millions: stopped at the
        // picture that goes past the limit, before its frames are made.
        if (static_cast<long long>(frames.size()) + repeats > kMostFrames)
            Refuse(path, QStringLiteral("it would make more than %1 frames").arg(kMostFrames));
        frames.insert(frames.end(), static_cast<std::size_t>(repeats), line);
        if (firstOnly)
            return frames;
        if (progress && !progress(pictures, total))
            return std::nullopt;
    } while (reader.canRead());
    if (total > 0 && pictures < total)
        Refuse(path, QStringLiteral("it ends after %1 of its %2 pictures").arg(pictures).arg(total));
    return frames;
}

} // namespace

std::optional<std::vector<std::string>> ImportPicture(const std::string& path, const ImportOptions& options,
                                                      const ImportProgress& progress)
{
    return Import(path, options, progress, false);
}

std::optional<std::string> ImportFirstPicture(const std::string& path, const ImportOptions& options)
{
    try {
        return Import(path, options, {}, true)->front();
    } catch (const Error&) {
        return std::nullopt;
    }
}

} // namespace nightglow::compose
