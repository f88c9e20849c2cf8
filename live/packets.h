#pragma once

#include <cstddef>
#include <cstdint>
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
