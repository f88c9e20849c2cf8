#include "core/program_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nightglow {
namespace {

// What the walk met, in order: "a" an operand, "--x" a flag, "v=V" the value of --v, then
// how it ended ("end", "help" or "version"), or the UsageError's message.
std::string Walk(std::vector<std::string> args)
{
    std::vector<char*> argv{const_cast<char*>("program")};
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size()) - 1;

    std::string met;
    CommonOptions common;
    try {
        const bool walked = WalkCommandLine(
            argc, argv.data(), common, [&](std::string_view operand) { met += std::string(operand) + " "; },
            [&](int& i, std::string_view option) {
                if (option == "--x") {
                    met += "--x ";
                } else if (auto v = OptionValue(argc, argv.data(), i, "--v")) {
                    met += "v=" + *v + " ";
                } else {
                    return false;
                }
                return true;
            });
        EXPECT_EQ(walked, !common.help && !common.version);
        return met + (common.help ? "help" : common.version ? "version" : "end");
    } catch (const UsageError& e) {
        return met + e.what();
    }
}

TEST(WalkCommandLine, sortsOperandsFromOptionsAndStopsAtHelpOrVersion)
{
    const struct {
        std::vector<std::string> args;
        std::string met;
    } cases[] = {
        {{"a", "--x", "b"}, "a --x b end"},
        {{"-", ""}, "-  end"}, // standard input, and an empty name, are operands
        {{"--x", "--", "--x", "--", "-h", "--version"}, "--x --x -- -h --version end"},
        {{"--v", "-h", "--v=--", "-h"}, "v=-h v=-- help"}, // a value is no option
        {{"a", "-h", "--nonsense"}, "a help"},
        {{"--help", "--v"}, "help"},
        {{"--version", "--help"}, "version"},
        {{"a", "--nonsense", "b"}, "a unknown option '--nonsense'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--x", "--v"}, "--x option '--v' needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.met);
        EXPECT_EQ(Walk(c.args), c.met);
    }
}

} // namespace
} // namespace nightglow
