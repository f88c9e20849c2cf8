/*
 * Turns the command line into a Mode and, for the paced shows, into LentOptions. SelectMode looks
 * at the first parameter and at whether a lender's window is set; ParseLentOptions later walks the
 * same argv for the values. Nothing is printed here: a bad value becomes text in the options'
 * error, which the caller reports.
 */
#include "saver/modes.h"

#include "core/error.h"
#include "saver/lights_mirror.h"

#include <charconv>
#include <limits>
#include <string>

namespace nightglow::saver {

namespace {

std::string_view FirstParameter(int argc, const char* const* argv)
{
    return argc > 1 && argv[1] ? std::string_view(argv[1]) : std::string_view();
}

bool IsWindowIdSwitch(std::string_view word)
{
    return word == "--window-id" || word == "-window-id";
}

// The whole text must be the number: "12x" stops at the x and gives nothing, as do empty text, a
// leading space or plus sign, and a value too large for T.
template <typename T>
std::optional<T> ParseNumber(std::string_view text, int base)
{
    T value{};
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || error != std::errc() || at != end)
        return std::nullopt;
    return value;
}

} // namespace

Mode SelectMode(std::string_view firstParameter)
{
    std::string upper(firstParameter);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (upper == "/A")
        return Mode::SetPassword;
    if (upper == "/P")
        return Mode::Preview;
    if (upper == "/C")
        return Mode::Configure;
    return Mode::Play;
}

Mode SelectMode(int argc, const char* const* argv, const char* lenderWindow)
{
    const std::string_view first = FirstParameter(argc, argv);
    if (first == "--help")
        return Mode::Help;
    if (first == "--version")
        return Mode::Version;
    // Asked for by name, so before whatever a screen-saver program may have set.
    if (first == "--fullscreen" || first == "-fullscreen")
        return Mode::FullScreen;
    if (first == "--window" || first == "-window")
        return Mode::OwnWindow;
    const Mode mode = SelectMode(first);
    if (mode != Mode::Play)
        return mode;
    if (first == "--root" || first == "-root")
        return Mode::LentWindow;
    if (IsWindowIdSwitch(first))
        return Mode::LentWindow; // a bad id is a usage error there, never the full-screen player
    // Being set is enough: an empty variable also selects LentWindow, and ParseLentOptions then
    // reports it as no window id.
    return lenderWindow ? Mode::LentWindow : Mode::Play;
}

std::optional<std::uint32_t> ParseWindowId(std::string_view text)
{
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    // The prefix is cut off because from_chars does not take "0x" even in base 16; a bare "0x"
    // leaves empty text and fails.
    const auto id = ParseNumber<std::uint32_t>(hex ? text.substr(2) : text, hex ? 16 : 10);
    if (!id || *id == 0)
        return std::nullopt;
    return id;
}

LentOptions ParseLentOptions(int argc, const char* const* argv, const char* lenderWindow)
{
    LentOptions options;
    // Keeps the first complaint; later ones are dropped.
    const auto bad = [&options](std::string message) {
        if (options.error.empty())
            options.error = std::move(message);
    };
    if (IsWindowIdSwitch(FirstParameter(argc, argv))) {
        const std::string value = argc > 2 && argv[2] ? argv[2] : "";
        options.window = ParseWindowId(value);
        if (!options.window)
            bad("--window-id takes a window id, decimal or 0x hexadecimal: \"" + value + "\"");
    }
    // Stops one short of the end, since each option needs a value after it. With "--window-id 0x2a
    // --speed 5000", i goes from 1 to 3, where --speed takes 5000.
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view word = argv[i];
        const char* value = argv[i + 1];
        if (i == 1) {
            if (IsWindowIdSwitch(word))
                ++i;  // its id, taken above
            continue; // the first parameter is the mode's
        } else if (word == "--file") {
            options.file = value;
        } else if (word == "--speed") {
            options.speed = ParseNumber<std::int32_t>(value, 10);
            if (!options.speed)
                bad("--speed takes a whole number: " + std::string(value));
        } else if (word == "--send") {
            try {
                const live::Target target = live::ParseTarget(value);
                live::CheckTargetFits(target, LightsMirror::Lights());
                // Reached only when both calls above return, so a target that was refused is never
                // stored.
                options.send = target;
            } catch (const Error& e) {
                bad(e.what());
            }
        } else {
            continue;
        }
        // Steps over the value, so one spelled like an option is not read as one. A repeated
        // option replaces the earlier value.
        ++i;
    }
    // Left out, it would show the show on the screen only, which nobody asked for.
    if (argc > 2 && argv[argc - 1] && std::string_view(argv[argc - 1]) == "--send")
        bad("--send takes a URL: ddp://HOST, e131://HOST/UNIVERSE, artnet://HOST/N.S.U or wled://HOST");
    if (!options.window && lenderWindow) {
        options.window = ParseWindowId(lenderWindow);
        if (!options.window)
            bad("XSCREENSAVER_WINDOW is no window id: " + std::string(lenderWindow));
    }
    return options;
}

} // namespace nightglow::saver
