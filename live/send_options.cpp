#include "live/send_options.h"

#include "core/error.h"

#include <charconv>
#include <string_view>

namespace nightglow::live {

namespace {

constexpr int kMaxFrame = 1'000'000'000;

// A decimal number with an optional minus sign, in [low, high].
int SignedNumber(std::string_view text, int low, int high, const char* what)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw UsageError(std::string("invalid ") + what + " '" + std::string(text) + "' (" + std::to_string(low)
                         + " to " + std::to_string(high) + ")");
    return value;
}

// Two numbers around a separator: "41x20", "3,-1".
std::pair<std::string_view, std::string_view> Pair(std::string_view text, char separator, const char* what)
{
    const auto at = text.find(separator);
    if (at == std::string_view::npos)
        throw UsageError(std::string("invalid ") + what + " '" + std::string(text) + "'");
    return {text.substr(0, at), text.substr(at + 1)};
}

double Gamma(const std::string& text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !(value >= 0.1 && value <= 5.0))
        throw UsageError("invalid gamma '" + text + "' (0.1 to 5, 1 for none)");
    return value;
}

Corner FirstCorner(const std::string& text)
{
    struct Name {
        const char* name;
        Corner corner;
    };
    for (const Name n : {Name{"top-left", Corner::topLeft}, Name{"top-right", Corner::topRight},
                         Name{"bottom-left", Corner::bottomLeft}, Name{"bottom-right", Corner::bottomRight}})
        if (text == n.name)
            return n.corner;
    throw UsageError("invalid first light '" + text + "' (top-left, top-right, bottom-left or bottom-right)");
}

} // namespace

SendOptions ParseSendOptions(int argc, char** argv)
{
    SendOptions options;
    bool haveTarget = false;
    const auto option = [&](int& i, std::string_view arg) {
        const auto value = [&](std::string_view name) { return OptionValue(argc, argv, i, name); };
        if (arg == "--loop") {
            options.loop = true;
        } else if (arg == "--columns") {
            options.layout.columns = true;
        } else if (arg == "--serpentine") {
            options.layout.serpentine = true;
        } else if (arg == "--test-pattern") {
            options.testPattern = true;
        } else if (arg == "--dry-run") {
            options.dryRun = true;
        } else if (auto v = value("--to")) {
            try {
                options.target = ParseTarget(*v);
            } catch (const Error& e) {
                throw UsageError(e.what());
            }
            haveTarget = true;
        } else if (auto v = value("--fps")) {
            options.fps = NumberInRange(*v, 1, 100, "frame rate");
        } else if (auto v = value("--frames")) {
            options.frames = ParseFrameRange(*v, kMaxFrame);
        } else if (auto v = value("--brightness")) {
            options.brightness = NumberInRange(*v, 0, 100, "brightness");
        } else if (auto v = value("--gamma")) {
            options.gamma = Gamma(*v);
        } else if (auto v = value("--size")) {
            const auto [w, h] = Pair(*v, 'x', "size");
            options.layout.width = NumberInRange(w, 1, WiringLayout::kMaxSide, "width");
            options.layout.height = NumberInRange(h, 1, WiringLayout::kMaxSide, "height");
            if (options.layout.Lights() > WiringLayout::kMaxLights)
                throw UsageError("a matrix of " + *v + " has more than 65536 lights");
        } else if (auto v = value("--first")) {
            options.layout.first = FirstCorner(*v);
        } else if (auto v = value("--rotate")) {
            if (*v != "0" && *v != "90" && *v != "180" && *v != "270")
                throw UsageError("invalid rotation '" + *v + "' (0, 90, 180 or 270)");
            options.layout.rotation = std::stoi(*v);
        } else if (auto v = value("--offset")) {
            const auto [x, y] = Pair(*v, ',', "offset");
            options.layout.offset = WiringLayout::Offset{
                SignedNumber(x, -WiringLayout::kMaxSide, WiringLayout::kMaxSide, "offset column"),
                SignedNumber(y, -WiringLayout::kMaxSide, WiringLayout::kMaxSide, "offset row")};
        } else if (auto v = value("--timeout")) {
            options.timeout = static_cast<std::uint8_t>(NumberInRange(*v, 1, 255, "timeout"));
        } else {
            return false;
        }
        return true;
    };
    if (!WalkCommandLine(argc, argv, options, OneSceneFile(options.scene), option))
        return options;

    if (!haveTarget)
        throw UsageError("no target given (--to ddp://HOST, e131://HOST/UNIVERSE, artnet://HOST/N.S.U or wled://HOST)");
    if (options.testPattern && !options.scene.empty())
        throw UsageError("the test pattern takes no scene");
    if (!options.testPattern && options.scene.empty())
        throw UsageError("no scene file given");
    if (options.testPattern && options.frames)
        throw UsageError("--frames is for scenes, not the test pattern");
    try {
        CheckTargetFits(options.target, options.layout.Lights());
    } catch (const Error& e) {
        throw UsageError(e.what());
    }
    return options;
}

const char* SendUsageText()
{
    return "Usage: nightglow-send SCENE.ngq --to URL [--fps N] [--loop] [--frames A-B]\n"
           "                      [--brightness PERCENT] [--gamma G] [--size WxH] [--first CORNER]\n"
           "                      [--columns] [--serpentine] [--rotate DEGREES] [--offset X,Y]\n"
           "                      [--timeout SECONDS] [--dry-run]\n"
           "       nightglow-send --test-pattern --to URL [OPTION]...\n"
           "Try 'nightglow-send --help' for more information.\n";
}

std::string SendHelpText()
{
    return "Usage: nightglow-send SCENE.ngq --to URL [OPTION]...\n"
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
           "      --frames A-B    only frames A to B, inclusive (1-based)\n"
           "      --brightness P  the lights' brightness cap, 0 to 100 per cent (default 50)\n"
           "      --gamma G       gamma, 0.1 to 5 (default 2.2; 1 for none)\n"
           "      --size WxH      the matrix's lights across and down (default 41x20)\n"
           "      --first CORNER  where the first light is: top-left (default), top-right,\n"
           "                      bottom-left or bottom-right\n"
           "      --columns       wired column by column (default: row by row)\n"
           "      --serpentine    every second row (or column) runs back\n"
           "      --rotate D      turn the light grid clockwise by 0, 90, 180 or 270 degrees\n"
           "                      first; --size and --offset refer to the turned grid\n"
           "      --offset X,Y    the grid's column and row (0-based) shown at the matrix's\n"
           "                      top-left light (default: centred, rounding down)\n"
           "      --timeout S     WLED: seconds without packets before the matrix goes back to\n"
           "                      its own effects, 1 to 255 (default 2)\n"
           "      --test-pattern  a walking light, one light at a time in wiring order\n"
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
