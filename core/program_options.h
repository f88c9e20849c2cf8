#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace nightglow {

// What the command-line programs share: the steps of their main, how an option takes its
// value, how a number is read, and how a mistake or a failure is told on standard error.

// Exit statuses.
inline constexpr int kStatusDone = 0;
inline constexpr int kStatusFailed = 1; // the work could not be done
inline constexpr int kStatusUsage = 2;  // a bad option, value or combination

// A bad option, value or combination: the program prints it with the usage, kStatusUsage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The value of option `name` at argv[i], which moves past a value given as the next word:
// "--fps 10" and "--fps=10"; a one-letter option also as "-oNAME". Nothing when argv[i] is not
// that option; UsageError when the value is missing.
std::optional<std::string> OptionValue(int argc, char** argv, int& i, std::string_view name);

// A whole decimal number in [low, high]: no sign, no blanks, no trailing text, and no more
// than 10 digits, leading zeros included (as many as the largest int has), so a long one
// cannot wrap round into the range while "005" still reads as 5.
int NumberInRange(std::string_view text, int low, int high, const char* what);

// "--frames A-B" or "--frames N": an inclusive, 1-based range of frames up to `last`.
struct FrameRange {
    int first;
    int last;
};
FrameRange ParseFrameRange(std::string_view text, int last);
// A UsageError when frame `last` is past the end of a scene of `frames` frames.
void CheckFrameInScene(int last, int frames);

// "PROGRAM: PROBLEM" and the usage on standard error; kStatusUsage.
int ReportUsage(const char* program, const std::string& problem, const char* usage);
// "PROGRAM: MESSAGE." on standard error, worded as the error box would show it; kStatusFailed.
int ReportFailure(const char* program, const std::string& message);

// The options every program has besides its own.
struct CommonOptions {
    bool help = false;
    bool version = false;
};

// Walks the command line after the program's name. Operands go to `operand`: the words that
// do not start with '-', "-" itself (standard input) and every word after "--". --help (-h) and
// --version are noted in `common` and end the walk, so nothing after them is refused. Every
// other option goes to `option` with its index, which OptionValue moves past a value given as
// the next word; `option` returns false for one it does not know, a UsageError here.
// Returns false when --help or --version ended the walk.
bool WalkCommandLine(int argc, char** argv, CommonOptions& common,
                     const std::function<void(std::string_view operand)>& operand,
                     const std::function<bool(int& i, std::string_view option)>& option);

// The operand of a program that reads one scene file into `scene`; a second one is refused.
std::function<void(std::string_view operand)> OneSceneFile(std::string& scene);

// A program as its messages name it.
struct ProgramTexts {
    const char* name;
    const char* version;
    const char* usage;
    std::string (*help)();
};

// Answers --help or --version on standard output; kStatusDone.
int AnswerHelpOrVersion(const ProgramTexts& program, const CommonOptions& options);
// Runs `work` with the signal of a file-size limit ignored, so that a write fails in words.
// A UsageError from it is told with the usage (kStatusUsage); an Error or a lack of memory in
// words (kStatusFailed); else the status `work` returns.
int RunWork(const ProgramTexts& program, const std::function<int()>& work);

// The steps of every program's main: the command line is read with `parse` (a UsageError is
// told with the usage), --help and --version are answered, then `work` does the rest (RunWork).
// A `work` that returns nothing ends with kStatusDone; one that returns a status, with that (a
// program that carried on past a problem it told).
template <typename Options, typename Work>
int RunProgram(const ProgramTexts& program, int argc, char** argv, Options (*parse)(int, char**), Work&& work)
{
    Options options;
    try {
        options = parse(argc, argv);
    } catch (const UsageError& e) {
        return ReportUsage(program.name, e.what(), program.usage);
    }
    if (const CommonOptions& common = options; common.help || common.version)
        return AnswerHelpOrVersion(program, common);
    return RunWork(program, [&] {
        if constexpr (std::is_void_v<decltype(work(options))>) {
            work(options);
            return kStatusDone;
        } else {
            return work(options);
        }
    });
}

} // namespace nightglow
