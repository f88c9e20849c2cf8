/*
 * Supplies the identity an E1.31 sender shows: a CID and a name, kept in the settings store so
 * that later runs present the same source. UserSource makes fresh values first, then prefers
 * stored ones and writes back those it lacks. Other protocols get an empty Source and leave the
 * store untouched.
 */
#include "live/source_identity.h"

#include "core/error.h"
#include "core/text.h"
#include "live/live_settings.h"
#include "store/registry.h"

#include <cstdio>
#include <optional>
#include <random>

#include <unistd.h>

namespace nightglow::live {

namespace {

e131::Cid NewCid()
{
    std::random_device random;
    e131::Cid cid;
    for (auto& byte : cid)
        byte = static_cast<std::uint8_t>(random());
    // Keeps the low four bits and sets the high ones to 4: 0xAB becomes 0x4B.
    cid[6] = static_cast<std::uint8_t>((cid[6] & 0x0F) | 0x40); // version 4: random
    cid[8] = static_cast<std::uint8_t>((cid[8] & 0x3F) | 0x80); // RFC 4122 variant
    return cid;
}

std::string CidText(const e131::Cid& cid)
{
    std::string text;
    char digits[3];
    for (const auto byte : cid) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

// Reads back what CidText writes, 32 hex digits without dashes; another length or character gives
// nullopt, and UserSource then stores a new CID.
std::optional<e131::Cid> CidFromText(const std::string& text)
{
    if (text.size() != 32)
        return std::nullopt;
    e131::Cid cid;
    for (std::size_t i = 0; i < cid.size(); ++i) {
        unsigned value = 0;
        for (const char c : text.substr(2 * i, 2)) {
            const int digit = HexDigit(c);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        cid[i] = static_cast<std::uint8_t>(value);
    }
    return cid;
}

std::string DefaultName()
{
    // One byte more than gethostname is told of, so a name that fills the space still ends in a
    // zero.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        return "Nightglow";
    return std::string("Nightglow on ") + host;
}

} // namespace

e131::Source UserSource()
{
    // Complete before the store is opened, so an early return or an Error still leaves a usable
    // source.
    e131::Source source{NewCid(), DefaultName()};
    try {
        store::TRegistry registry;
        if (!registry.OpenKey(kLiveOutputKey, true))
            return source;
        if (const auto cid = registry.ValueExists("CID") ? CidFromText(registry.ReadString("CID")) : std::nullopt)
            source.cid = *cid;
        else
            registry.WriteString("CID", CidText(source.cid));
        if (registry.ValueExists("SourceName"))
            source.name = registry.ReadString("SourceName");
        else
            registry.WriteString("SourceName", source.name);
    } catch (const Error&) {
        // A store that cannot be read or written: this run's source stands.
    }
    return source;
}

e131::Source SourceFor(Protocol protocol)
{
    return protocol == Protocol::e131 ? UserSource() : e131::Source{};
}

} // namespace nightglow::live
