/*
 * Checks the conversion between registry text and the in-memory Store, in both directions. Values
 * are formatted and parsed back, accepted and rejected texts go straight to the parser, and name
 * matching is tested through SameName and through the keys and values a parse yields. ParseStore
 * returns either a Store or a ParseError: tests that expect success call Parsed, while the
 * rejection table inspects the error itself.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>

#include "store/registry_text.h"

namespace reg = nightglow::store;

namespace {

reg::Store Parsed(const std::string& text)
{
    auto result = reg::ParseStore(text);
    if (auto* error = std::get_if<reg::ParseError>(&result))
        ADD_FAILURE() << "line " << error->line << ": " << error->reason << "\n" << text;
    // After a failure the caller still gets a Store, an empty one, because ADD_FAILURE does not
    // stop the test.
    return std::get_if<reg::Store>(&result) ? std::get<reg::Store>(result) : reg::Store{};
}

struct RoundTripCase {
    const char* name;
    reg::Value value;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// Whatever a value holds, the text written for it reads back as the same type and bytes.
TEST_P(RoundTripTest, valueReadsBackUnchanged)
{
    reg::Store store;
    store.Section("SOFTWARE\\Quorvane").Set(GetParam().value);
    // Each case also carries a value directly under the root, so the section without a path makes
    // the round trip too.
    store.Section("").Set({"AtRoot", reg::kRegDword, std::string("\x01\x02\x03\x04", 4)});
    const std::string text = reg::FormatStore(store);

    EXPECT_EQ(Parsed(text), store) << text;
    // Long hex data must be broken over continued lines: the 200 bytes of LongBinary need about
    // 600 characters, far beyond one line of 80.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
}

std::string Bytes(int count)
{
    std::string s;
    // Past 255 the cast keeps the low 8 bits, so i = 37 gives 259 and stores 3. With a step of 7
    // no byte repeats within 256 steps, so lost or swapped bytes show up.
    for (int i = 0; i < count; ++i)
        s += static_cast<char>(i * 7);
    return s;
}

// The explicit lengths keep NULs that a plain literal would lose, as its conversion to std::string
// stops at the first one. Data that does not fit its type's usual form, such as a one-byte DWORD
// or text without a NUL, must keep those exact bytes, and a large type number must survive too.
INSTANTIATE_TEST_SUITE_P(
    Registry, RoundTripTest,
    ::testing::Values(RoundTripCase{"QuotesAndBackslashes",
                                    {"Na\\me \"q\"", reg::kRegSz, std::string("C:\\a \"b\"\\", 9) + '\0'}},
                      RoundTripCase{"Utf8Text", {"Grüße", reg::kRegSz, std::string("/home/zoë/冬.ngq") + '\0'}},
                      RoundTripCase{"TextWithNul", {"S", reg::kRegSz, std::string("a\0b\0", 4)}},
                      RoundTripCase{"TextWithLineBreak", {"S", reg::kRegSz, std::string("a\r\nb") + '\0'}},
                      RoundTripCase{"TextNotUtf8", {"S", reg::kRegSz, std::string("caf\xe9") + '\0'}},
                      RoundTripCase{"TextWithoutNul", {"S", reg::kRegSz, "abc"}},
                      RoundTripCase{"TextOfNoBytes", {"S", reg::kRegSz, ""}},
                      RoundTripCase{"DefaultValue", {"", reg::kRegSz, std::string("x") + '\0'}},
                      RoundTripCase{"ShortDword", {"D", reg::kRegDword, "\x05"}},
                      RoundTripCase{"LongBinary", {"B", reg::kRegBinary, Bytes(200)}},
                      RoundTripCase{"EmptyBinary", {"B", reg::kRegBinary, ""}},
                      RoundTripCase{"ExpandText", {"E", reg::kRegExpandSz, std::string("%HOME%\0", 7)}},
                      RoundTripCase{"Qword", {"Q", 0xb, Bytes(8)}},
                      RoundTripCase{"LargeTypeNumber", {"T", 0x12345678, Bytes(3)}}),
    [](const auto& info) { return std::string(info.param.name); });

// What export files and hand edits contain besides our own output.
TEST(RegistryText, acceptsTheFormsOfExportFilesAndHandEdits)
{
    // The second section header repeats the first in lower case, so its values join the same key.
    // There num finds the earlier Num, replaces 0x4E20 with 1 and leaves its name and place alone.
    // The text also covers a byte order mark, CRLF line ends, a continued hex value, and @ for the
    // value with the empty name.
    const std::string text = "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                             "\r\n"
                             "; set by the administrator\r\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane]\r\n"
                             "\"Bin\"=hex:00,01,02,\\\r\n"
                             "  03,FF\r\n"
                             "  \"Num\" = DWORD:4E20\r\n"
                             "@=\"default\"\r\n"
                             "\r\n"
                             "[hkey_local_machine\\software\\quorvane]\r\n"
                             "\"num\"=dword:00000001\r\n"
                             "\"Multi\"=hex(7):61,00,00,00,\r\n"; // a trailing comma
    reg::Store expected;
    reg::Key& key = expected.Section("SOFTWARE\\Quorvane");
    key.values = {{"Bin", reg::kRegBinary, std::string("\x00\x01\x02\x03\xff", 5)},
                  {"Num", reg::kRegDword, std::string("\x01\x00\x00\x00", 4)},
                  {"", reg::kRegSz, std::string("default") + '\0'},
                  {"Multi", 7, std::string("a\0\0\0", 4)}};
    EXPECT_EQ(Parsed(text), expected);
    EXPECT_EQ(Parsed(""), reg::Store{}) << "an empty file is an empty store";
}

struct ErrorCase {
    const char* name;
    std::string text;
    int line;
};

void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParseErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ParseErrorTest, namesTheLineAtFault)
{
    auto result = reg::ParseStore(GetParam().text);
    auto* error = std::get_if<reg::ParseError>(&result);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->line, GetParam().line) << error->reason;
    EXPECT_FALSE(error->reason.empty());
}

const std::string kHead = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n";

INSTANTIATE_TEST_SUITE_P(Registry, ParseErrorTest,
                         ::testing::Values(ErrorCase{"MissingHeader", "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n", 1},
                                           ErrorCase{"ValueBeforeAnyKey",
                                                     "Windows Registry Editor Version 5.00\n\"A\"=\"b\"\n", 2},
                                           ErrorCase{"OtherRoot", kHead + "[HKEY_CURRENT_USER\\SOFTWARE]\n", 4},
                                           ErrorCase{"RootPrefixOnly", kHead + "[HKEY_LOCAL_MACHINEX]\n", 4},
                                           ErrorCase{"EmptyKeyName", kHead + "[HKEY_LOCAL_MACHINE\\A\\\\B]\n", 4},
                                           ErrorCase{"KeyDeletion", kHead + "[-HKEY_LOCAL_MACHINE\\SOFTWARE]\n", 4},
                                           ErrorCase{"UnclosedKey", kHead + "[HKEY_LOCAL_MACHINE\\SOFTWARE\n", 4},
                                           ErrorCase{"UnclosedName", kHead + "\"A=\"b\"\n", 4},
                                           ErrorCase{"UnknownEscape", kHead + "\"A\"=\"C:\\temp\"\n", 4},
                                           ErrorCase{"TextAfterQuote", kHead + "\"A\"=\"b\" x\n", 4},
                                           ErrorCase{"MissingEquals", kHead + "\"A\" \"b\"\n", 4},
                                           ErrorCase{"ValueDeletion", kHead + "\"A\"=-\n", 4},
                                           ErrorCase{"UnknownForm", kHead + "\"A\"=qword:1\n", 4},
                                           ErrorCase{"DwordTooLong", kHead + "\"A\"=dword:123456789\n", 4},
                                           ErrorCase{"HexByteTooLong", kHead + "\"A\"=hex:01,234\n", 4},
                                           ErrorCase{"HexEmptyByte", kHead + "\"A\"=hex:01,,02\n", 4},
                                           ErrorCase{"HexBadType", kHead + "\"A\"=hex(z):01\n", 4},
                                           ErrorCase{"HexContinuedPastEnd", kHead + "\n\"A\"=hex:01,\\\n", 5},
                                           ErrorCase{"StrayLine", kHead + "A=1\n", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// Letter case is folded for A to Z only: the edges of that range, and the ASCII
// neighbours one case bit away, which a careless lower-casing would also fold.
TEST(RegistryText, namesMatchWithoutRegardToTheCaseOfAsciiLettersOnly)
{
    // The at sign is 0x40 and the backquote 0x60: they differ by 0x20 just as A and a do, and so
    // do the other two punctuation pairs. The last pair differs by the same bit in its second
    // byte, yet its bytes lie outside A to Z.
    const std::tuple<const char*, const char*, bool> pairs[] = {
        {"Az", "aZ", true},
        {"Zoom", "zoom", true},
        {"ZZZ", "zzz", true},
        {"A@", "A`", false},
        {"A[", "A{", false},
        {"A^", "A~", false},
        {"\xC3\x84", "\xC3\xA4", false}, // Ä, ä
    };
    // A few values are compared one by one, many are looked up in an index: both fold.
    for (const int before : {0, 8}) {
        std::string fillers;
        for (int i = 0; i < before; ++i)
            fillers += "\"F" + std::to_string(i) + "\"=dword:0\n";
        for (const auto& [a, b, same] : pairs) {
            SCOPED_TRACE(std::string(a) + " / " + b + " after " + std::to_string(before));
            EXPECT_EQ(reg::SameName(a, b), same);
            // Two spellings make one key and one value, both keeping the spelling met first.
            const std::string text = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\K" + std::string(a)
                + "]\n" + fillers + "\"V" + a + "\"=dword:1\n\"v" + b + "\"=dword:2\n[HKEY_LOCAL_MACHINE\\k" + b
                + "\\Sub]\n[HKEY_LOCAL_MACHINE\\K" + b + "]\n";
            // When the names match, Sub is filed under the first key's spelling and the last
            // header adds nothing, leaving 2 keys; otherwise that header makes a third.
            const reg::Store store = Parsed(text);
            ASSERT_EQ(store.keys.size(), same ? 2u : 3u);
            EXPECT_EQ(store.keys[1].path, (same ? "K" + std::string(a) : "k" + std::string(b)) + "\\Sub");
            const auto& values = store.keys[0].values;
            ASSERT_EQ(values.size(), before + (same ? 1u : 2u));
            EXPECT_EQ(values[before].name, "V" + std::string(a));
            // DWORD data is little-endian. When the names match, the second assignment overwrites
            // the first and leaves 02,00,00,00; otherwise the first value keeps 01,00,00,00.
            EXPECT_EQ(values[before].data, std::string(same ? "\x02" : "\x01") + std::string(3, '\0'));
        }
    }
}

} // namespace
