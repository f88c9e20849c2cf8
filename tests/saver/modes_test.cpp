#include "saver/modes.h"

#include <gtest/gtest.h>

#include <vector>

namespace nightglow::saver {
namespace {

TEST(SelectMode, takesTheWholeFirstParameterUpperCasedInAsciiOnly)
{
    struct Case {
        std::vector<const char*> argv;
        Mode mode;
    };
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
        SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "(none)");
        EXPECT_EQ(SelectMode(static_cast<int>(c.argv.size()), c.argv.data()), c.mode);
    }
}

} // namespace
} // namespace nightglow::saver
