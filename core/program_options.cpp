/*
 * Gives the command-line programs their argument reading, number checks and exit statuses.
 * WalkCommandLine sorts words into operands and options, and the option callback can use
 * OptionValue, which advances the same index when it takes the next word. Mistakes travel as
 * UsageError from the parsing helpers up to whoever reports them, and RunWork turns those thrown
 * during the work into messages and a status.
 */
#include "core/program_options.h"

#include "core/atomic_file.h"
#include "core/error.h"

#include <cstdio>
#include <new>

namespace nightglow {

std::optional<std::string> OptionValue(int argc, char** argv, int& i, std::string_view name)
{
    const std::string_view arg = argv[i];
    if (arg == name) {
        // The next word is taken whatever it looks like, even with a leading dash. Advancing `i`
        // keeps the walk from reading the value again as an operand.
        if (i + 1 >= argc)
            throw UsageError("option '" + std::string(name) + "' needs a value");
        return std::string(argv[++i]);
    }
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name) {
        const std::string_view rest = arg.substr(name.size());
        // A long name needs the '=', so "--fpsx" is not mistaken for "--fps", while "--fps=" gives
        // an empty value. A two-character name takes the rest as it is: "-o=x" yields "=x".
        if (name.size() > 2 && rest.front() == '=')
            return std::string(rest.substr(1));
        if (name.size() == 2)
            return std::string(rest);
    }
    return std::nullopt;
}

bool WalkCommandLine(int argc, char** argv, CommonOptions& common,
                     const std::function<void(std::string_view operand)>& operand,
                     const std::function<bool(int& i, std::string_view option)>& option)
{
    bool onlyOperands = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The test for an empty word must come before front(), which needs at least one character.
        // Once "--" has been seen, even "--help" is an operand.
        if (onlyOperands || arg.empty() || arg.front() != '-' || arg == "-") {
            operand(arg);
        } else if (arg == "--") {
            onlyOperands = true;
        } else if (arg == "--help" || arg == "-h") {
            common.help = true;
            return false;
        } else if (arg == "--version") {
            common.version = true;
            return false;
        } else if (!option(i, arg)) {
            throw UsageError("unknown option '" + std::string(arg) + "'");
        }
    }
    return true;
}

std::function<void(std::string_view operand)> OneSceneFile(std::string& scene)
{
    // The returned function keeps a reference, so `scene` must outlive it.
    return [&scene](std::string_view operand) {
        if (!scene.empty())
            throw UsageError("only one scene file, please ('" + std::string(operand) + "')");
        scene = std::string(operand);
    };
}

int NumberInRange(std::string_view text, int low, int high, const char* what)
{
    // No int has more than 10 digits; more could overflow the sum before the range check.
    constexpr std::size_t kMaxDigits = 10;
    auto bad = [&] {
        return UsageError(std::string("invalid ") + what + " '" + std::string(text) + "' (" + std::to_string(low)
                          + " to " + std::to_string(high) + ")");
    };
    if (text.empty() || text.size() > kMaxDigits)
        throw bad();
    // Ten digits reach 9999999999, too large for a 32-bit int but not for long long; the cast back
    // comes after the range check.
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            throw bad();
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high)
        throw bad();
    return static_cast<int>(value);
}

FrameRange ParseFrameRange(std::string_view text, int last)
{
    // The first dash splits the text. A missing end, as in "-5" or "3-", leaves an empty number
    // and "3-5-7" leaves "5-7", which NumberInRange refuses.
    const auto dash = text.find('-');
    if (dash == std::string_view::npos) {
        const int frame = NumberInRange(text, 1, last, "frame range");
        return {frame, frame};
    }
    const FrameRange range{NumberInRange(text.substr(0, dash), 1, last, "frame range"),
                           NumberInRange(text.substr(dash + 1), 1, last, "frame range")};
    if (range.last < range.first)
        throw UsageError("invalid frame range '" + std::string(text) + "' (the first frame comes after the last)");
    return range;
}

void CheckFrameInScene(int last, int frames)
{
    if (last > frames)
        throw UsageError("frame " + std::to_string(last) + " is past the end of the scene, which has "
                         + std::to_string(frames) + (frames == 1 ? " frame" : " frames"));
}

int ReportUsage(const char* program, const std::string& problem, const char* usage)
{
    std::fprintf(stderr, "%s: %s\n%s", program, problem.c_str(), usage);
    return kStatusUsage;
}

int ReportFailure(const char* program, const std::string& message)
{
    // The full stop is added here, so messages come without one.
    std::fprintf(stderr, "%s: %s.\n", program, message.c_str());
    return kStatusFailed;
}

int AnswerHelpOrVersion(const ProgramTexts& program, const CommonOptions& options)
{
    // Expects one of the two flags to be set: help wins if both are, and without it the version is
    // printed.
    if (options.help)
        std::fputs(program.help().c_str(), stdout);
    else
        std::printf("%s %s\n", program.name, program.version);
    return kStatusDone;
}

int RunWork(const ProgramTexts& program, const std::function<int()>& work)
{
    IgnoreFileSizeLimitSignal();
    // Exceptions of types not listed below pass through to the caller.
    try {
        return work();
    } catch (const UsageError& e) {
        return ReportUsage(program.name, e.what(), program.usage);
    } catch (const Error& e) {
        return ReportFailure(program.name, e.what());
    } catch (const std::bad_alloc&) {
        return ReportFailure(program.name, "Out of memory");
    }
}

} // namespace nightglow
