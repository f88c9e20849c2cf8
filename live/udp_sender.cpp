/*
 * Opens a non-blocking UDP socket on the first address of a host that works and sends packets
 * through it, either over a connected socket or to one multicast group for each universe. Sending
 * neither waits nor throws: full buffers are counted as drops, and other errors go through Note,
 * which keeps the first until TakeError hands it over and clears it.
 */
#include "live/udp_sender.h"

#include "core/error.h"
#include "live/e131.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

namespace nightglow::live {

namespace {

bool IsE131Multicast(const sockaddr* address)
{
    if (address->sa_family != AF_INET)
        return false;
    // The address is in network byte order and has to be turned to the host's before the mask
    // picks its upper 16 bits.
    const std::uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
    return (ip & 0xFFFF0000u) == e131::MulticastGroup(0);
}

} // namespace

UdpSender::UdpSender(const std::string& host, std::uint16_t port) : port_(port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (status != 0)
        throw Error("Cannot find host " + host + " (" + ::gai_strerror(status) + ")");
    // Owns the list from here on, so it is also freed when the constructor throws.
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);

    int lastError = 0;
    // Tries the addresses in the resolver's order and stops at the first that leaves an open
    // socket in fd_.
    for (const addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
        fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd_ < 0) {
            lastError = errno;
            continue;
        }
        // Art-Net nodes are often sent to at their network's broadcast address.
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        multicast_ = IsE131Multicast(a->ai_addr);
        // Left unconnected, because Send gives each packet its own group address.
        if (multicast_)
            break;
        if (::connect(fd_, a->ai_addr, a->ai_addrlen) != 0) {
            // Saved before close, which may change errno.
            lastError = errno;
            ::close(fd_);
            // Marks the socket as gone, so the loop goes on and the check after it sees the
            // failure.
            fd_ = -1;
        }
    }
    if (fd_ < 0)
        throw Error("Cannot send to " + host + " (" + std::strerror(lastError) + ")");
}

UdpSender::~UdpSender()
{
    ::close(fd_);
}

void UdpSender::Send(const Packets& packets)
{
    for (std::size_t i = 0; i < packets.Count(); ++i) {
        const auto packet = packets[i];
        ssize_t sent;
        if (multicast_) {
            sockaddr_in group{};
            group.sin_family = AF_INET;
            group.sin_port = htons(port_);
            group.sin_addr.s_addr = htonl(e131::MulticastGroup(packets.Universe(i)));
            sent = ::sendto(fd_, packet.data(), packet.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&group),
                            sizeof group);
        } else {
            sent = ::send(fd_, packet.data(), packet.size(), MSG_NOSIGNAL);
        }
        if (sent >= 0)
            continue;
        // The queue is full: the packet is given up and the next one is still tried, since a late
        // frame is worth less than the next.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)
            ++dropped_;
        else
            Note(errno);
    }
    CollectPending();
}

void UdpSender::CollectPending()
{
    // An ICMP answer to earlier packets waits on the socket until asked for.
    int pending = 0;
    socklen_t size = sizeof pending;
    // Reading SO_ERROR also clears it, so one answer is noted once.
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &pending, &size) == 0 && pending != 0)
        Note(pending);
}

void UdpSender::Note(int error)
{
    // Later errors are let go until TakeError resets this to 0.
    if (error_ == 0)
        error_ = error;
}

int UdpSender::TakeError()
{
    // Picks up answers that came after the last Send, so a caller need not send again to learn of
    // them.
    CollectPending();
    const int error = error_;
    error_ = 0;
    return error;
}

std::string SendErrorText(int error)
{
    switch (error) {
    case ECONNREFUSED:
        return "refused (nothing listens on that port)";
    case EHOSTUNREACH:
    case ENETUNREACH:
        return "unreachable";
    default:
        return std::strerror(error);
    }
}

} // namespace nightglow::live
