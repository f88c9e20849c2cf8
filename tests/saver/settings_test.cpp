/*
 * Checks how the player reads its scene path and speed from the registry store, and that the
 * settings dialog writes what the player later reads. A table of store texts drives the reader
 * through stored, missing and wrongly typed values. A second test makes sure reading alone leaves
 * no key behind. The last one runs the whole round trip under an empty home folder, from the
 * dialog's OK button through the file on disk to the reader.
 */
#include "saver/settings.h"

#include "saver/config_dialog.h"

#include "saver_fixture.h"
#include "store/registry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <sys/stat.h>

#include <filesystem>

namespace nightglow::saver {
namespace {

using testing::SaverFixture;
using testing::TextValue;

class PlayerRead : public SaverFixture {};

TEST_F(PlayerRead, takesDefaultsForBothValuesWhenEitherFails)
{
    struct Case {
        const char* name;
        // An empty string still writes the section line, so the key exists without values: that
        // row expects speed 20000, while nullopt expects 0.
        std::optional<std::string> values; // nullopt: no key at all
        std::string path;
        std::int32_t speed;
    };
    const std::string file = TextValue("ScreenSaverFile", "/home/ann/winter.ngq");
    // The two values stand or fall together: a good path with an unusable speed gives "" and
    // 20000. Type counts as well as size, so four hex bytes fa,00,00,00 are refused where
    // dword:000000fa reads as 250. No range is enforced: 000186a0 gives 100000, and fffffffb gives
    // -5 as a signed 32-bit number.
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
    // Opened with create off, so the check cannot itself make the key it looks for.
    store::TRegistry registry;
    EXPECT_FALSE(registry.OpenKey(kSettingsKey, false));
}

using UsersOwnStore = SaverFixture;

// As a new user meets it: no store, no folder for it, no variable naming one.
TEST_F(UsersOwnStore, theDialogsOkMakesItPrivateAndThePlayerReadsIt)
{
    namespace fs = std::filesystem;
    const fs::path home = dir_ / "home";
    fs::create_directory(home);
    const ScopedEnv homeSet("HOME", home.c_str());
    const ScopedEnv noChosenStore("NIGHTGLOW_REGISTRY", nullptr);
    const ScopedEnv noConfigHome("XDG_CONFIG_HOME", nullptr);

    TForm2 form;
    form.Edit1->setText("/home/ann/winter.ngq");
    form.TrackBar1->setValue(1234);
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    ASSERT_TRUE(dialogs_.shown.isEmpty()) << dialogs_.shown.join('\n').toStdString();

    const fs::path store = home / ".config" / "nightglow" / "registry.reg";
    for (const auto& [path, mode] : {std::pair{home / ".config", 0700}, {store.parent_path(), 0700}, {store, 0600}}) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
        // The mask drops the file type but keeps the setuid, setgid and sticky bits, so the mode
        // must match exactly.
        EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(mode)) << path;
    }
    // Lets StoreText read the new file. The variable is unset again below, so the player has to
    // find the store through HOME.
    UseStore(store);
    EXPECT_NE(StoreText().find("\"ScreenSaverFile\"=\"/home/ann/winter.ngq\""), std::string::npos) << StoreText();
    ::unsetenv("NIGHTGLOW_REGISTRY");

    const PlayerSettings read = ReadPlayerSettings();
    EXPECT_EQ(read.scenePath, "/home/ann/winter.ngq");
    EXPECT_EQ(read.speed, 1234);
}

} // namespace
} // namespace nightglow::saver
