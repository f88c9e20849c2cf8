#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nightglow {

// What the command-line programs share: how an option takes its value, how a number is read,
// and how a mistake or a failure is told on standard error.

// A bad option, value or combination: the program prints it with the usage, status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The value of option `name` at argv[i], which moves past a value given as the next word:
// "--fps 10" and "--fps=10"; a one-letter option also as "-oNAME". Nothing when argv[i] is not
// that option; UsageError when the value is missing.
std::optional<std::string> OptionValue(int argc, char** argv, int& i, std::string_view name);

// A whole decimal number in [low, high]: no sign, no blanks, no trailing text, and no more
// digits than any bound has, so a long one cannot wrap round into the range.
int NumberInRange(std::string_view text, int low, int high, const char* what);

// "--frames A-B" or "--frames N": an inclusive, 1-based range of frames up to `last`.
struct FrameRange {
    int first;
    int last;
};
FrameRange ParseFrameRange(std::string_view text, int last);

// "PROGRAM: PROBLEM" and the usage on standard error; the status for a usage error, 2.
int ReportUsage(const char* program, const std::string& problem, const char* usage);
// "PROGRAM: MESSAGE." on standard error, worded as the error box would show it; status 1.
int ReportFailure(const char* program, const std::string& message);

} // namespace nightglow
