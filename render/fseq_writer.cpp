/*
 * Turns a show's frames into one sequence file, in the order they are given. The constructor
 * writes a complete head with zeros where the blocks' table and the id belong; each frame is then
 * hashed and gathered in a buffer that goes to the sink raw or as a compressed block. Each block
 * written fills its own table entry through Rewrite, and Finish writes the rest and then the id.
 * So the sink must be able to overwrite earlier bytes, and Finish must follow exactly the promised
 * number of frames.
 */
#include "render/fseq_writer.h"

#include "core/error.h"
#include "core/program_options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <zstd.h>

namespace nightglow::render {

namespace {

// Low byte first whatever the machine's byte order: 0x1234 becomes 34 12. Bits above the sixteenth
// are dropped.
void PutU16(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::uint8_t* at, std::uint32_t value)
{
    PutU16(at, value & 0xFFFF);
    PutU16(at + 2, value >> 16);
}

// A view, not a copy: it holds only until the vector is next changed.
std::string_view Chars(const std::vector<std::uint8_t>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A variable header: its length (these four bytes included), its two-letter code, and the
// text with its NUL.
void AddVariable(std::vector<std::uint8_t>& out, const char code[2], const std::string& text)
{
    const std::size_t at = out.size();
    out.resize(at + 4);
    // For a text of 5 characters the length is 4 + 5 + 1 = 10.
    PutU16(&out[at], static_cast<std::uint32_t>(4 + text.size() + 1));
    out[at + 2] = static_cast<std::uint8_t>(code[0]);
    out[at + 3] = static_cast<std::uint8_t>(code[1]);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

constexpr int kZstdLevel = 3;

} // namespace

// A 64-bit hash: an id, not a defence against anyone. Four lanes of eight bytes each, so that
// the multiplications do not wait for one another; the lanes are folded at the end.
class FseqWriter::Hash {
public:
    // Each call starts at lane 0 again and puts its last bytes, fewer than 32, there one by one,
    // so the value depends on how the bytes are split into calls as well as on the bytes. Of 40
    // bytes, 32 go to the four lanes and 8 to lane 0.
    void Add(std::string_view bytes)
    {
        std::size_t at = 0;
        for (; at + 32 <= bytes.size(); at += 32)
            for (std::size_t lane = 0; lane < 4; ++lane) {
                std::uint64_t word;
                std::memcpy(&word, bytes.data() + at + 8 * lane, 8);
                lanes_[lane] = Step(lanes_[lane], word);
            }
        for (; at < bytes.size(); ++at)
            lanes_[0] = Step(lanes_[0], static_cast<std::uint8_t>(bytes[at]));
    }
    std::uint64_t Value() const
    {
        std::uint64_t value = kStart;
        for (const std::uint64_t lane : lanes_)
            value = Step(value, lane);
        return value;
    }

private:
    static constexpr std::uint64_t kStart = 0xCBF29CE484222325;
    static std::uint64_t Step(std::uint64_t hash, std::uint64_t word)
    {
        // Multiplying carries a difference only towards higher bits; the shift below brings it
        // back down to the low ones.
        hash = (hash ^ word) * 0x100000001B3;
        return hash ^ hash >> 29;
    }
    std::uint64_t lanes_[4] = {kStart, kStart + 1, kStart + 2, kStart + 3};
};

struct FseqWriter::Compressor {
    // One context serves all blocks, which spares setting it up anew for each; every call still
    // makes a frame that decodes alone.
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ~Compressor() { ZSTD_freeCCtx(context); }
};

// The larger of two lower limits, both rounded up: enough frames to stay within kMaxBlocks, and
// enough to reach kSmallestBlock. With 10000 frames of 1000 channels these are 40 and 66, so a
// block holds 66 frames and the file has 152 blocks. A show shorter than that is one block.
std::uint32_t FseqWriter::FramesPerBlock(const Header& header)
{
    if (header.compression == FseqCompression::none || header.frames == 0)
        return 0;
    const std::size_t channels = std::max<std::size_t>(header.channels, 1);
    const std::size_t byCount = (header.frames + kMaxBlocks - 1) / kMaxBlocks;
    const std::size_t bySize = (kSmallestBlock + channels - 1) / channels;
    return static_cast<std::uint32_t>(std::min<std::size_t>(std::max(byCount, bySize), header.frames));
}

std::vector<std::uint8_t> FseqWriter::Head(const Header& header)
{
    // Variable headers hold at most 65535 bytes each, and the data must start within 65535.
    if (header.media.size() > 4096 || header.producer.size() > 256)
        throw Error("The media file's name is too long for a sequence file");
    const std::uint32_t perBlock = FramesPerBlock(header);
    const std::size_t blocks = perBlock == 0 ? 0 : (header.frames + perBlock - 1) / perBlock;
    // The table's size is settled here, before any frame is compressed, because what follows it
    // cannot move later.
    const std::size_t headerLength = 32 + 8 * blocks;
    std::vector<std::uint8_t> head(headerLength);
    if (!header.media.empty())
        AddVariable(head, "mf", header.media);
    if (!header.producer.empty())
        AddVariable(head, "sp", header.producer);
    head.resize((head.size() + 3) / 4 * 4); // channel data starts on a multiple of four, as players write it

    std::memcpy(&head[0], "PSEQ", 4);
    PutU16(&head[4], static_cast<std::uint32_t>(head.size()));
    head[6] = 0; // minor version
    head[7] = 2; // major version
    PutU16(&head[8], static_cast<std::uint32_t>(headerLength));
    PutU32(&head[10], header.channels);
    PutU32(&head[14], header.frames);
    head[18] = header.stepMs;
    head[19] = 0; // flags
    head[20] = header.compression == FseqCompression::zstd ? 1 : 0;
    // Fits one byte, since FramesPerBlock keeps the count within kMaxBlocks.
    head[21] = static_cast<std::uint8_t>(blocks);
    head[22] = 0; // sparse ranges: every channel is in the file
    head[23] = 0;
    // 24 … 31, the unique id, is written last.
    return head;
}

FseqWriter::FseqWriter(const Header& header, ByteSink& sink)
    : header_(header), sink_(sink), hash_(std::make_unique<Hash>())
{
    const std::vector<std::uint8_t> head = Head(header_);
    // The table and the id are still zero here, so the hash depends on neither the compressed
    // sizes nor itself.
    hash_->Add(Chars(head));
    framesPerBlock_ = FramesPerBlock(header_);
    if (framesPerBlock_ > 0) {
        compressor_ = std::make_unique<Compressor>();
        if (compressor_->context == nullptr)
            throw std::bad_alloc();
        block_.reserve(std::size_t{framesPerBlock_} * header_.channels);
    } else {
        // The buffer is below kSmallestBlock before a frame joins it, so one frame more is the
        // most it holds.
        block_.reserve(kSmallestBlock + header_.channels);
    }
    sink_.Write(Chars(head)); // the blocks' table and the id are filled in as they are known
}

// Defined here because Hash and Compressor are incomplete types in the header.
FseqWriter::~FseqWriter() = default;

void FseqWriter::AddFrame(std::span<const std::uint8_t> channels)
{
    // Checked before anything changes, so a refused frame leaves the hash and the buffer as they
    // were.
    if (channels.size() != header_.channels || added_ == header_.frames)
        throw Error("A sequence file's frame does not match its header");
    ++added_;
    const std::string_view bytes(reinterpret_cast<const char*>(channels.data()), channels.size());
    hash_->Add(bytes);
    if (!compressor_) {
        // Gathered, so that a frame does not cost a write of its own.
        block_.insert(block_.end(), channels.begin(), channels.end());
        if (block_.size() >= kSmallestBlock) {
            sink_.Write(Chars(block_));
            block_.clear();
        }
        return;
    }
    block_.insert(block_.end(), channels.begin(), channels.end());
    // Equality is enough, as each frame adds exactly header_.channels bytes.
    if (block_.size() == std::size_t{framesPerBlock_} * header_.channels)
        FlushBlock();
}

void FseqWriter::FlushBlock()
{
    // Finish gets here with nothing gathered when the last frame completed a block.
    if (block_.empty())
        return;
    // With this much room the compressor cannot run out of output space, even if the frames do not
    // shrink.
    packed_.resize(ZSTD_compressBound(block_.size()));
    const std::size_t size = ZSTD_compressCCtx(compressor_->context, packed_.data(), packed_.size(), block_.data(),
                                               block_.size(), kZstdLevel);
    if (ZSTD_isError(size))
        throw Error(std::string("Cannot compress the frames: ") + ZSTD_getErrorName(size));
    packed_.resize(size);
    sink_.Write(Chars(packed_));

    std::uint8_t entry[8];
    // With 66 frames a block, the second entry goes to byte 40 and names frame 66 as its first.
    PutU32(entry, blockFirst_);
    PutU32(entry + 4, static_cast<std::uint32_t>(size));
    sink_.Rewrite(tableAt_, {reinterpret_cast<const char*>(entry), sizeof entry});
    tableAt_ += sizeof entry;
    blockFirst_ = added_;
    block_.clear();
}

void FseqWriter::Finish()
{
    // Only too few can show up here; AddFrame has already refused any beyond the count.
    if (added_ != header_.frames)
        throw Error("A sequence file's frames do not match its header");
    if (compressor_)
        FlushBlock();
    else
        sink_.Write(Chars(block_));
    block_.clear();
    std::uint8_t id[8];
    for (int i = 0; i < 8; ++i)
        id[i] = static_cast<std::uint8_t>(hash_->Value() >> (8 * i));
    sink_.Rewrite(24, {reinterpret_cast<const char*>(id), sizeof id});
}

// At 30 frames a second the error gives 33.33 ms and names 25 and 40.
std::uint8_t FseqStepMs(int fps)
{
    // In rising order, as upper_bound below needs; the slowest, 4, gives 250 ms, which still fits
    // the byte.
    constexpr int kPaces[] = {4, 5, 8, 10, 20, 25, 40, 50, 100};
    for (const int pace : kPaces)
        if (pace == fps)
            return static_cast<std::uint8_t>(1000 / fps);
    const int* above = std::upper_bound(std::begin(kPaces), std::end(kPaces), fps);
    std::string nearest;
    if (above == std::begin(kPaces))
        nearest = "pace that works is " + std::to_string(*above);
    else if (above == std::end(kPaces))
        nearest = "pace that works is " + std::to_string(above[-1]);
    else
        nearest = "paces that work are " + std::to_string(above[-1]) + " and " + std::to_string(*above);
    char step[32];
    std::snprintf(step, sizeof step, "%.4g", 1000.0 / fps);
    throw UsageError("FSEQ steps a whole number of milliseconds, up to 255: " + std::to_string(fps)
                     + " frames a second would be " + step + " ms a frame; the nearest " + nearest
                     + " frames a second");
}

} // namespace nightglow::render
