/*
 * Reads a whole sequence file into memory and throws at the first thing that does not fit.
 * ReadFseq moves one offset through the fixed 32 bytes, the block table, the sparse ranges and the
 * variable headers, and up to three bytes may stand between these and the channel data. Little
 * decodes the header's numbers; Unzstd unpacks one block at a time. Stored or packed, the data
 * must come to channels times frames bytes, which Fseq::Frame needs to cut out a frame.
 */
#include "tests/render/fseq_reader.h"

#include "tests/render/render_fixture.h"

#include <stdexcept>

#include <zstd.h>

namespace nightglow::render::test {

namespace {

// Least significant byte first: the loop starts at the last byte and shifts it up, so 34 12 (hex)
// gives 0x1234. Up to four bytes fit the result.
std::uint32_t Little(const std::string& bytes, std::size_t at, int size)
{
    // Table and header offsets follow counts in the file itself, so a short file must stop here
    // and not index past the string.
    if (at + static_cast<std::size_t>(size) > bytes.size())
        throw std::runtime_error("the file ends inside its header");
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::vector<std::uint8_t> Unzstd(const std::string& packed)
{
    std::vector<std::uint8_t> out;
    ZSTD_DStream* stream = ZSTD_createDStream();
    ZSTD_initDStream(stream);
    ZSTD_inBuffer in{packed.data(), packed.size(), 0};
    std::vector<std::uint8_t> piece(ZSTD_DStreamOutSize());
    // Zero means a zstd frame is complete and flushed; starting at 1 makes even empty input enter
    // the loop and be refused.
    std::size_t left = 1;
    // Input can be used up while output still waits in the stream, so both conditions are needed.
    while (in.pos < in.size || left != 0) {
        ZSTD_outBuffer chunk{piece.data(), piece.size(), 0};
        left = ZSTD_decompressStream(stream, &chunk, &in);
        if (ZSTD_isError(left)) {
            ZSTD_freeDStream(stream);
            throw std::runtime_error(std::string("a zstd block does not unpack: ") + ZSTD_getErrorName(left));
        }
        out.insert(out.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(chunk.pos));
        // With no input left and nothing produced, another call would change nothing and the loop
        // would never end.
        if (chunk.pos == 0 && in.pos == in.size && left != 0) {
            ZSTD_freeDStream(stream);
            throw std::runtime_error("a zstd block is cut short");
        }
    }
    ZSTD_freeDStream(stream);
    return out;
}

} // namespace

Fseq ReadFseq(const std::string& path)
{
    const std::string bytes = Content(path);
    if (bytes.size() < 32 || bytes.compare(0, 4, "PSEQ") != 0)
        throw std::runtime_error("no PSEQ identifier");
    Fseq f;
    f.dataOffset = static_cast<std::uint16_t>(Little(bytes, 4, 2));
    f.minorVersion = static_cast<int>(Little(bytes, 6, 1));
    f.majorVersion = static_cast<int>(Little(bytes, 7, 1));
    f.headerLength = static_cast<std::uint16_t>(Little(bytes, 8, 2));
    f.channels = Little(bytes, 10, 4);
    f.frames = Little(bytes, 14, 4);
    f.stepMs = static_cast<int>(Little(bytes, 18, 1));
    const std::uint32_t compression = Little(bytes, 20, 1);
    // One byte holds two fields: 0x21 followed by 0x05 is type 1 with 0x205, or 517, blocks.
    f.compression = static_cast<int>(compression & 0x0F);
    // The block count's upper four bits sit in the compression byte's upper half.
    const std::uint32_t blockCount = (compression & 0xF0) << 4 | Little(bytes, 21, 1);
    f.sparseRanges = static_cast<int>(Little(bytes, 22, 1));
    // Widened before the shift, as shifting a 32-bit value by 32 is undefined.
    f.uniqueId = static_cast<std::uint64_t>(Little(bytes, 28, 4)) << 32 | Little(bytes, 24, 4);

    std::size_t at = 32;
    for (std::uint32_t b = 0; b < blockCount; ++b, at += 8)
        f.blocks.push_back({Little(bytes, at, 4), Little(bytes, at + 4, 4)});
    at += 6 * static_cast<std::size_t>(f.sparseRanges);
    if (at != f.headerLength)
        throw std::runtime_error("the header length does not follow the blocks and sparse ranges");
    // Variable headers while four bytes are left before the channel data.
    while (at + 4 <= f.dataOffset) {
        // The length counts its own two bytes and the two-byte code. Below 4, the text's length
        // would wrap, and 0 would never advance.
        const std::uint32_t length = Little(bytes, at, 2);
        if (length < 4 || at + length > f.dataOffset)
            throw std::runtime_error("a variable header runs past the channel data's start");
        std::string text = bytes.substr(at + 4, length - 4);
        if (!text.empty() && text.back() == '\0')
            text.pop_back();
        f.variables[bytes.substr(at + 2, 2)] = text;
        at += length;
    }
    // The loop leaves at most three bytes, so this catches a data offset before the headers' end:
    // the unsigned difference wraps to a huge number.
    if (f.dataOffset - at > 3)
        throw std::runtime_error("bytes left between the variable headers and the channel data");

    const std::size_t expected = static_cast<std::size_t>(f.channels) * f.frames;
    if (f.compression == 0) {
        if (bytes.size() != f.dataOffset + expected)
            throw std::runtime_error("the file is not the data offset plus channels times frames long");
        f.data.assign(bytes.begin() + f.dataOffset, bytes.end());
        return f;
    }
    if (f.compression != 1)
        throw std::runtime_error("compression other than zstd");
    std::size_t from = f.dataOffset;
    for (const FseqBlock& block : f.blocks) {
        if (block.length == 0)
            continue; // players skip empty entries
        // Blocks must follow on without gaps: at 100 channels, an entry naming frame 50 needs
        // 5,000 bytes already unpacked.
        if (block.firstFrame * std::size_t{f.channels} != f.data.size())
            throw std::runtime_error("a block does not start at the frame its entry names");
        if (from + block.length > bytes.size())
            throw std::runtime_error("a block runs past the file's end");
        const std::vector<std::uint8_t> frames = Unzstd(bytes.substr(from, block.length));
        f.data.insert(f.data.end(), frames.begin(), frames.end());
        from += block.length;
    }
    if (from != bytes.size() || f.data.size() != expected)
        throw std::runtime_error("the blocks do not hold channels times frames bytes to the file's end");
    return f;
}

} // namespace nightglow::render::test
