#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace nightglow::live {

// The datagrams of one frame, back to back in one buffer that is kept from frame to frame, so
// building a frame allocates nothing once the buffer has grown to it.
class Packets {
public:
    void Clear()
    {
        bytes_.clear();
        packets_.clear();
    }

    // A new packet of `size` zero bytes for its caller to fill. `universe` names the multicast
    // group of an E1.31 packet; other protocols leave it 0. Valid until the next Add or Clear.
    std::span<std::uint8_t> Add(std::size_t size, std::uint16_t universe = 0)
    {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + size);
        packets_.push_back({at, size, universe});
        return {bytes_.data() + at, size};
    }

    std::size_t Count() const { return packets_.size(); }
    std::span<const std::uint8_t> operator[](std::size_t i) const
    {
        return {bytes_.data() + packets_[i].offset, packets_[i].size};
    }
    std::uint16_t Universe(std::size_t i) const { return packets_[i].universe; }

private:
    struct Packet {
        std::size_t offset;
        std::size_t size;
        std::uint16_t universe;
    };
    std::vector<std::uint8_t> bytes_;
    std::vector<Packet> packets_;
};

// How the lights' bytes fill DMX universes (E1.31, Art-Net): `size` slots a universe (510 keeps
// 170 whole lights in each; 512 lets a light's channels span two universes, as controllers
// that map channels expect), the lights from slot `start` (1-based) of the first universe, the
// slots before them sent as 0.
struct UniverseSlots {
    static constexpr std::size_t kMaxSize = 512;
    std::size_t size = 510;
    std::size_t start = 1;

    std::size_t Universes(std::size_t bytes) const { return (start - 1 + bytes + size - 1) / size; }
    // The slots universe `u` carries: up to the last that holds a light's byte.
    std::size_t Count(std::size_t u, std::size_t bytes) const
    {
        const std::size_t used = start - 1 + bytes - u * size;
        return used < size ? used : size;
    }
    // Writes universe `u`'s slots to `out`.
    void Fill(std::size_t u, std::span<const std::uint8_t> rgb, std::uint8_t* out) const
    {
        const std::size_t count = Count(u, rgb.size());
        const std::size_t from = u * size; // the universe's first slot, 0-based, across them all
        const std::size_t lead = start - 1;
        const std::size_t zeros = from < lead ? std::min(count, lead - from) : 0;
        std::memset(out, 0, zeros);
        std::memcpy(out + zeros, rgb.data() + (from + zeros - lead), count - zeros);
    }
};

// Big-endian (network order) fields.
inline void PutU16(std::uint8_t* at, unsigned value)
{
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}
inline void PutU32(std::uint8_t* at, std::uint32_t value)
{
    PutU16(at, value >> 16);
    PutU16(at + 2, value & 0xFFFF);
}
inline unsigned GetU16(const std::uint8_t* at)
{
    return static_cast<unsigned>(at[0]) << 8 | at[1];
}

} // namespace nightglow::live
