/*
 * Turns nightglow-send's command line into SendOptions and holds its usage and help texts.
 * ParseSendOptions first walks the arguments, storing each option as it comes, and then checks
 * whatever depends on several of them, because they may be given in any order. The universe
 * options wait in their own optionals until the walk is over, since a later --to replaces the
 * whole target. Errors about the target are rethrown as UsageError, so they end like any other bad
 * option.
 */
#include "live/send_options.h"

#include "core/error.h"

#include <string_view>

namespace nightglow::live {

namespace {

// The scene is not read yet when --frames is parsed, so this is only a ceiling; SendMain checks
// the last frame against the real count. It fits a 32-bit int, which keeps Send's last - first + 1
// from overflowing.
constexpr int kMaxFrame = 1'000'000'000;

} // namespace

SendOptions ParseSendOptions(int argc, char** argv)
{
    SendOptions options;
    bool haveTarget = false;
    // True when the argument was one of this program's options, false to leave it to
    // WalkCommandLine. `i` is a reference because an option whose value is the next argument has
    // to move past it.
    const auto option = [&](int& i, std::string_view arg) {
        const auto value = [&](std::string_view name) { return OptionValue(argc, argv, i, name); };
        if (arg == "--loop") {
            // The condition has already stored the option, so the empty body only ends the chain
            // and lets the lambda return true.
            options.loop = true;
        } else if (TakeLightsOption(argc, argv, i, arg, options.lights)) {
        } else if (arg == "--test-pattern") {
            options.testPattern = TestPattern::walk;
        } else if (arg.starts_with("--test-pattern=")) {
            // The pattern's name is taken only when joined by '=': "--test-pattern=grid" gives
            // "grid", and "--test-pattern=" gives empty text. In "--test-pattern grid" the second
            // word is not consumed here.
            options.testPattern = TestPatternNamed(arg.substr(arg.find('=') + 1));
            if (!options.testPattern)
                throw UsageError("invalid test pattern '" + std::string(arg.substr(arg.find('=') + 1))
                                 + "' (walk, grid or corners)");
        } else if (arg == "--dry-run") {
            options.dryRun = true;
        } else if (auto v = value("--to")) {
            try {
                options.target = ParseTarget(*v);
            } catch (const Error& e) {
                throw UsageError(e.what());
            }
            // Target is a plain member with a default value, so it cannot show by itself whether
            // --to was given.
            haveTarget = true;
        } else if (auto v = value("--fps")) {
            // The lower bound of 1 also protects FrameInterval, which divides by this number: 50
            // gives 20,000 microseconds a frame, 100 gives 10,000.
            options.fps = NumberInRange(*v, 1, 100, "frame rate");
        } else if (auto v = value("--frames")) {
            options.frames = ParseFrameRange(*v, kMaxFrame);
        } else if (auto v = value("--universe-size")) {
            options.universeSize = NumberInRange(*v, 510, 512, "universe size");
            // The range above admits 510, 511 and 512; the middle one is refused separately.
            if (*options.universeSize == 511)
                throw UsageError("invalid universe size '511' (510 or 512)");
        } else if (auto v = value("--start-channel")) {
            options.startChannel = NumberInRange(*v, 1, 512, "start channel");
        } else if (auto v = value("--timeout")) {
            options.timeout = static_cast<std::uint8_t>(NumberInRange(*v, 1, 255, "timeout"));
        } else {
            return false;
        }
        return true;
    };
    // When the walk returns false the options go back at once, without the checks below, so a
    // caller must not count on a target or a scene being set.
    if (!WalkCommandLine(argc, argv, options, OneSceneFile(options.scene), option))
        return options;

    if (!haveTarget)
        throw UsageError("no target given (--to ddp://HOST, e131://HOST/UNIVERSE, artnet://HOST/N.S.U or wled://HOST)");
    if (options.testPattern && !options.scene.empty())
        throw UsageError("the test pattern takes no scene");
    // With the test above, exactly one source of frames remains: a scene or the pattern. SendMain
    // relies on this when it reads a scene whenever no pattern is set.
    if (!options.testPattern && options.scene.empty())
        throw UsageError("no scene file given");
    if (options.testPattern && options.frames)
        throw UsageError("--frames is for scenes, not the test pattern");
    // Comes before CheckTargetFits, so that the light count passed there belongs to a matrix of
    // accepted size.
    CheckMatrix(options.lights.layout);
    // Entered only when one of the two was given, so other protocols are not refused for options
    // nobody used.
    if (options.universeSize || options.startChannel) {
        if (options.target.protocol != Protocol::e131 && options.target.protocol != Protocol::artnet)
            throw UsageError("--universe-size and --start-channel are for E1.31 and Art-Net");
        // An option left out takes its default. With --start-channel 4 alone the size is 510: 200
        // lights make 600 bytes, which after three leading zeros fill 603 slots, so UniverseSlots
        // spreads them over two universes, 510 slots and 93.
        options.target.channels.size = static_cast<std::size_t>(options.universeSize.value_or(510));
        options.target.channels.start = static_cast<std::size_t>(options.startChannel.value_or(1));
    }
    try {
        // Has to follow the channel assignments, so that the check sees the target as it will be
        // used.
        CheckTargetFits(options.target, options.lights.layout.Lights());
    } catch (const Error& e) {
        throw UsageError(e.what());
    }
    return options;
}

const char* SendUsageText()
{
    return "Usage: nightglow-send SCENE.ngq --to URL [--fps N] [--loop] [--frames A-B]\n"
           "                      [--brightness PERCENT] [--gamma G] [--size WxH] [--first CORNER]\n"
           "                      [--columns] [--serpentine] [--panels CxR] [--panel-first CORNER]\n"
           "                      [--panel-columns] [--panel-serpentine] [--rotate DEGREES]\n"
           "                      [--offset X,Y] [--universe-size 510|512] [--start-channel N]\n"
           "                      [--timeout SECONDS] [--dry-run]\n"
           "       nightglow-send --test-pattern[=walk|grid|corners] --to URL [OPTION]...\n"
           "Try 'nightglow-send --help' for more information.\n";
}

// The ranges and defaults in this text are typed by hand; a change to the limits in
// ParseSendOptions or the defaults in SendOptions must be repeated here.
std::string SendHelpText()
{
    // Starting from a std::string makes the + signs work, as two character pointers cannot be
    // added. LightsOptionsHelp ends in a newline, so the next option begins on its own line.
    return std::string("Usage: nightglow-send SCENE.ngq --to URL [OPTION]...\n"
           "Plays a Nightglow scene on an LED matrix over the network.\n"
           "SCENE.ngq is a scene file, or - to read the scene from standard input.\n"
           "\n"
           "  --to URL            where the lights are:\n"
           "                        ddp://HOST[:PORT]                      DDP (the default; port 4048)\n"
           "                        e131://HOST[:PORT][/UNIVERSE]          E1.31 (sACN) from UNIVERSE (1)\n"
           "                        artnet://HOST[:PORT][/NET.SUBNET.UNIVERSE] Art-Net (0.0.0)\n"
           "                        wled://HOST[:PORT]                     WLED realtime (port 21324)\n"
           "                      an E1.31 HOST in 239.255.0.0/16 sends each universe to its\n"
           "                      own multicast group\n"
           "      --fps N         frames per second, 1 to 100 (default 50)\n"
           "      --loop          play the scene (or the test pattern) again and again\n"
           "      --frames A-B    only frames A to B, inclusive (1-based)\n")
           + LightsOptionsHelp() +
           "      --universe-size N  E1.31 and Art-Net: the channels of a universe the lights fill,\n"
           "                      510 (the default: 170 whole lights) or 512 (a light's three\n"
           "                      channels may span two universes)\n"
           "      --start-channel N  E1.31 and Art-Net: the first light's first channel in the\n"
           "                      first universe, 1 (the default) to the universe size; the\n"
           "                      channels before it are sent as 0\n"
           "      --timeout S     WLED: seconds without packets before the matrix goes back to\n"
           "                      its own effects, 1 to 255 (default 2)\n"
           "      --test-pattern[=PATTERN]  instead of a scene, a pattern that checks the wiring:\n"
           "                      walk (the default): one light at a time in wiring order,\n"
           "                        to find the strip's path;\n"
           "                      grid: one light at a time, row by row from the matrix's\n"
           "                        top-left light: it runs left to right, top to bottom\n"
           "                        exactly when the wiring options are right;\n"
           "                      corners: five seconds of a still picture, top-left red,\n"
           "                        top-right green, bottom-left blue, bottom-right white,\n"
           "                        and a yellow arrow pointing up\n"
           "      --dry-run       print the packets instead of sending them\n"
           "  -h, --help          show this help and exit\n"
           "      --version       show the version and exit\n"
           "\n"
           "SIGINT, SIGTERM or SIGHUP (its terminal closing) turns the lights black (and hands\n"
           "a WLED matrix back) and ends the show.\n"
           "Exit status: 0 done, 1 the scene cannot be read or is empty, the host cannot be\n"
           "found, or packets could not be delivered, 2 a bad option or range; 130, 143 or 129\n"
           "(128 + the signal) when SIGINT, SIGTERM or SIGHUP ended the show.\n";
}

} // namespace nightglow::live
