/*
 * Checks, table by table, how the command line and the value of XSCREENSAVER_WINDOW are turned
 * into a mode and into options. SelectMode looks at the first parameter and decides what the
 * program does; ParseLentOptions then reads the window, file, speed and send target from the same
 * arguments. The two share the work on bad input: a malformed window id still selects the
 * lent-window mode, and ParseLentOptions is what reports it, as a text in its error field. Both
 * get the environment's value as an argument, nullptr for unset, so the tests need not touch the
 * real environment.
 */
#include "saver/modes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nightglow::saver {
namespace {

// The first parameter must equal a switch as a whole, apart from the case of its ASCII letter.
// Whatever is not recognised plays the show, as does having no parameter.
TEST(SelectMode, takesTheWholeFirstParameterUpperCasedInAsciiOnly)
{
    struct Case {
        std::vector<const char*> argv;
        Mode mode;
    };
    // An added colon, a space on either side, another dash or a missing slash makes a different
    // word, so these rows play. What follows a recognised switch, such as 1234, does not change
    // the mode. The last row has not even a program name, so the count is 0 and no argument may be
    // read.
    const Case cases[] = {
        {{"nightglow-saver"}, Mode::Play},
        {{"nightglow-saver", "/s"}, Mode::Play},
        {{"nightglow-saver", "/S"}, Mode::Play},
        {{"nightglow-saver", "/a"}, Mode::SetPassword},
        {{"nightglow-saver", "/A", "1234"}, Mode::SetPassword},
        {{"nightglow-saver", "/p", "1234"}, Mode::Preview},
        {{"nightglow-saver", "/P"}, Mode::Preview},
        {{"nightglow-saver", "/c"}, Mode::Configure},
        {{"nightglow-saver", "/C", "1234"}, Mode::Configure},
        {{"nightglow-saver", "/c:1234"}, Mode::Play},
        {{"nightglow-saver", "/p:1234"}, Mode::Play},
        {{"nightglow-saver", " /c"}, Mode::Play},
        {{"nightglow-saver", "/c "}, Mode::Play},
        {{"nightglow-saver", "c"}, Mode::Play},
        {{"nightglow-saver", "-c"}, Mode::Play},
        {{"nightglow-saver", ""}, Mode::Play},
        {{"nightglow-saver", "1234", "/c"}, Mode::Play},
        // Only a to z are upper-cased: a dotless i or a fullwidth C is no switch.
        {{"nightglow-saver", "/\xC4\xB1"}, Mode::Play},
        {{"nightglow-saver", "/\xEF\xBD\x83"}, Mode::Play},
        {{}, Mode::Play},
    };
    for (const Case& c : cases) {
        // Rows without a first parameter are named "(none)", as argv[1] must not be read there.
        SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "(none)");
        // The vectors have no null pointer behind the last argument, unlike the argv of main, so
        // SelectMode has to go by the count and not look for an end mark.
        EXPECT_EQ(SelectMode(static_cast<int>(c.argv.size()), c.argv.data(), nullptr), c.mode);
    }
}

// A lent window changes only what would otherwise be Play: with XSCREENSAVER_WINDOW set, no
// parameter or /s draws in the lent window, while a mode asked for by another switch stays as it
// is.
TEST(SelectMode, playsInALentWindowWhenAScreenSaverProgramNamesOne)
{
    struct Case {
        std::vector<const char*> argv;
        const char* lenderWindow; // XSCREENSAVER_WINDOW, nullptr when unset
        Mode mode;
    };
    // The long options are matched in their exact case, unlike the slash switches: --ROOT,
    // --FULLSCREEN and --HELP are unknown words and play. Root, window-id, fullscreen and window
    // may have one dash or two. The ids 0x1e00007 and 31457287 are the same number.
    const Case cases[] = {
        {{"nightglow-saver", "--root"}, nullptr, Mode::LentWindow},
        {{"nightglow-saver", "-root"}, nullptr, Mode::LentWindow},
        {{"nightglow-saver", "-window-id", "0x1e00007"}, nullptr, Mode::LentWindow},
        {{"nightglow-saver", "--window-id", "31457287"}, nullptr, Mode::LentWindow},
        // A bad id or none is still the lent-window mode, which refuses it: never the player.
        {{"nightglow-saver", "--window-id"}, nullptr, Mode::LentWindow},
        {{"nightglow-saver", "--window-id", "0x"}, nullptr, Mode::LentWindow},
        {{"nightglow-saver", "-window-id", "window"}, nullptr, Mode::LentWindow},
        // Only as the first parameter.
        {{"nightglow-saver", "/s", "--window-id", "0x1e00007"}, nullptr, Mode::Play},
        {{"nightglow-saver", "--ROOT"}, nullptr, Mode::Play},
        {{"nightglow-saver", "/s", "--root"}, nullptr, Mode::Play},
        {{"nightglow-saver"}, "0x1e00007", Mode::LentWindow},
        {{"nightglow-saver", "/s"}, "0x1e00007", Mode::LentWindow},
        {{"nightglow-saver", "--root"}, "0x1e00007", Mode::LentWindow},
        {{"nightglow-saver", "/c"}, "0x1e00007", Mode::Configure},
        {{"nightglow-saver", "/p"}, "0x1e00007", Mode::Preview},
        {{"nightglow-saver", "/A"}, "0x1e00007", Mode::SetPassword},
        // Help and version end at once whatever lends a window; only as the first parameter.
        {{"nightglow-saver", "--help"}, nullptr, Mode::Help},
        {{"nightglow-saver", "--version"}, "0x1e00007", Mode::Version},
        {{"nightglow-saver", "/s", "--help"}, nullptr, Mode::Play},
        // A show in a window of its own, asked for by name: also under a screen-saver program.
        {{"nightglow-saver", "--fullscreen", "--file", "a.ngq"}, nullptr, Mode::FullScreen},
        {{"nightglow-saver", "-fullscreen"}, "0x1e00007", Mode::FullScreen},
        {{"nightglow-saver", "--window"}, nullptr, Mode::OwnWindow},
        {{"nightglow-saver", "-window"}, "0x1e00007", Mode::OwnWindow},
        {{"nightglow-saver", "--FULLSCREEN"}, nullptr, Mode::Play},
        {{"nightglow-saver", "/s", "--fullscreen"}, nullptr, Mode::Play},
        {{"nightglow-saver", "--HELP"}, nullptr, Mode::Play},
    };
    for (const Case& c : cases) {
        // The environment's value belongs in the trace because the same arguments occur with and
        // without it, with different modes.
        SCOPED_TRACE(std::string(c.argv.size() > 1 ? c.argv[1] : "(none)") + " with XSCREENSAVER_WINDOW "
                     + (c.lenderWindow ? c.lenderWindow : "unset"));
        EXPECT_EQ(SelectMode(static_cast<int>(c.argv.size()), c.argv.data(), c.lenderWindow), c.mode);
    }
}

// Options are read from the second parameter on, since the first one is the mode's. The exception
// is a window id, which counts only when --window-id is that first parameter.
TEST(ParseLentOptions, takesTheWindowAndOverridesFromTheCommandLine)
{
    struct Case {
        const char* name;
        std::vector<const char*> argv;
        const char* lenderWindow;
        // Stays nullopt without an error when neither the command line nor the lender names a
        // window, as with --root alone.
        std::optional<std::uint32_t> window;
        std::optional<std::string> file;
        std::optional<std::int32_t> speed;
        // Empty when the arguments were accepted.
        std::string error;
    };
    // In firstParameterIsNoOption the --file stands in the mode's place, so its path is ignored
    // and only the lender's window 7 is taken. Unknown words such as -x are passed over, and of
    // two speeds the later -3 wins, with no lower limit applied here. A --file without a value is
    // dropped silently. The speed 4294967296 is 2 to the power of 32: cut to 32 bits it would
    // become 0, so it must be refused, not shortened.
    const Case cases[] = {
        {"rootAlone", {"s", "--root"}, nullptr, std::nullopt, std::nullopt, std::nullopt, ""},
        {"rootTakesTheLendersWindow", {"s", "--root"}, "0x1e00007", 0x1e00007, std::nullopt, std::nullopt, ""},
        {"windowIdBeatsTheLenders", {"s", "-window-id", "0x1E00007"}, "12", 0x1e00007, std::nullopt, std::nullopt, ""},
        {"decimalWindowId", {"s", "--window-id", "4242"}, nullptr, 4242, std::nullopt, std::nullopt, ""},
        {"upperCaseHexPrefix", {"s", "--root"}, "0X1E00007", 0x1e00007, std::nullopt, std::nullopt, ""},
        {"fileAndSpeedAnywhereAfter",
         {"s", "--root", "-x", "--speed", "5000", "--file", "/a b.ngq"},
         nullptr,
         std::nullopt,
         "/a b.ngq",
         5000,
         ""},
        {"lastOneWins",
         {"s", "--root", "--speed", "20000", "--speed", "-3"},
         nullptr,
         std::nullopt,
         std::nullopt,
         -3,
         ""},
        {"firstParameterIsNoOption", {"s", "--file", "/x.ngq"}, "7", 7, std::nullopt, std::nullopt, ""},
        {"windowIdOnlyFirst",
         {"s", "--root", "--window-id", "5"},
         nullptr,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         ""},
        {"windowIdsValueIsNoOption", {"s", "--window-id", "9", "--speed", "7"}, nullptr, 9, std::nullopt, 7, ""},
        {"valueMissingAtTheEnd", {"s", "--root", "--file"}, nullptr, std::nullopt, std::nullopt, std::nullopt, ""},
        {"badSpeed",
         {"s", "--root", "--speed", "fast"},
         nullptr,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         "--speed takes a whole number: fast"},
        {"speedBeyond32Bits",
         {"s", "--root", "--speed", "4294967296"},
         nullptr,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         "--speed takes a whole number: 4294967296"},
        {"badLenderWindow",
         {"s", "/s"},
         "window",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         "XSCREENSAVER_WINDOW is no window id: window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LentOptions options = ParseLentOptions(static_cast<int>(c.argv.size()), c.argv.data(), c.lenderWindow);
        EXPECT_EQ(options.window, c.window);
        EXPECT_EQ(options.file, c.file);
        // After a refused speed this must be nullopt, so a caller cannot mistake a leftover number
        // for a valid one.
        EXPECT_EQ(options.speed, c.speed);
        EXPECT_EQ(options.error, c.error);
    }
}

// Checks the target by its text with the defaults filled in: a bare host becomes ddp with port
// 4048, e131 gets 5568 and artnet 6454, while a port that was given is kept. Unlike --file, a
// --send without a value is an error.
TEST(ParseLentOptions, sendTakesTheLightsUrlAsNightglowSendsToDoes)
{
    struct Case {
        std::vector<const char*> argv;
        std::optional<std::string> target; // the URL spelt out
        std::string error;
    };
    // With five universes, a first one of 63994 uses 63994 to 63998 and synchronises on 63999, the
    // last there is; starting at 63999 would run to 64003. For Art-Net, 127.15.11 to 127.15.15 are
    // exactly the last five addresses, so 127.15.11 still fits and 127.15.15 leaves room for only
    // one.
    const Case cases[] = {
        {{"s", "--fullscreen", "--send", "matrix.local"}, "ddp://matrix.local:4048", ""},
        {{"s", "--window", "--speed", "9", "--send", "e131://10.0.0.7/3", "--file", "/x.ngq"},
         "e131://10.0.0.7:5568/3",
         ""},
        {{"s", "--root", "--send", "wled://[::1]:9"}, "wled://[::1]:9", ""},
        {{"s", "--window", "--send", "gopher://x"},
         std::nullopt,
         "Invalid target 'gopher://x': the protocol is ddp, e131, artnet or wled"},
        {{"s", "--window", "--send"},
         std::nullopt,
         "--send takes a URL: ddp://HOST, e131://HOST/UNIVERSE, artnet://HOST/N.S.U or wled://HOST"},
        {{"s", "--send", "ddp://x"}, std::nullopt, ""}, // the first parameter is the mode's
        // The grid's 820 lights fill five universes from the first; E1.31 syncs on the next.
        {{"s", "--window", "--send", "e131://h/63994"}, "e131://h:5568/63994", ""},
        {{"s", "--window", "--send", "e131://h/63999"},
         std::nullopt,
         "The lights need universes 63999 to 64003 and one more for synchronisation; the last universe is 63999"},
        {{"s", "--window", "--send", "artnet://h/127.15.11"}, "artnet://h:6454/127.15.11", ""},
        {{"s", "--window", "--send", "artnet://h/127.15.15"},
         std::nullopt,
         "The lights need more universes than Art-Net has after the first one given"},
    };
    for (const Case& c : cases) {
        // The last argument names the row, as it is the URL in most of them and differs from row
        // to row.
        SCOPED_TRACE(c.argv.back());
        const LentOptions options = ParseLentOptions(static_cast<int>(c.argv.size()), c.argv.data(), nullptr);
        EXPECT_EQ(options.send ? std::optional(options.send->Text()) : std::nullopt, c.target);
        EXPECT_EQ(options.error, c.error);
    }
}

// A bad id on the command line is an error even when the lender's window is valid. Falling back to
// that window would hide the mistake.
TEST(ParseLentOptions, refusesAMalformedWindowIdWhateverTheLenderSays)
{
    // Zero is no window, and 4294967296 is one more than 32 bits can hold. The C function strtoul
    // would skip the leading space, accept the signs and stop quietly at the g in 0x1g, so a bare
    // call to it is not strict enough for these rows.
    const std::vector<const char*> ids = {"0", "0x", "-1", "4294967296", " 0x200000", "0x1g", "+5", ""};
    for (const char* id : ids) {
        SCOPED_TRACE(std::string("\"") + id + "\"");
        const std::vector<const char*> argv = {"s", "--window-id", id, "--file", "/x.ngq"};
        const LentOptions options = ParseLentOptions(static_cast<int>(argv.size()), argv.data(), "0x1e00007");
        EXPECT_EQ(options.error,
                  "--window-id takes a window id, decimal or 0x hexadecimal: \"" + std::string(id) + "\"");
    }
    // A missing id is reported like an empty one. The count of 2 ends right after --window-id, so
    // the parser must compare with it before it reads a value.
    const std::vector<const char*> bare = {"s", "--window-id"};
    EXPECT_EQ(ParseLentOptions(2, bare.data(), nullptr).error,
              "--window-id takes a window id, decimal or 0x hexadecimal: \"\"");
}

} // namespace
} // namespace nightglow::saver
