#pragma once

#include "render/byte_sink.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace nightglow::render {

enum class FseqCompression { none, zstd };

// FSEQ version 2.0, the sequence files show players read: a 32-byte header, the compression
// blocks' table, variable headers, then every frame's channels. Frames go out as they come;
// with zstd they are gathered into a block of frames, at most 255 blocks a file, and each
// block is compressed on its own so a player can seek to it. The header's unique id is a hash
// of the header and every channel, so the same show and options give the same file.
class FseqWriter {
public:
    struct Header {
        std::uint32_t channels = 0; // a frame's bytes
        std::uint32_t frames = 0;
        std::uint8_t stepMs = 20;
        FseqCompression compression = FseqCompression::none;
        std::string media;    // the 'mf' variable header when not empty
        std::string producer; // 'sp'
    };
    static constexpr int kMaxBlocks = 255;
    // A block holds at least this many bytes of frames, so a short show is not cut into crumbs.
    static constexpr std::size_t kSmallestBlock = 64 * 1024;

    FseqWriter(const Header& header, ByteSink& sink);
    ~FseqWriter();

    // The frames each block holds (the last may hold fewer); 0 without compression.
    static std::uint32_t FramesPerBlock(const Header& header);
    // Where the channel data starts: the header, the blocks' table and the variable headers.
    static std::size_t DataOffset(const Header& header) { return Head(header).size(); }

    void AddFrame(std::span<const std::uint8_t> channels);
    // Writes what is left and fills in the blocks' table. Throws nightglow::Error when fewer
    // or more frames came than the header said.
    void Finish();

private:
    static std::vector<std::uint8_t> Head(const Header& header);
    void FlushBlock();

    Header header_;
    ByteSink& sink_;
    std::uint32_t framesPerBlock_ = 0;
    std::uint32_t added_ = 0;
    std::uint64_t tableAt_ = 32;
    std::vector<std::uint8_t> block_;  // the frames of the block being gathered, or not yet written
    std::vector<std::uint8_t> packed_; // its compressed bytes
    std::vector<std::uint8_t> table_;  // 8 bytes a block: its first frame and its length
    std::uint32_t blockFirst_ = 0;
    class Hash;
    std::unique_ptr<Hash> hash_;
    struct Compressor;
    std::unique_ptr<Compressor> compressor_;
};

// The paces FSEQ can step: 1000 / fps a whole number of milliseconds that fits its one-byte
// step time. Throws UsageError for another, naming the nearest that work.
std::uint8_t FseqStepMs(int fps);

} // namespace nightglow::render
