/*
 * Joins the encoder to the socket through one packet list that is reused for every frame.
 */
#include "live/lights_link.h"

#include "live/source_identity.h"

namespace nightglow::live {

// Members are built in declaration order, so lights that do not fit the protocol throw before the
// sender gets the host.
LightsLink::LightsLink(const Target& target, int lights, std::uint8_t wledTimeout)
    : target_(target),
      encoder_(target, lights, SourceFor(target.protocol), wledTimeout),
      sender_(target.host, target.port)
{
}

std::string LightsLink::Send(std::span<const std::uint8_t> rgb)
{
    encoder_.Encode(rgb, packets_);
    sender_.Send(packets_);
    const int error = sender_.TakeError();
    const bool isNew = error != 0 && error != shownError_;
    // Stored even when 0, so the same error after a clean frame is told again.
    shownError_ = error;
    failed_ = failed_ || error != 0;
    return isNew ? "Cannot send to " + target_.Text() + ": " + SendErrorText(error) : std::string();
}

void LightsLink::End(std::span<const std::uint8_t> black)
{
    encoder_.Encode(black, packets_);
    sender_.Send(packets_);
    // Release empties packets_, so the black frame has to be sent before it.
    encoder_.Release(packets_);
    sender_.Send(packets_);
}

} // namespace nightglow::live
