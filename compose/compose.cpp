#include "compose/compose.h"

#include "compose/options.h"
#include "core/atomic_file.h"
#include "core/error.h"
#include "core/scene_file.h"

#include <cstdio>
#include <new>

namespace nightglow::compose {

namespace {

int Usage(const std::string& problem)
{
    return ReportUsage(kProgramName, problem, UsageText());
}

int Fail(const std::string& message)
{
    return ReportFailure(kProgramName, message);
}

void WriteScene(const std::vector<std::string>& lines, const std::string& output)
{
    std::string text;
    text.reserve(lines.size() * (lines.empty() ? 0 : lines.front().size() + 2));
    for (const std::string& line : lines)
        text.append(line).append("\r\n");
    if (output != "-")
        WriteSceneText(output, text);
    else if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw Error("Stream write error");
}

} // namespace

int Main(int argc, char** argv)
{
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const UsageError& e) {
        return Usage(e.what());
    }
    if (options.help) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", kProgramName, NIGHTGLOW_VERSION);
        return 0;
    }

    IgnoreFileSizeLimitSignal();
    try {
        std::vector<std::string> lines;
        if (options.command == Command::text)
            lines = MakeBanner(LoadFont(options.font), options.banner);
        else
            lines = *ImportPicture(options.input, options.import);
        WriteScene(lines, options.output);
    } catch (const Error& e) {
        return Fail(e.what());
    } catch (const std::bad_alloc&) {
        return Fail("Out of memory");
    }
    return 0;
}

} // namespace nightglow::compose
