#pragma once

#include "core/frame_list.h"
#include "live/send_options.h"

#include <chrono>

namespace nightglow::live {

// nightglow-send: parses the command line, reads the scene, plays it to the lights.
int SendMain(int argc, char** argv);

// A show cut short by a signal ends with this plus the signal's number, as shells report it.
inline constexpr int kStatusSignalled = 128;

// Plays `frames` (empty for the test pattern) to the target, paced on fixed deadlines, until the
// last frame, or for ever with --loop, or until SIGINT, SIGTERM or SIGHUP, which turn the lights
// black first. With --dry-run it prints each frame's packets at once instead. Returns the exit
// status: kStatusSignalled + the signal when one ended the show.
int Send(const SendOptions& options, const FrameList& frames);

// The time from one frame to the next at `fps` frames a second.
std::chrono::microseconds FrameInterval(int fps);

} // namespace nightglow::live
