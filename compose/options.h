#pragma once

#include "compose/banner.h"
#include "compose/picture_import.h"
#include "core/effects.h"
#include "core/frame_limit.h"
#include "core/program_options.h"

#include <stdexcept>
#include <string>

namespace nightglow::compose {

inline constexpr const char* kProgramName = "nightglow-compose";
inline constexpr int kMaxSeed = 2'147'483'647;
// The pace the players show a scene at, and a banner held long enough to read at it
// (about 17 lights a second).
inline constexpr int kCommandLineFps = 50;
inline constexpr int kCommandLineHold = 3;

enum class Command { none, text, import, effect, effects };

struct Options : CommonOptions {
    Command command = Command::none;
    std::string input;  // the text, the picture's path or the effect's name
    std::string output; // a path, or "-" for standard output
    std::string font = kDefaultFont;
    BannerOptions banner = [] {
        BannerOptions held;
        held.hold = kCommandLineHold;
        return held;
    }();
    bool clearBackground = true; // with `over`, unless a background was asked for
    ImportOptions import{.fps = kCommandLineFps};
    EffectOptions effect;
    std::string over; // the scene a text or a picture is laid over, or nothing
    bool repeat = false; // with `over`: the new frames loop over the whole scene
};

using nightglow::UsageError; // status 2, with the usage

Options ParseOptions(int argc, char** argv);

// A lamp's letter (A … I, either case) or its name (black, white, …); nothing else.
std::optional<char> LampLetterFromText(std::string_view text);

// "2", "0.5", "1.25": hundredths, from 0.1 to 10.
int SpeedFromText(std::string_view text);

const char* UsageText();
std::string HelpText();
// The effects, one a line: the name and what it shows.
std::string EffectList();

} // namespace nightglow::compose
