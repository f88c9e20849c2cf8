#include "saver/settings.h"

#include "store/registry.h"
#include "saver_fixture.h"

namespace nightglow::saver {
namespace {

using testing::SaverFixture;
using testing::TextValue;

class PlayerRead : public SaverFixture {};

TEST_F(PlayerRead, takesDefaultsForBothValuesWhenEitherFails)
{
    struct Case {
        const char* name;
        std::optional<std::string> values; // nullopt: no key at all
        std::string path;
        std::int32_t speed;
    };
    const std::string file = TextValue("ScreenSaverFile", "/home/ann/winter.ngq");
    const Case cases[] = {
        {"NoKey", std::nullopt, "", 0},
        {"KeyWithoutValues", "", "", 20000},
        {"BothStored", file + "\"ScreenSaverSpeed\"=dword:000000fa\r\n", "/home/ann/winter.ngq", 250},
        {"NamesInOtherCase", "\"screensaverfile\"=\"/x.ngq\"\r\n\"SCREENSAVERSPEED\"=dword:00000001\r\n", "/x.ngq", 1},
        {"SpeedMissingDropsThePath", file, "", 20000},
        {"SpeedAsText", file + TextValue("ScreenSaverSpeed", "250"), "", 20000},
        {"SpeedTooLong", file + "\"ScreenSaverSpeed\"=hex:fa,00,00,00,00\r\n", "", 20000},
        {"SpeedAsShortBinary", file + "\"ScreenSaverSpeed\"=hex:fa,00,00,00\r\n", "", 20000},
        {"PathAsNumber", "\"ScreenSaverFile\"=dword:00000001\r\n\"ScreenSaverSpeed\"=dword:000000fa\r\n", "", 20000},
        {"SpeedAboveTheDialogsRange", file + "\"ScreenSaverSpeed\"=dword:000186a0\r\n", "/home/ann/winter.ngq", 100000},
        {"NegativeSpeed", file + "\"ScreenSaverSpeed\"=dword:fffffffb\r\n", "/home/ann/winter.ngq", -5},
        {"PathUpToItsNul", "\"ScreenSaverFile\"=hex(1):2f,61,00,2f,62,00\r\n\"ScreenSaverSpeed\"=dword:00000007\r\n",
         "/a", 7},
        {"ExpandTextUnexpanded",
         "\"ScreenSaverFile\"=hex(2):24,48,4f,4d,45,00\r\n\"ScreenSaverSpeed\"=dword:00000007\r\n", "$HOME", 7},
        {"EmptyPath", TextValue("ScreenSaverFile", "") + "\"ScreenSaverSpeed\"=dword:00004e20\r\n", "", 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(c.values);
        const PlayerSettings read = ReadPlayerSettings();
        EXPECT_EQ(read.scenePath, c.path);
        EXPECT_EQ(read.speed, c.speed);
    }
}

TEST_F(PlayerRead, neverCreatesTheKey)
{
    ReadPlayerSettings();
    store::TRegistry registry;
    EXPECT_FALSE(registry.OpenKey(kSettingsKey, false));
}

} // namespace
} // namespace nightglow::saver
