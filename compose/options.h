#pragma once

#include "compose/banner.h"
#include "compose/picture_import.h"
#include "core/program_options.h"

#include <stdexcept>
#include <string>

namespace nightglow::compose {

inline constexpr const char* kProgramName = "nightglow-compose";

enum class Command { none, text, import };

struct Options : CommonOptions {
    Command command = Command::none;
    std::string input;  // the text, or the picture's path
    std::string output; // a path, or "-" for standard output
    std::string font = kDefaultFont;
    BannerOptions banner;
    ImportOptions import;
};

using nightglow::UsageError; // status 2, with the usage

Options ParseOptions(int argc, char** argv);

// A lamp's letter (A … I, either case) or its name (black, white, …); nothing else.
std::optional<char> LampLetterFromText(std::string_view text);

const char* UsageText();
std::string HelpText();

} // namespace nightglow::compose
