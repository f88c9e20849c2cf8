#pragma once

#include "core/frame_list.h"
#include "live/send_options.h"

namespace nightglow::live {

// nightglow-send: parses the command line, reads the scene, plays it to the lights.
int SendMain(int argc, char** argv);

// Plays `frames` (empty for the test pattern) to the target, paced on fixed deadlines, until the
// last frame, or for ever with --loop, or until SIGINT or SIGTERM, which turn the lights black
// first. With --dry-run it prints each frame's packets at once instead. Returns the exit status.
int Send(const SendOptions& options, const FrameList& frames);

} // namespace nightglow::live
