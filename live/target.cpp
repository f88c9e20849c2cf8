/*
 * Turns a target URL into a Target and back, and checks that a frame of lights fits what the
 * protocol can address. ParseTarget checks only what the URL itself says; the channels and the
 * number of lights come from elsewhere, so CheckTargetFits has to run once those are known and
 * before anything is sent. Both directions read one table of scheme names, so the text of a parsed
 * target parses to the same protocol, host, port and universe. The channels are not part of the
 * URL and do not survive that round trip.
 */
#include "live/target.h"

#include "core/error.h"
#include "live/artnet.h"
#include "live/ddp.h"
#include "live/e131.h"
#include "live/wled.h"

#include <charconv>
#include <optional>

namespace nightglow::live {

namespace {

struct Scheme {
    std::string_view name;
    Protocol protocol;
};
// The one list of protocol names: ParseTarget looks a name up here and SchemeName finds it for a
// protocol. A protocol left out could be neither parsed nor written.
constexpr Scheme kSchemes[] = {
    {"ddp", Protocol::ddp}, {"e131", Protocol::e131}, {"artnet", Protocol::artnet}, {"wled", Protocol::wled}};

std::string_view SchemeName(Protocol protocol)
{
    for (const Scheme& scheme : kSchemes)
        if (scheme.protocol == protocol)
            return scheme.name;
    return {};
}

// A whole decimal number of digits alone in [low, high], or nothing: "-0" is no address.
std::optional<int> Number(std::string_view text, int low, int high)
{
    int value = 0;
    // from_chars takes a leading minus, so the first character has to be a digit. Leading zeros
    // pass: "007" is 7.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Three ways to fail: the number overflows an int, something follows the digits as in "80x",
    // or the value is out of range.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

std::uint16_t DefaultPort(Protocol protocol)
{
    switch (protocol) {
    case Protocol::e131:
        return e131::kPort;
    case Protocol::artnet:
        return artnet::kPort;
    case Protocol::wled:
        return wled::kPort;
    case Protocol::ddp:
        // DDP shares the return after the switch, which also gives a value outside the enum a
        // port.
        break;
    }
    return ddp::kPort;
}

Target ParseTarget(std::string_view url)
{
    const std::string text(url);
    auto bad = [&](const std::string& why) { return Error("Invalid target '" + text + "': " + why); };

    Target target;
    std::string_view rest = url;
    // Without "://" the target keeps its default protocol, DDP, and the whole text is host and
    // port.
    if (const auto colon = rest.find("://"); colon != std::string_view::npos) {
        const std::string_view scheme = rest.substr(0, colon);
        bool known = false;
        for (const Scheme& s : kSchemes)
            if (s.name == scheme) {
                target.protocol = s.protocol;
                known = true;
            }
        if (!known)
            throw bad("the protocol is ddp, e131, artnet or wled");
        rest.remove_prefix(colon + 3);
    }

    std::string_view path;
    // The scheme's own slashes are gone by now, so the first slash starts the path. Later slashes
    // stay in the path and fail its number check; a lone slash at the end leaves the path empty,
    // which counts as none.
    if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
        path = rest.substr(slash + 1);
        rest = rest.substr(0, slash);
    }
    std::string_view port;
    // Brackets keep the colons of an IPv6 address apart from the one before the port.
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos)
            throw bad("an IPv6 address ends with ']'");
        target.host = std::string(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
        if (!rest.empty() && rest.front() != ':')
            throw bad("a port follows the address after ':'");
        // An empty port has two meanings: "[::1]" has none and takes the default, while "[::1]:"
        // breaks off after the colon and is an error.
        port = rest.empty() ? rest : rest.substr(1);
        if (!rest.empty() && port.empty())
            throw bad("the port is missing after ':'");
    } else {
        // The first colon ends the host, so an IPv6 address without brackets fails: "::1" has an
        // empty host, and "fe80::1" has ":1" for a port.
        const auto colon = rest.find(':');
        target.host = std::string(rest.substr(0, colon));
        if (colon != std::string_view::npos) {
            port = rest.substr(colon + 1);
            if (port.empty())
                throw bad("the port is missing after ':'");
        }
    }
    if (target.host.empty())
        throw bad("no host");
    // Has to wait until the scheme is read, since the default depends on the protocol.
    target.port = DefaultPort(target.protocol);
    if (!port.empty()) {
        const auto number = Number(port, 1, 65535);
        if (!number)
            throw bad("the port is a number from 1 to 65535");
        target.port = static_cast<std::uint16_t>(*number);
    }

    switch (target.protocol) {
    case Protocol::e131: {
        target.universe = 1;
        if (path.empty())
            break;
        const auto universe = Number(path, 1, e131::kMaxUniverse);
        if (!universe)
            throw bad("the universe is a number from 1 to 63999");
        target.universe = static_cast<std::uint16_t>(*universe);
        break;
    }
    case Protocol::artnet: {
        if (path.empty())
            break;
        const auto dot1 = path.find('.');
        const auto dot2 = dot1 == std::string_view::npos ? dot1 : path.find('.', dot1 + 1);
        std::optional<int> net, subnet, universe;
        if (dot2 != std::string_view::npos) {
            net = Number(path.substr(0, dot1), 0, 127);
            subnet = Number(path.substr(dot1 + 1, dot2 - dot1 - 1), 0, 15);
            universe = Number(path.substr(dot2 + 1), 0, 15);
        }
        if (!net || !subnet || !universe)
            throw bad("the address is NET.SUBNET.UNIVERSE, net 0 to 127, sub-net and universe 0 to 15");
        target.universe = artnet::PortAddress(*net, *subnet, *universe);
        break;
    }
    case Protocol::ddp:
    case Protocol::wled:
        if (!path.empty())
            throw bad(std::string(SchemeName(target.protocol)) + " takes no path");
        break;
    }
    return target;
}

std::size_t UniversesFilled(const Target& target, int lights)
{
    switch (target.protocol) {
    case Protocol::e131:
    case Protocol::artnet:
        // Each light takes three channels. The count must not be negative, as the cast would make
        // it huge.
        return target.channels.Universes(3 * static_cast<std::size_t>(lights));
    case Protocol::ddp:
    case Protocol::wled:
        break;
    }
    return 0;
}

void CheckTargetFits(const Target& target, int lights)
{
    const bool dmx = target.protocol == Protocol::e131 || target.protocol == Protocol::artnet;
    // The size is checked before the start, whose upper limit it is, and both before they are used
    // to count universes.
    if (dmx && target.channels.size != 510 && target.channels.size != 512)
        throw Error("A universe takes 510 or 512 channels");
    if (dmx && (target.channels.start < 1 || target.channels.start > target.channels.size))
        throw Error("The start channel is 1 to " + std::to_string(target.channels.size) + ", within the first universe");
    // Channel settings given for DDP or WLED are refused rather than ignored, so these targets
    // must keep the defaults.
    if (!dmx && (target.channels.size != UniverseSlots{}.size || target.channels.start != UniverseSlots{}.start))
        throw Error("Universes and channels are for E1.31 and Art-Net");
    const std::size_t filled = UniversesFilled(target, lights);
    switch (target.protocol) {
    // From universe 63998, one filled universe passes with the sync on 63999; two would put the
    // sync on 64000 and are refused.
    case Protocol::e131:
        // The universes, then the sync universe right after them.
        if (target.universe + filled > e131::kMaxUniverse)
            throw Error("The lights need universes " + std::to_string(target.universe) + " to "
                        + std::to_string(target.universe + filled - 1)
                        + " and one more for synchronisation; the last universe is 63999");
        break;
    case Protocol::artnet:
        // No sync universe follows here, so the last filled one may be the limit itself.
        if (target.universe + filled - 1 > artnet::kMaxPortAddress)
            throw Error("The lights need more universes than Art-Net has after the first one given");
        break;
    case Protocol::wled:
        if (static_cast<std::size_t>(lights) > wled::kMaxStartIndex + 1)
            throw Error("WLED takes at most 65536 lights");
        break;
    case Protocol::ddp:
        break;
    }
}

std::string Target::Text() const
{
    // Appended piece by piece: GCC 12 at -O3 warns falsely about chains of operator+.
    std::string text(SchemeName(protocol));
    text.append("://");
    // A colon in the host can only be an IPv6 address, which needs its brackets back to be parsed
    // again.
    const bool bracket = host.find(':') != std::string::npos;
    text.append(bracket ? "[" : "").append(host).append(bracket ? "]" : "");
    text.append(":").append(std::to_string(port));
    if (protocol == Protocol::e131)
        text.append("/").append(std::to_string(universe));
    // Splits the port address into 7, 4 and 4 bits: 0x1234 is written as 18.3.4.
    if (protocol == Protocol::artnet)
        text.append("/")
            .append(std::to_string(universe >> 8))
            .append(".")
            .append(std::to_string((universe >> 4) & 15))
            .append(".")
            .append(std::to_string(universe & 15));
    return text;
}

} // namespace nightglow::live
