#include "compose/options.h"

#include "core/colors.h"

#include <cctype>

namespace nightglow::compose {

namespace {

char LampOption(std::string_view text, const char* option)
{
    if (const auto letter = LampLetterFromText(text))
        return *letter;
    throw UsageError(std::string("invalid ") + option + " '" + std::string(text)
                     + "' (a letter A to I or black, white, yellow, red, blue, green, maroon, purple, fuchsia)");
}

} // namespace

std::optional<char> LampLetterFromText(std::string_view text)
{
    std::string lower;
    for (char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Lamp& lamp : kLamps)
        if (lower == lamp.name
            || (lower.size() == 1 && std::toupper(static_cast<unsigned char>(lower[0])) == lamp.letter))
            return lamp.letter;
    return std::nullopt;
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    bool haveOutput = false;
    bool haveInput = false;
    std::string textOnly;   // the last option given that only a text takes
    std::string importOnly; // the last option given that only an import takes
    int fits = 0;

    auto value = [&](int& i, std::string_view, std::string_view name) { return OptionValue(argc, argv, i, name); };

    bool onlyOperands = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (onlyOperands || arg.empty() || arg.front() != '-' || arg == "-") {
            if (options.command == Command::none) {
                if (arg == "text")
                    options.command = Command::text;
                else if (arg == "import")
                    options.command = Command::import;
                else
                    throw UsageError("unknown command '" + std::string(arg) + "' (text or import)");
            } else if (!haveInput) {
                options.input = std::string(arg);
                haveInput = true;
            } else {
                throw UsageError("one " + std::string(options.command == Command::text ? "text" : "picture")
                                 + " at a time, please ('" + std::string(arg) + "')");
            }
            continue;
        }
        if (arg == "--") {
            onlyOperands = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
            return options;
        } else if (arg == "--version") {
            options.version = true;
            return options;
        } else if (auto v = value(i, arg, "-o"); v || (v = value(i, arg, "--output"))) {
            if (v->empty())
                throw UsageError("the output name is empty");
            options.output = *v;
            haveOutput = true;
        } else if (auto v = value(i, arg, "--font")) {
            if (v->empty())
                throw UsageError("the font name is empty");
            options.font = *v;
            textOnly = "--font";
        } else if (auto v = value(i, arg, "--colour"); v || (v = value(i, arg, "--color"))) {
            options.banner.colour = LampOption(*v, "colour");
            textOnly = "--colour";
        } else if (auto v = value(i, arg, "--background")) {
            options.banner.background = LampOption(*v, "background");
            textOnly = "--background";
        } else if (auto v = value(i, arg, "--motion")) {
            if (*v == "left")
                options.banner.motion = Motion::left;
            else if (*v == "up")
                options.banner.motion = Motion::up;
            else if (*v == "still")
                options.banner.motion = Motion::still;
            else
                throw UsageError("invalid motion '" + *v + "' (left, up or still)");
            textOnly = "--motion";
        } else if (auto v = value(i, arg, "--hold")) {
            options.banner.hold = NumberInRange(*v, kMinHold, kMaxHold, "hold");
            textOnly = "--hold";
        } else if (arg == "--fit" || arg == "--fill" || arg == "--stretch") {
            options.import.fit = arg == "--fit" ? PictureFit::fit
                : arg == "--fill"               ? PictureFit::fill
                                                : PictureFit::stretch;
            ++fits;
            importOnly = arg;
        } else if (arg == "--dither") {
            options.import.dither = true;
            importOnly = arg;
        } else if (auto v = value(i, arg, "--fps")) {
            options.import.fps = NumberInRange(*v, kMinFps, kMaxFps, "frame rate");
            importOnly = "--fps";
        } else {
            throw UsageError("unknown option '" + std::string(arg) + "'");
        }
    }

    if (options.command == Command::none)
        throw UsageError("no command given (text or import)");
    if (!haveInput)
        throw UsageError(options.command == Command::text ? "no text given" : "no picture given");
    if (options.command == Command::import && options.input.empty())
        throw UsageError("the picture's name is empty");
    if (!haveOutput)
        throw UsageError("no output given (-o SCENE.ngq, or -o - for standard output)");
    if (options.command == Command::text && !importOnly.empty())
        throw UsageError("'" + importOnly + "' is for import, not for text");
    if (options.command == Command::import && !textOnly.empty())
        throw UsageError("'" + textOnly + "' is for text, not for import");
    if (fits > 1)
        throw UsageError("choose one of --fit, --fill and --stretch");
    options.banner.text = options.input;
    return options;
}

const char* UsageText()
{
    return "Usage: nightglow-compose text TEXT -o SCENE.ngq [--font NAME] [--colour LAMP] [--background LAMP]\n"
           "                         [--motion left|up|still] [--hold N]\n"
           "       nightglow-compose import PICTURE -o SCENE.ngq [--fit|--fill|--stretch] [--dither] [--fps N]\n"
           "Try 'nightglow-compose --help' for more information.\n";
}

std::string HelpText()
{
    std::string fonts;
    for (const FontFace& face : PackagedFaces())
        fonts += "                          " + std::string(face.name) + ": " + face.description + "\n";
    return "Usage: nightglow-compose text TEXT -o SCENE [OPTION]...\n"
           "       nightglow-compose import PICTURE -o SCENE [OPTION]...\n"
           "Makes Nightglow scenes: a banner of text, or frames from a picture or an animated GIF.\n"
           "\n"
           "  -o, --output NAME       the scene file to write; - writes it to standard output\n"
           "\n"
           "Text (UTF-8; a character the font lacks shows as a box):\n"
           "      --font NAME         the font (default unifont), or the path of a PSF or .hex font:\n"
        + fonts
        + "      --colour LAMP       the text's lamp (default yellow)\n"
          "      --background LAMP   the other lights' lamp (default black)\n"
          "                          LAMP: a letter A to I or black, white, yellow, red, blue,\n"
          "                          green, maroon, purple, fuchsia\n"
          "      --motion MOTION     left (default): scrolls in at the right and out at the left;\n"
          "                          up: scrolls in at the bottom and out at the top;\n"
          "                          still: stands in the middle\n"
          "      --hold N            frames each position is shown, 1 to 10 (default 1)\n"
          "\n"
          "Import (PNG, JPEG, GIF and whatever else Qt's image readers read):\n"
          "      --fit               the whole picture, black bars at its sides (default)\n"
          "      --fill              the whole grid, the picture's overhang cut off\n"
          "      --stretch           the whole picture on the whole grid, out of proportion\n"
          "      --dither            mix neighbouring lamps for colours between them\n"
          "      --fps N             frames a second an animation's delays are turned into,\n"
          "                          1 to 100 (default 10)\n"
          "\n"
          "  -h, --help              show this help and exit\n"
          "      --version           show the version and exit\n"
          "\n"
          "The scene file appears under its name only once it is complete.\n"
          "Exit status: 0 done, 1 the text or picture cannot be used or the scene cannot be\n"
          "written, 2 a bad command or option.\n";
}

} // namespace nightglow::compose
