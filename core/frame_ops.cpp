#include "core/frame_ops.h"

#include <bit>
#include <cstring>

namespace nightglow {

namespace {

// Replaces in up to 64 letters and gives a bit a letter where one was replaced.
std::uint64_t ReplaceInWord(std::span<char> part, char from, char to)
{
    static_assert(std::endian::native == std::endian::little, "letter i is byte i of a load");
    // Eight letters at a time: a byte is 0x80 where the letter equals `from`, exactly (no
    // borrow crosses bytes), and its bits gather into one byte of the word. A plain loop
    // mispredicts on every other letter of a busy picture and is several times slower.
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
    const std::uint64_t fromBytes = kEveryByte * static_cast<unsigned char>(from);
    const std::uint64_t flip = kEveryByte * static_cast<unsigned char>(from ^ to);
    std::uint64_t word = 0;
    std::size_t i = 0;
    for (; i + 8 <= part.size(); i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, part.data() + i, 8);
        const std::uint64_t x = eight ^ fromBytes;
        const std::uint64_t hits = ~(((x & kLow7) + kLow7) | x | kLow7) >> 7; // 0x01 at each hit
        eight ^= flip & (hits * 0xFF);
        std::memcpy(part.data() + i, &eight, 8);
        word |= ((hits * 0x0102040810204080ull) >> 56) << i;
    }
    for (; i < part.size(); ++i) {
        const bool hit = part[i] == from;
        part[i] = hit ? to : part[i];
        word |= std::uint64_t{hit} << i;
    }
    return word;
}

} // namespace

std::size_t ReplaceLetter(std::span<char> line, char from, char to, std::span<std::uint64_t> marks)
{
    const std::span<char> cells = frame_ops_detail::GridPart(line);
    std::size_t changed = 0;
    for (std::size_t at = 0, word = 0; at < cells.size(); at += 64, ++word) {
        const std::uint64_t bits =
            ReplaceInWord(cells.subspan(at, std::min<std::size_t>(64, cells.size() - at)), from, to);
        if (!marks.empty())
            marks[word] = bits;
        changed += static_cast<std::size_t>(std::popcount(bits));
    }
    return from == to ? 0 : changed;
}

void PutLetter(std::span<char> line, std::span<const std::uint64_t> marks, char letter)
{
    const std::size_t cells = std::min<std::size_t>(line.size(), kGridCells);
    for (std::size_t at = 0, word = 0; at < cells; at += 64, ++word)
        for (std::uint64_t bits = marks[word]; bits != 0; bits &= bits - 1)
            line[at + static_cast<std::size_t>(std::countr_zero(bits))] = letter;
}

std::string FilledLine(char letter)
{
    return std::string(kGridCells, letter);
}

std::string LayOverLine(std::string_view top, char clear, std::string_view under)
{
    std::string line(kGridCells, 'A');
    for (std::size_t p = 0; p < line.size(); ++p) {
        if (p < top.size() && top[p] != clear)
            line[p] = top[p];
        else if (p < under.size())
            line[p] = under[p];
    }
    return line;
}

} // namespace nightglow
