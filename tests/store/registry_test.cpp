/*
 * Checks the registry accessor against a store that is a real text file. A test writes the file
 * through the fixture, drives a TRegistry on it, then compares the values read or the exact text
 * left behind. Thrown errors become strings through Outcome, so success and failure are compared
 * alike. The open key is the accessor's state: reads and writes act on the key that the last
 * successful OpenKey chose, until CloseKey.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "core/error.h"
#include "store/registry.h"
#include "tests/support/store_fixture.h"

using nightglow::store::TRegistry;

namespace {

// The same key in two spellings: the accessor takes the path without the root's name, while the
// section header in the file carries it. Change one and the other must follow, or the tests open a
// key that the store text does not hold.
const std::string kProductKey = "SOFTWARE\\Quorvane\\Nightglow";
const std::string kProductSection = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane\\Nightglow]\n";

// A read's result, or its error as "error: <message>", so one table column holds either.
template <typename Read>
std::string Outcome(Read read)
{
    try {
        return read();
    } catch (const nightglow::Error& e) {
        return std::string("error: ") + e.what();
    }
}

std::string StringOutcome(TRegistry& reg, const std::string& name)
{
    return Outcome([&] { return reg.ReadString(name); });
}

std::string IntegerOutcome(TRegistry& reg, const std::string& name)
{
    return Outcome([&] { return std::to_string(reg.ReadInteger(name)); });
}

// Takes the writer as a member pointer, which fits methods with a name and an int32_t. WriteString
// and WriteBool have other parameter types and need their own lambdas.
std::string WriteOutcome(void (TRegistry::*write)(const std::string&, int32_t), TRegistry& reg, const std::string& name)
{
    return Outcome([&] {
        (reg.*write)(name, 1);
        return std::string("written");
    });
}

const std::string kInvalidType = "error: Invalid data type for 'Speed'";
const std::string kFailedToGet = "error: Failed to get data for 'Speed'";

struct ReadCase {
    const char* name;
    const char* valueLine; // in the product key; "" for no value
    // Separate from the text column because a missing value and an empty one both read as "";
    // ValueExists tells them apart.
    bool exists;
    std::string asString;
    std::string asInteger;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadTest : public StoreFixture, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTest, givesTheValueOrTheErrorItsTypeAndSizeCallFor)
{
    const ReadCase& c = GetParam();
    WriteStore(kHeader + kProductSection + c.valueLine + "\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProductKey, false));
    EXPECT_EQ(reg.ValueExists("Speed"), c.exists);
    EXPECT_EQ(StringOutcome(reg, "Speed"), c.asString);
    EXPECT_EQ(IntegerOutcome(reg, "Speed"), c.asInteger);
}

// An integer read judges size before type: "fast" takes 5 bytes with its NUL, more than an
// integer's 4, and cannot be fetched, while "ab" takes 3, fits, and is then refused for its type.
// Short DWORDs are little-endian with the missing high bytes zero: 39,30 is 0x3039, or 12345, and
// no bytes give 0. A text read stops at the first NUL, and gives "" for the rows of no bytes, even
// for DWORD and binary.
INSTANTIATE_TEST_SUITE_P(
    Registry, ReadTest,
    ::testing::Values(
        ReadCase{"Missing", "", false, "", kFailedToGet},
        ReadCase{"TextOfMoreThan4Bytes", R"("Speed"="fast")", true, "fast", kFailedToGet},
        ReadCase{"TextOf3Bytes", R"("Speed"="ab")", true, "ab", kInvalidType},
        ReadCase{"EmptyText", R"("Speed"="")", true, "", kInvalidType},
        ReadCase{"TextOfNoBytes", R"("Speed"=hex(1):)", true, "", kInvalidType},
        ReadCase{"TextWithNulInside", R"("Speed"=hex(1):61,00,62,00)", true, "a", kInvalidType},
        ReadCase{"TextWithoutNul", R"("Speed"=hex(1):61,62,63,64,65)", true, "abcde", kFailedToGet},
        ReadCase{"ExpandTextUnexpanded", R"("Speed"=hex(2):25,48,4f,4d,45,25,00)", true, "%HOME%", kFailedToGet},
        ReadCase{"Dword", R"("Speed"=dword:00004e20)", true, kInvalidType, "20000"},
        ReadCase{"NegativeDword", R"("Speed"=dword:ffffec78)", true, kInvalidType, "-5000"},
        ReadCase{"DwordOf2Bytes", R"("Speed"=hex(4):39,30)", true, kInvalidType, "12345"},
        ReadCase{"DwordOfNoBytes", R"("Speed"=hex(4):)", true, "", "0"},
        ReadCase{"BinaryOf4Bytes", R"("Speed"=hex:20,4e,00,00)", true, kInvalidType, kInvalidType},
        ReadCase{"BinaryOfNoBytes", R"("Speed"=hex:)", true, "", kInvalidType},
        ReadCase{"BigEndianDword", R"("Speed"=hex(5):00,00,4e,20)", true, kInvalidType, kInvalidType},
        ReadCase{"QwordOf8Bytes", R"("Speed"=hex(b):20,4e,00,00,00,00,00,00)", true, kInvalidType, kFailedToGet}),
    [](const auto& info) { return std::string(info.param.name); });

using RegistryTest = StoreFixture;

TEST_F(RegistryTest, readBoolIsTrueForEveryNonZeroDword)
{
    WriteStore(kHeader + kProductSection + "\"Zero\"=dword:00000000\n\"One\"=dword:00000001\n"
               + "\"Two\"=dword:00000002\n\"Minus\"=dword:ffffffff\n\"Blob\"=hex:01\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProductKey, false));
    EXPECT_FALSE(reg.ReadBool("Zero"));
    EXPECT_TRUE(reg.ReadBool("One"));
    EXPECT_TRUE(reg.ReadBool("Two"));
    EXPECT_TRUE(reg.ReadBool("Minus"));
    EXPECT_EQ(Outcome([&] { return std::to_string(reg.ReadBool("Blob")); }), "error: Invalid data type for 'Blob'");
    EXPECT_EQ(Outcome([&] { return std::to_string(reg.ReadBool("Gone")); }), "error: Failed to get data for 'Gone'");
}

TEST_F(RegistryTest, withoutAnOpenKeyReadsFindNothingAndWritesFail)
{
    WriteStore(kHeader + kProductSection + "\"Speed\"=dword:00000005\n");
    const std::string before = StoreText();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProductKey, false));
    reg.CloseKey();

    EXPECT_FALSE(reg.ValueExists("Speed"));
    // Text and integer reads differ here: the first falls back to an empty string, the second
    // throws.
    EXPECT_EQ(StringOutcome(reg, "Speed"), "");
    EXPECT_EQ(IntegerOutcome(reg, "Speed"), kFailedToGet);
    EXPECT_EQ(Outcome([&] {
                  reg.WriteString("Speed", "x");
                  return std::string("written");
              }),
              "error: Failed to set data for 'Speed'");
    EXPECT_EQ(WriteOutcome(&TRegistry::WriteInteger, reg, "Speed"), "error: Failed to set data for 'Speed'");
    EXPECT_EQ(Outcome([&] {
                  reg.WriteBool("Speed", true);
                  return std::string("written");
              }),
              "error: Failed to set data for 'Speed'");
    EXPECT_EQ(StoreText(), before);
}

TEST_F(RegistryTest, openKeyWithoutCreateOpensOnlyKeysThatExist)
{
    WriteStore(kHeader + kProductSection + "\"Speed\"=dword:00000005\n");
    const std::string before = StoreText();
    TRegistry reg;

    // The order of these opens matters. With no key open the first path starts at the root, the
    // leading backslash of the second starts there again, and the third continues from Software,
    // its doubled and trailing backslashes ignored.
    EXPECT_TRUE(reg.OpenKey("software\\QUORVANE\\nightglow", false)) << "names ignore letter case";
    EXPECT_TRUE(reg.OpenKey("\\Software", false)) << "a parent exists through its child's section";
    EXPECT_TRUE(reg.OpenKey("Quorvane\\\\Nightglow\\", false)) << "relative to the current key";
    EXPECT_EQ(reg.ReadInteger("speed"), 5);

    EXPECT_FALSE(reg.OpenKey("Missing", false));
    EXPECT_FALSE(reg.OpenKey("\\SOFTWARE\\Quorvane\\Night", false)) << "a name prefix is no key";
    EXPECT_EQ(reg.ReadInteger("Speed"), 5) << "a failed open keeps the current key";

    // Closing first makes the empty path mean the root. Speed lies in the product key, so it is
    // not found there.
    reg.CloseKey();
    EXPECT_TRUE(reg.OpenKey("", false)) << "the root itself";
    EXPECT_FALSE(reg.ValueExists("Speed"));
    EXPECT_EQ(StoreText(), before);
}

TEST_F(RegistryTest, openKeyWithCreateOnAMissingStoreStartsIt)
{
    TRegistry reg;
    // A plain open must fail without leaving a file behind, so that merely looking for a key
    // creates nothing.
    EXPECT_FALSE(reg.OpenKey(kProductKey, false));
    EXPECT_FALSE(std::filesystem::exists(store_));

    ASSERT_TRUE(reg.OpenKey(kProductKey, true));
    EXPECT_EQ(StoreText(), kHeader + kProductSection + "\n");
    EXPECT_FALSE(reg.ValueExists("Speed"));
    EXPECT_EQ(StringOutcome(reg, "ScreenSaverFile"), "");

    TRegistry other;
    EXPECT_TRUE(other.OpenKey(kProductKey, false)) << "the empty key lasts";
}

// One small store built through the accessor, checked byte for byte.
TEST_F(RegistryTest, writesProduceTheExpectedStoreText)
{
    // Both values start with a type other than the one written later, which shows that a write
    // replaces type and data in place while the old name and position stay.
    WriteStore(kHeader + kProductSection + "\"ScreenSaverSpeed\"=\"fast\"\n\"Top\"=hex:01\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Quorvane\\Nightglow\\FormSizer\\Form1", true));
    reg.WriteInteger("top", -5);
    // LEFT finds the value just made as Left: one entry remains, with the first spelling and the
    // last number.
    reg.WriteInteger("Left", 7);
    reg.WriteInteger("LEFT", 8);
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey("software\\quorvane\\nightglow", false));
    reg.WriteInteger("screensaverspeed", 20000);
    reg.WriteString("ScreenSaverFile", "C:\\shows\\\"x\".ngq");
    // The explicit length keeps the NUL inside the string. With the terminator added on writing,
    // the stored bytes are 61,00,62,00.
    reg.WriteString("Odd", std::string("a\0b", 3));
    reg.WriteString("Lines", "one\ntwo");
    reg.WriteString("Del", "\x7f");
    reg.WriteBool("On", true);
    reg.WriteString("Top", "");
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Empty", true));

    // New sections go to the end, and existing parents lend their spelling, so Software is written
    // SOFTWARE. Text with a NUL, a line feed or a DEL goes out as hex(1); the plain text is
    // quoted, with backslashes and quotes escaped. The integer -5 becomes fffffffb, its 32-bit
    // two's complement.
    EXPECT_EQ(StoreText(),
              std::string(kHeader)
                  + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane\\Nightglow]\n"
                    "\"ScreenSaverSpeed\"=dword:00004e20\n"
                    "\"Top\"=\"\"\n"
                    "\"ScreenSaverFile\"=\"C:\\\\shows\\\\\\\"x\\\".ngq\"\n"
                    "\"Odd\"=hex(1):61,00,62,00\n"
                    "\"Lines\"=hex(1):6f,6e,65,0a,74,77,6f,00\n"
                    "\"Del\"=hex(1):7f,00\n"
                    "\"On\"=dword:00000001\n"
                    "\n"
                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane\\Nightglow\\FormSizer\\Form1]\n"
                    "\"top\"=dword:fffffffb\n"
                    "\"Left\"=dword:00000008\n"
                    "\n"
                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Empty]\n"
                    "\n");

    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey(kProductKey, false));
    EXPECT_EQ(reg.ReadString("SCREENSAVERFILE"), "C:\\shows\\\"x\".ngq");
    EXPECT_EQ(reg.ReadString("odd"), "a");
    EXPECT_EQ(reg.ReadString("Lines"), "one\ntwo");
}

TEST_F(RegistryTest, everyOperationSeesTheFileAsItIsNow)
{
    WriteStore(kHeader + kProductSection + "\"Speed\"=dword:00000001\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProductKey, false));
    // Changes the file behind the open accessor, which must return the new 2 and not the 1 that
    // was there when the key was opened.
    WriteStore(kHeader + kProductSection + "\"Speed\"=dword:00000002\n\"File\"=\"a.ngq\"\n");
    EXPECT_EQ(reg.ReadInteger("Speed"), 2);
    // File has not been read through this accessor, so it survives only if the write starts from
    // the store's current content.
    reg.WriteInteger("Speed", 3);
    EXPECT_EQ(reg.ReadString("File"), "a.ngq") << "the write kept what another program stored";
}

TEST_F(RegistryTest, aCurrentKeyRemovedByOthersHoldsNothingAndTakesNoWrites)
{
    WriteStore(kHeader + kProductSection + "\"Speed\"=dword:00000001\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProductKey, false));
    // The replacement store lacks the open key, and a write may not bring it back: the final
    // comparison expects this text unchanged.
    const std::string other = kHeader + std::string("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n");
    WriteStore(other);

    EXPECT_FALSE(reg.ValueExists("Speed"));
    EXPECT_EQ(StringOutcome(reg, "Speed"), "");
    EXPECT_EQ(IntegerOutcome(reg, "Speed"), kFailedToGet);
    EXPECT_EQ(WriteOutcome(&TRegistry::WriteInteger, reg, "Speed"), "error: Failed to set data for 'Speed'");
    EXPECT_EQ(StoreText(), other);
}

TEST_F(RegistryTest, writingIntoAKeyThatOnlyHasSubkeysGivesItASection)
{
    WriteStore(kHeader + kProductSection);
    TRegistry reg;
    // This key has no section of its own and exists only as the parent in the product key's path.
    // The write appends a section for it, after the child's.
    ASSERT_TRUE(reg.OpenKey("software\\quorvane", false));
    reg.WriteInteger("Speed", 1);
    EXPECT_EQ(StoreText(),
              kHeader + kProductSection + "\n"
                  + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane]\n\"Speed\"=dword:00000001\n\n");
}

struct ModeCase {
    const char* name;
    bool existing;
    mode_t mode; // of the existing store
    mode_t umask;
    mode_t expected;
};

void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoreModeTest : public StoreFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(StoreModeTest, replacingTheStoreKeepsItsPermissions)
{
    const ModeCase& c = GetParam();
    if (c.existing) {
        WriteStore(kHeader);
        std::filesystem::permissions(store_, std::filesystem::perms(c.mode));
    }
    // The mask belongs to the whole process, so it is put back before the ASSERT below, which
    // leaves the test when it fails.
    const mode_t saved = ::umask(c.umask);
    TRegistry reg;
    // Creating the key makes the accessor write the store, the step whose effect on the mode is
    // measured.
    const bool opened = reg.OpenKey(kProductKey, true);
    ::umask(saved);
    ASSERT_TRUE(opened);

    struct stat st {};
    ASSERT_EQ(::stat(store_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected);
}

// A umask of 0 removes no bits, so 0600 for the new store must be the accessor's own choice. In
// the last row a umask of 022 would cut a freshly created 0664 file to 0644, so 0664 shows that
// the old mode was carried over despite the mask.
INSTANTIATE_TEST_SUITE_P(Registry, StoreModeTest,
                         ::testing::Values(ModeCase{"NewStoreIsPrivateWhateverTheUmask", false, 0, 0, 0600},
                                           ModeCase{"PrivateStoreStaysPrivate", true, 0600, 022, 0600},
                                           ModeCase{"GroupWritableStoreStaysSo", true, 0664, 022, 0664}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RegistryStorePath, isTheUsersOwnUnlessTheVariableNamesAnother)
{
    struct Case {
        const char* name;
        const char* chosen; // NIGHTGLOW_REGISTRY
        const char* config; // XDG_CONFIG_HOME
        std::string expected;
    };
    // The chosen path wins when it is not empty. Otherwise the config directory is used if it is
    // absolute; unset, empty or relative, it gives way to .config under HOME.
    const Case cases[] = {
        {"ConfigHome", nullptr, "/cfg", "/cfg/nightglow/registry.reg"},
        {"ConfigHomeUnset", nullptr, nullptr, "/home/ann/.config/nightglow/registry.reg"},
        {"ConfigHomeEmpty", nullptr, "", "/home/ann/.config/nightglow/registry.reg"},
        {"ConfigHomeRelative", nullptr, "cfg", "/home/ann/.config/nightglow/registry.reg"},
        {"ChosenStore", "/srv/shared.reg", "/cfg", "/srv/shared.reg"},
        {"ChosenStoreEmpty", "", "/cfg", "/cfg/nightglow/registry.reg"},
    };
    const ScopedEnv home("HOME", "/home/ann");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnv chosen("NIGHTGLOW_REGISTRY", c.chosen);
        const ScopedEnv config("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(nightglow::store::RegistryStorePath(), c.expected);
    }
}

} // namespace
