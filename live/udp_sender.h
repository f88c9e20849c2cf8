#pragma once

#include "live/packets.h"

#include <cstdint>
#include <string>

#include <sys/socket.h>

namespace nightglow::live {

// A non-blocking UDP socket to one host. A unicast host is connected, so the ICMP errors it
// answers with (port unreachable, host unreachable) come back on the socket and are told by
// TakeError(); a packet the kernel cannot queue at once is dropped, never waited for. A host in
// 239.255.0.0/16 is E1.31 multicast: each packet goes to its own universe's group.
class UdpSender {
public:
    // Resolves `host` with getaddrinfo; throws nightglow::Error when it cannot.
    UdpSender(const std::string& host, std::uint16_t port);
    ~UdpSender();
    UdpSender(const UdpSender&) = delete;
    UdpSender& operator=(const UdpSender&) = delete;

    void Send(const Packets& packets);

    // The first error seen since the last call (an errno value), or 0.
    int TakeError();
    // Packets dropped because the socket's buffer was full.
    long Dropped() const { return dropped_; }
    bool Multicast() const { return multicast_; }

private:
    void Note(int error);
    void CollectPending();

    int fd_ = -1;
    bool multicast_ = false;
    std::uint16_t port_ = 0;
    int error_ = 0;
    long dropped_ = 0;
};

// An error TakeError gave, in words: "Connection refused" for a port nobody listens on.
std::string SendErrorText(int error);

} // namespace nightglow::live
