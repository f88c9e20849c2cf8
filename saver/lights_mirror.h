#pragma once

#include "live/frame_lights.h"
#include "live/lights_link.h"
#include "live/target.h"

#include <memory>
#include <string>
#include <string_view>

namespace nightglow::saver {

// The show mirrored to LED lights over the network as it plays (--send), with nightglow-send's
// defaults for the lights and their wiring. Sending never waits, so the screen keeps its pace;
// a problem is told on standard error once, and the show goes on.
class LightsMirror {
public:
    // Resolves the host, once. When it cannot, says so and sends nothing.
    LightsMirror(const live::Target& target, std::string program);
    // Turns the lights off and hands a WLED matrix back, however the show ended.
    ~LightsMirror();
    LightsMirror(const LightsMirror&) = delete;
    LightsMirror& operator=(const LightsMirror&) = delete;

    // The frame line the window was just given, as the saver draws it.
    void Show(std::string_view line);

    // How many lights the mirror sends: nightglow-send's default matrix.
    static int Lights() { return live::WiringLayout{}.Lights(); }

private:
    void Tell(const std::string& problem);

    std::string program_;
    std::string told_; // the last problem told: a receiver that comes and goes is told of once
    live::FrameLights lights_{live::WiringLayout{}};
    std::unique_ptr<live::LightsLink> link_; // none when the host could not be found
};

} // namespace nightglow::saver
