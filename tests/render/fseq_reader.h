#pragma once

// A reader of FSEQ version 2 sequence files, written from the format's public description (the
// show player's docs/FSEQ_Sequence_File_Format.txt) and not from the writer: it is the show
// player's side in the tests.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace nightglow::render::test {

struct FseqBlock {
    std::uint32_t firstFrame;
    std::uint32_t length;
};

struct Fseq {
    std::uint16_t dataOffset = 0;
    int minorVersion = 0;
    int majorVersion = 0;
    std::uint16_t headerLength = 0; // where the variable headers start
    std::uint32_t channels = 0;
    std::uint32_t frames = 0;
    int stepMs = 0;
    int compression = 0; // 0 none, 1 zstd, 2 zlib
    int sparseRanges = 0;
    std::uint64_t uniqueId = 0;
    std::vector<FseqBlock> blocks;
    std::map<std::string, std::string> variables; // by code; the text up to its NUL
    std::vector<std::uint8_t> data;               // every frame's channels, unpacked

    std::vector<std::uint8_t> Frame(std::uint32_t n) const
    {
        return {data.begin() + static_cast<std::ptrdiff_t>(n * channels),
                data.begin() + static_cast<std::ptrdiff_t>((n + 1) * channels)};
    }
};

// Throws std::runtime_error saying what does not match the description. With zstd, every
// block is unpacked on its own, as a player that seeks to it would.
Fseq ReadFseq(const std::string& path);

} // namespace nightglow::render::test
