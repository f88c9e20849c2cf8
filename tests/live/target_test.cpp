/*
 * Checks how a target URL is read, written back in full, and weighed against a number of lights.
 * Each test walks a table of rows and puts the row in a trace, so that a failure names the URL it
 * came from. ParseTarget runs first everywhere; its result goes on to Text() or CheckTargetFits,
 * and a refusal by ParseTarget or CheckTargetFits arrives as an Error.
 */
#include "core/error.h"
#include "live/target.h"

#include <gtest/gtest.h>

#include <string>

namespace nightglow::live {
namespace {

TEST(Target, urlsUpToTheTopOfEveryRangeAreTakenAndSpeltOut)
{
    struct Case {
        const char* url;
        const char* host;
        const char* text;
    };
    // What a URL leaves out is filled in: no scheme means ddp, and ddp gets port 4048, e131 port
    // 5568 and universe 1, artnet port 6454 and 0.0.0.
    for (const Case c : {
             Case{"matrix.local", "matrix.local", "ddp://matrix.local:4048"},
             Case{"ddp://10.0.0.2:65535", "10.0.0.2", "ddp://10.0.0.2:65535"},
             Case{"e131://h/63999", "h", "e131://h:5568/63999"},
             Case{"e131://h:1", "h", "e131://h:1/1"},
             Case{"artnet://h/127.15.15", "h", "artnet://h:6454/127.15.15"},
             Case{"artnet://h", "h", "artnet://h:6454/0.0.0"},
             Case{"wled://[::1]:9", "::1", "wled://[::1]:9"},
             Case{"[fe80::1]", "fe80::1", "ddp://[fe80::1]:4048"},
         }) {
        SCOPED_TRACE(c.url);
        const Target target = ParseTarget(c.url);
        EXPECT_EQ(target.host, c.host);
        EXPECT_EQ(target.Text(), c.text);
    }
}

TEST(Target, urlsOutsideTheRangesAreRefusedInWords)
{
    struct Case {
        const char* url;
        const char* words;
    };
    // The numeric limits are tried one step outside, and a sign is refused even before a zero.
    for (const Case c : {
             Case{"ddp://h:65536", "the port is a number from 1 to 65535"},
             Case{"ddp://h:-0", "the port is a number from 1 to 65535"},
             Case{"e131://h/64000", "the universe is a number from 1 to 63999"},
             Case{"e131://h/0", "the universe is a number from 1 to 63999"},
             Case{"artnet://h/128.0.0", "net 0 to 127"},
             Case{"artnet://h/0.16.0", "sub-net and universe 0 to 15"},
             Case{"artnet://h/0.0.16", "sub-net and universe 0 to 15"},
             Case{"artnet://h/-0.0.0", "NET.SUBNET.UNIVERSE"},
             Case{"artnet://h/0.-0.0", "NET.SUBNET.UNIVERSE"},
             Case{"artnet://h/0.0.+1", "NET.SUBNET.UNIVERSE"},
             Case{"wled://[::1", "an IPv6 address ends with ']'"},
         }) {
        SCOPED_TRACE(c.url);
        try {
            ParseTarget(c.url);
            // Reached only when ParseTarget returns; the failure is recorded and the remaining
            // rows still run.
            ADD_FAILURE() << "taken";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find(c.words), std::string::npos) << error.what();
        }
    }
}

// The first universe is in range, but the lights need more after it: the grid's 820 lights
// fill five universes of 170, and E1.31 needs a sync universe after them.
TEST(Target, theLightsMustFitTheUniversesAfterTheFirst)
{
    struct Case {
        const char* url;
        int lights;
        bool fits;
    };
    // 171 lights need two universes, so from 63998 they would fill 63998 and 63999 and push the
    // sync universe to 64000. Art-Net has no such extra universe in these rows: 170 lights fit in
    // the very last one.
    for (const Case c : {
             Case{"e131://h/63994", 820, true},  // 63994 to 63998, sync 63999
             Case{"e131://h/63995", 820, false}, // sync 64000
             Case{"e131://h/63999", 820, false},
             Case{"e131://h/63998", 170, true},
             Case{"e131://h/63998", 171, false},
             Case{"artnet://h/127.15.11", 820, true}, // 127.15.11 to 127.15.15
             Case{"artnet://h/127.15.12", 820, false},
             Case{"artnet://h/127.15.15", 170, true},
             Case{"artnet://h/127.15.15", 171, false},
             Case{"wled://h", 65536, true},
             Case{"wled://h", 65537, false},
             Case{"ddp://h", 65536, true},
         }) {
        SCOPED_TRACE(std::string(c.url) + ", " + std::to_string(c.lights) + " lights");
        const Target target = ParseTarget(c.url);
        if (c.fits) {
            EXPECT_NO_THROW(CheckTargetFits(target, c.lights));
        } else {
            EXPECT_THROW(CheckTargetFits(target, c.lights), Error);
        }
    }
}

} // namespace
} // namespace nightglow::live
