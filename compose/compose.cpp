#include "compose/compose.h"

#include "compose/options.h"
#include "core/error.h"
#include "core/scene_file.h"

#include <cstdio>

namespace nightglow::compose {

namespace {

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
    const ProgramTexts program{kProgramName, NIGHTGLOW_VERSION, UsageText(), HelpText};
    return RunProgram(program, argc, argv, ParseOptions, [](const Options& options) {
        const std::vector<std::string> lines = options.command == Command::text
            ? MakeBanner(LoadFont(options.font), options.banner)
            : *ImportPicture(options.input, options.import);
        WriteScene(lines, options.output);
    });
}

} // namespace nightglow::compose
