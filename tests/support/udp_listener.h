#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nightglow::test_support {

using Bytes = std::vector<std::uint8_t>;

// A UDP socket on 127.0.0.1 at a port the system picks; keeps what arrives.
class UdpListener {
public:
    UdpListener()
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        int size = 4 << 20; // a whole looping show's packets while the test waits
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~UdpListener() { ::close(fd_); }
    UdpListener(const UdpListener&) = delete;
    UdpListener& operator=(const UdpListener&) = delete;
    int port() const { return port_; }

    // The next packet, or nothing after `wait` without one.
    std::optional<Bytes> Next(std::chrono::milliseconds wait = std::chrono::milliseconds(5000))
    {
        pollfd readable{fd_, POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(wait.count())) != 1)
            return std::nullopt;
        Bytes packet(65536);
        const ssize_t n = ::recv(fd_, packet.data(), packet.size(), 0);
        packet.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return packet;
    }
    // Every packet until none has come for a while.
    std::vector<Bytes> All()
    {
        std::vector<Bytes> packets;
        while (auto packet = Next(std::chrono::milliseconds(300)))
            packets.push_back(*packet);
        return packets;
    }
    // The light bytes of the next whole DDP frame (its packets up to the one with the push
    // flag), or nothing when its packets stop coming for `wait`.
    std::optional<Bytes> NextDdpFrame(std::chrono::milliseconds wait = std::chrono::milliseconds(5000))
    {
        Bytes frame;
        while (const auto packet = Next(wait)) {
            if (packet->size() < 10)
                return std::nullopt;
            const std::size_t offset = (std::size_t{(*packet)[4]} << 24) | ((*packet)[5] << 16) | ((*packet)[6] << 8) | (*packet)[7];
            frame.resize(std::max(frame.size(), offset + packet->size() - 10));
            std::copy(packet->begin() + 10, packet->end(), frame.begin() + static_cast<std::ptrdiff_t>(offset));
            if ((*packet)[0] & 0x01)
                return frame;
        }
        return std::nullopt;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace nightglow::test_support
