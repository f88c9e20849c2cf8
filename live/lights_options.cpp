/*
 * Turns the command line's options for the lights into a LightsOptions, one argument at a time. A
 * caller offers each argument to TakeLightsOption, which writes what it recognises and leaves the
 * rest to the caller, while bad values end in a UsageError that quotes the text. CheckMatrix
 * belongs after the last argument, because the matrix's size is the product of two options that
 * may come in either order.
 */
#include "live/lights_options.h"

#include "core/program_options.h"

#include <charconv>
#include <string>

namespace nightglow::live {

namespace {

// A decimal number with an optional minus sign, in [low, high].
int SignedNumber(std::string_view text, int low, int high, const char* what)
{
    int value = 0;
    // from_chars skips no spaces and takes no plus sign, and it stops at the first character that
    // does not fit. Comparing `end` with the text's end therefore refuses "3x", which would
    // otherwise pass as 3. A number too big for an int comes back as an error, not as a wrapped
    // value.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw UsageError(std::string("invalid ") + what + " '" + std::string(text) + "' (" + std::to_string(low)
                         + " to " + std::to_string(high) + ")");
    return value;
}

// Two numbers around a separator: "41x20", "3,-1".
std::pair<std::string_view, std::string_view> Pair(std::string_view text, char separator, const char* what)
{
    // Only the first separator splits, and the rest stays in the second half: "1,2,3" gives "1"
    // and "2,3", which SignedNumber then refuses at its second comma. Either half may be empty, so
    // the number parsers have to deal with that.
    const auto at = text.find(separator);
    if (at == std::string_view::npos)
        throw UsageError(std::string("invalid ") + what + " '" + std::string(text) + "'");
    return {text.substr(0, at), text.substr(at + 1)};
}

double Gamma(const std::string& text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The range is written as a negated "inside" test because from_chars also reads "nan": every
    // comparison with it is false, so it is refused here, where `value < 0.1 || value > 5.0` would
    // let it through.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !(value >= 0.1 && value <= 5.0))
        throw UsageError("invalid gamma '" + text + "' (0.1 to 5, 1 for none)");
    return value;
}

Corner FirstCorner(const std::string& text, const char* what)
{
    struct Name {
        const char* name;
        Corner corner;
    };
    // Names must match exactly, in lower case; `what` tells the user which of the two corner
    // options was wrong.
    for (const Name n : {Name{"top-left", Corner::topLeft}, Name{"top-right", Corner::topRight},
                         Name{"bottom-left", Corner::bottomLeft}, Name{"bottom-right", Corner::bottomRight}})
        if (text == n.name)
            return n.corner;
    throw UsageError("invalid " + std::string(what) + " '" + text
                     + "' (top-left, top-right, bottom-left or bottom-right)");
}

} // namespace

// Returns true when the argument was one of these options. Each match overwrites its field, so the
// last of a repeated option wins. The switches without a value can only turn a setting on.
bool TakeLightsOption(int argc, char** argv, int& i, std::string_view arg, LightsOptions& options)
{
    WiringLayout& layout = options.layout;
    // Holds `i` by reference, so OptionValue works on the caller's own position in argv.
    const auto value = [&](std::string_view name) { return OptionValue(argc, argv, i, name); };
    if (arg == "--columns") {
        layout.columns = true;
    } else if (arg == "--serpentine") {
        layout.serpentine = true;
    } else if (arg == "--panel-columns") {
        layout.panels.chain.columns = true;
    } else if (arg == "--panel-serpentine") {
        layout.panels.chain.serpentine = true;
    } else if (auto v = value("--brightness")) {
        // 0 is allowed and makes every entry of LightMapping's table 0, so all lights stay dark.
        options.brightness = NumberInRange(*v, 0, 100, "brightness");
    } else if (auto v = value("--gamma")) {
        options.gamma = Gamma(*v);
    } else if (auto v = value("--size")) {
        const auto [w, h] = Pair(*v, 'x', "size");
        layout.width = NumberInRange(w, 1, WiringLayout::kMaxSide, "width");
        layout.height = NumberInRange(h, 1, WiringLayout::kMaxSide, "height");
    } else if (auto v = value("--panels")) {
        const auto [c, r] = Pair(*v, 'x', "panels");
        layout.panels.across = NumberInRange(c, 1, WiringLayout::kMaxSide, "panels across");
        layout.panels.down = NumberInRange(r, 1, WiringLayout::kMaxSide, "panels down");
    } else if (auto v = value("--first")) {
        layout.first = FirstCorner(*v, "first light");
    } else if (auto v = value("--panel-first")) {
        layout.panels.chain.first = FirstCorner(*v, "first panel");
    } else if (auto v = value("--rotate")) {
        // Comparing the text itself keeps out spellings such as "090" or "+90", and leaves stoi
        // nothing it could throw on.
        if (*v != "0" && *v != "90" && *v != "180" && *v != "270")
            throw UsageError("invalid rotation '" + *v + "' (0, 90, 180 or 270)");
        layout.rotation = std::stoi(*v);
    } else if (auto v = value("--offset")) {
        const auto [x, y] = Pair(*v, ',', "offset");
        // Both numbers are read before the assignment, so a bad row leaves the offset as it was.
        // Negative values are valid: a column of -2 starts the grid two lights in from the
        // matrix's left edge.
        layout.offset =
            WiringLayout::Offset{SignedNumber(x, -WiringLayout::kMaxSide, WiringLayout::kMaxSide, "offset column"),
                                 SignedNumber(y, -WiringLayout::kMaxSide, WiringLayout::kMaxSide, "offset row")};
    } else {
        // Nothing in `options` has changed here, so the caller can try the argument as one of its
        // own.
        return false;
    }
    return true;
}

void CheckMatrix(const WiringLayout& layout)
{
    // Each factor is at most kMaxSide, so the products fit.
    const long long width = static_cast<long long>(layout.width) * layout.panels.across;
    // Panels multiply the sides: 2x3 panels of 41x20 make a matrix of 82x60, which is 4920 lights.
    const long long height = static_cast<long long>(layout.height) * layout.panels.down;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // The sides are tested as well as the area, so a strip one light high is held to kMaxSide too.
    if (width > WiringLayout::kMaxSide || height > WiringLayout::kMaxSide || width * height > WiringLayout::kMaxLights)
        throw UsageError("a matrix of " + size + " has more than 65536 lights");
}

const char* LightsOptionsHelp()
{
    // Defaults and limits are repeated here as plain text, such as LightMapping's 50 per cent and
    // 2.2, so a change to one of them has to be made here as well.
    return "      --size WxH      a panel's lights across and down (default 41x20)\n"
           "      --first CORNER  where a panel's first light is: top-left (default),\n"
           "                      top-right, bottom-left or bottom-right\n"
           "      --columns       wired column by column (default: row by row)\n"
           "      --serpentine    every second row (or column) runs back\n"
           "      --panels CxR    a matrix of C x R panels, each of --size and wired alike,\n"
           "                      chained one after another (default 1x1); the matrix is\n"
           "                      (C x W) x (R x H) lights\n"
           "      --panel-first CORNER  the first panel of the chain (default top-left)\n"
           "      --panel-columns       panels chained column by column (default: row by row)\n"
           "      --panel-serpentine    every second row (or column) of panels runs back\n"
           "      --rotate D      turn the light grid clockwise by 0, 90, 180 or 270 degrees\n"
           "                      first; --size and --offset refer to the turned grid\n"
           "      --offset X,Y    the grid's column and row (0-based) shown at the matrix's\n"
           "                      top-left light (default: centred, rounding down)\n"
           "      --brightness P  the lights' brightness cap, 0 to 100 per cent (default 50)\n"
           "      --gamma G       gamma, 0.1 to 5 (default 2.2; 1 for none)\n";
}

} // namespace nightglow::live
