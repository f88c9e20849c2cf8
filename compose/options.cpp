#include "compose/options.h"

#include "core/colors.h"

#include <cctype>

namespace nightglow::compose {

namespace {

const char* kLampWords = "a letter A to I or black, white, yellow, red, blue, green, maroon, purple, fuchsia";

char LampOption(std::string_view text, const char* option)
{
    if (const auto letter = LampLetterFromText(text))
        return *letter;
    throw UsageError(std::string("invalid ") + option + " '" + std::string(text) + "' (" + kLampWords + ")");
}

// "red,yellow,maroon" as letters.
std::string LampList(std::string_view text)
{
    std::string letters;
    for (std::size_t from = 0;; ) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        letters += LampOption(text.substr(from, comma - from), "lamp");
        if (comma == text.size())
            return letters;
        from = comma + 1;
    }
}

std::string EffectNames()
{
    std::string names;
    for (const EffectInfo& info : Effects())
        names += (names.empty() ? "" : ", ") + std::string(info.name);
    return names;
}

// The commands an option belongs to, as bits, and their names.
constexpr unsigned Bit(Command command)
{
    return 1u << static_cast<unsigned>(command);
}

std::string CommandNames(unsigned commands)
{
    std::string names;
    for (Command c : {Command::text, Command::import, Command::effect})
        if (commands & Bit(c))
            names += std::string(names.empty() ? "" : " and ")
                + (c == Command::text ? "text" : c == Command::import ? "import" : "effect");
    return names;
}

} // namespace

int SpeedFromText(std::string_view text)
{
    const auto invalid = [&] { return UsageError("invalid speed '" + std::string(text) + "' (0.1 to 10)"); };
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view part = point == std::string_view::npos ? "" : text.substr(point + 1);
    if (whole.empty() || whole.size() > 2 || part.size() > 2 || (point != std::string_view::npos && part.empty()))
        throw invalid();
    int hundredths = 0;
    for (char c : whole)
        hundredths = hundredths * 10 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : 1000);
    for (std::size_t i = 0; i < 2; ++i) {
        const char c = i < part.size() ? part[i] : '0';
        hundredths = hundredths * 10 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : 1000);
    }
    if (hundredths < kMinEffectSpeed || hundredths > kMaxEffectSpeed)
        throw invalid();
    return hundredths;
}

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
    bool haveFrames = false;
    std::vector<std::pair<std::string, unsigned>> belonging; // each option given, and its commands
    const auto takenBy = [&](std::string_view option, unsigned commands) {
        belonging.emplace_back(std::string(option), commands);
    };
    constexpr unsigned kText = Bit(Command::text), kImport = Bit(Command::import), kEffect = Bit(Command::effect);
    int fits = 0;

    // The command first, then its text, picture or effect.
    const auto operand = [&](std::string_view arg) {
        if (options.command == Command::none) {
            if (arg == "text")
                options.command = Command::text;
            else if (arg == "import")
                options.command = Command::import;
            else if (arg == "effect")
                options.command = Command::effect;
            else if (arg == "effects")
                options.command = Command::effects;
            else
                throw UsageError("unknown command '" + std::string(arg) + "' (text, import, effect or effects)");
        } else if (!haveInput && options.command != Command::effects) {
            options.input = std::string(arg);
            haveInput = true;
        } else if (options.command == Command::effects) {
            throw UsageError("'effects' takes nothing more ('" + std::string(arg) + "')");
        } else {
            throw UsageError("one "
                             + std::string(options.command == Command::text         ? "text"
                                               : options.command == Command::import ? "picture"
                                                                                    : "effect")
                             + " at a time, please ('" + std::string(arg) + "')");
        }
    };
    const auto option = [&](int& i, std::string_view arg) {
        const auto value = [&](std::string_view name) { return OptionValue(argc, argv, i, name); };
        if (auto v = value("-o"); v || (v = value("--output"))) {
            if (v->empty())
                throw UsageError("the output name is empty");
            options.output = *v;
            haveOutput = true;
        } else if (auto v = value("--font")) {
            if (v->empty())
                throw UsageError("the font name is empty");
            options.font = *v;
            takenBy("--font", kText);
        } else if (auto v = value("--colour"); v || (v = value("--color"))) {
            options.banner.colour = LampOption(*v, "colour");
            takenBy("--colour", kText);
        } else if (auto v = value("--background")) {
            options.banner.background = LampOption(*v, "background");
            options.clearBackground = false;
            takenBy("--background", kText);
        } else if (auto v = value("--motion")) {
            if (*v == "left")
                options.banner.motion = Motion::left;
            else if (*v == "up")
                options.banner.motion = Motion::up;
            else if (*v == "still")
                options.banner.motion = Motion::still;
            else
                throw UsageError("invalid motion '" + *v + "' (left, up or still)");
            takenBy("--motion", kText);
        } else if (auto v = value("--hold")) {
            options.banner.hold = NumberInRange(*v, kMinHold, kMaxHold, "hold");
            takenBy("--hold", kText);
        } else if (arg == "--fit" || arg == "--fill" || arg == "--stretch") {
            options.import.fit = arg == "--fit" ? PictureFit::fit
                : arg == "--fill"               ? PictureFit::fill
                                                : PictureFit::stretch;
            ++fits;
            takenBy(arg, kImport);
        } else if (arg == "--dither") {
            options.import.dither = options.effect.dither = true;
            takenBy(arg, kImport | kEffect);
        } else if (auto v = value("--fps")) {
            options.import.fps = NumberInRange(*v, kMinFps, kMaxFps, "frame rate");
            takenBy("--fps", kImport);
        } else if (auto v = value("--over")) {
            if (v->empty())
                throw UsageError("the name of the scene to lay over is empty");
            options.over = *v;
            takenBy("--over", kText | kImport);
        } else if (arg == "--repeat") {
            options.repeat = true;
            takenBy(arg, kText | kImport);
        } else if (auto v = value("--frames")) {
            options.effect.frames = NumberInRange(*v, 1, kMostFrames, "frame count");
            haveFrames = true;
            takenBy("--frames", kEffect);
        } else if (auto v = value("--seed")) {
            options.effect.seed = static_cast<std::uint64_t>(NumberInRange(*v, 0, kMaxSeed, "seed"));
            takenBy("--seed", kEffect);
        } else if (auto v = value("--lamps")) {
            options.effect.lamps = LampList(*v);
            takenBy("--lamps", kEffect);
        } else if (auto v = value("--speed")) {
            options.effect.speed = SpeedFromText(*v);
            takenBy("--speed", kEffect);
        } else {
            return false;
        }
        return true;
    };
    if (!WalkCommandLine(argc, argv, options, operand, option))
        return options;

    if (options.command == Command::none)
        throw UsageError("no command given (text, import, effect or effects)");
    if (options.command == Command::effects) {
        if (haveOutput || !belonging.empty())
            throw UsageError("'effects' only lists the effects");
        return options;
    }
    if (!haveInput)
        throw UsageError(options.command == Command::text     ? "no text given"
                             : options.command == Command::import ? "no picture given"
                                                                  : "no effect given (" + EffectNames() + ")");
    if (options.command == Command::import && options.input.empty())
        throw UsageError("the picture's name is empty");
    if (!haveOutput)
        throw UsageError("no output given (-o SCENE.ngq, or -o - for standard output)");
    for (const auto& [option, commands] : belonging)
        if ((commands & Bit(options.command)) == 0)
            throw UsageError("'" + option + "' is for " + CommandNames(commands) + ", not for "
                             + CommandNames(Bit(options.command)));
    if (fits > 1)
        throw UsageError("choose one of --fit, --fill and --stretch");
    if (options.repeat && options.over.empty())
        throw UsageError("'--repeat' loops the frames over a scene: give it with --over SCENE");
    if (options.command == Command::effect) {
        const EffectInfo* info = FindEffect(options.input);
        if (!info)
            throw UsageError("unknown effect '" + options.input + "' (" + EffectNames() + ")");
        if (!haveFrames)
            throw UsageError("no frame count given (--frames N)");
        const std::size_t lamps = options.effect.lamps.size();
        if (lamps != 0 && (lamps < info->minLamps || lamps > kMaxEffectLamps))
            throw UsageError("the effect " + options.input + " takes " + std::to_string(info->minLamps) + " to "
                             + std::to_string(kMaxEffectLamps) + " lamps");
    }
    options.banner.text = options.input;
    return options;
}

const char* UsageText()
{
    return "Usage: nightglow-compose text TEXT -o SCENE.ngq [--font NAME] [--colour LAMP] [--background LAMP]\n"
           "                         [--motion left|up|still] [--hold N] [--over SCENE [--repeat]]\n"
           "       nightglow-compose import PICTURE -o SCENE.ngq [--fit|--fill|--stretch] [--dither] [--fps N]\n"
           "                         [--over SCENE [--repeat]]\n"
           "       nightglow-compose effect NAME --frames N -o SCENE.ngq [--seed S] [--lamps LAMP,...]\n"
           "                         [--speed X] [--dither]\n"
           "       nightglow-compose effects\n"
           "Try 'nightglow-compose --help' for more information.\n";
}

namespace {

std::string LampNames(std::string_view letters)
{
    std::string names;
    for (char letter : letters)
        names += (names.empty() ? "" : ", ") + std::string(kLamps[static_cast<std::size_t>(letter - 'A')].name);
    return names;
}

// `text` in lines of up to 80 columns after a column of 26, `head` at its start.
std::string Wrapped(std::string head, std::string_view text)
{
    constexpr std::size_t kIndent = 26, kWidth = 80;
    std::string out;
    std::string line = "  " + head;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = std::min(text.find(' ', from), text.size());
        const std::string_view word = text.substr(from, end - from);
        if (line.size() < kIndent)
            line.resize(kIndent, ' ');
        else if (line.size() + 1 + word.size() > kWidth) {
            out += line + "\n";
            line.assign(kIndent, ' ');
        } else if (line.size() > kIndent)
            line += ' ';
        line += word;
        from = end + 1;
    }
    return out + line + "\n";
}

} // namespace

std::string EffectList()
{
    std::string list;
    for (const EffectInfo& info : Effects()) {
        std::string name = info.name;
        name.resize(std::max<std::size_t>(name.size() + 1, 11), ' ');
        list += name + info.summary + "\n";
    }
    return list;
}

std::string HelpText()
{
    std::string fonts;
    for (const FontFace& face : PackagedFaces())
        fonts += "                          " + std::string(face.name) + ": " + face.description + "\n";
    std::string effects;
    for (const EffectInfo& info : Effects())
        effects += Wrapped(std::string(info.name), std::string(info.summary) + ". Lamps: " + info.lamps
                                                       + " (default " + LampNames(info.defaultLamps) + ").");
    return "Usage: nightglow-compose text TEXT -o SCENE [OPTION]...\n"
           "       nightglow-compose import PICTURE -o SCENE [OPTION]...\n"
           "       nightglow-compose effect NAME --frames N -o SCENE [OPTION]...\n"
           "       nightglow-compose effects\n"
           "Makes Nightglow scenes: a banner of text, frames from a picture or an animated GIF,\n"
           "or an effect; 'effects' lists the effects.\n"
           "\n"
           "  -o, --output NAME       the scene file to write; - writes it to standard output\n"
           "\n"
           "Text (UTF-8; a character the font lacks shows as a box):\n"
           "      --font NAME         the font (default unifont), or the path of a PSF or .hex font:\n"
        + fonts
        + "      --colour LAMP       the text's lamp (default yellow)\n"
          "      --background LAMP   the other lights' lamp (default black; with --over, none:\n"
          "                          the scene shows there)\n"
          "                          LAMP: a letter A to I or black, white, yellow, red, blue,\n"
          "                          green, maroon, purple, fuchsia\n"
          "      --motion MOTION     left (default): scrolls in at the right and out at the left;\n"
          "                          up: scrolls in at the bottom and out at the top;\n"
          "                          still: stands in the middle\n"
          "      --hold N            frames each position is shown, 1 to 10 (default 3)\n"
          "\n"
          "Import (PNG, JPEG, GIF and whatever else Qt's image readers read):\n"
          "      --fit               the whole picture, black bars at its sides (default)\n"
          "      --fill              the whole grid, the picture's overhang cut off\n"
          "      --stretch           the whole picture on the whole grid, out of proportion\n"
          "      --dither            mix neighbouring lamps for colours between them\n"
          "      --fps N             frames a second an animation's delays are turned into,\n"
          "                          1 to 100 (default 50)\n"
          "\n"
          "Text and import:\n"
          "      --over SCENE        lay the frames over the scene file SCENE, from its\n"
          "                          first frame: the scene shows through the text's\n"
          "                          background and through the picture's black and\n"
          "                          transparent parts. The frames play once; a shorter\n"
          "                          scene repeats under them, a longer one goes on after\n"
          "                          them as it is (\"-\": the scene on standard input)\n"
          "      --repeat            with --over: loop the frames over the whole scene\n"
          "                          instead; the longer of the two sets the length and\n"
          "                          the shorter repeats\n"
          "\n"
          "Effect (seeded: the same options give the same frames on every machine):\n"
          "      --frames N          the number of frames, 1 to 200000\n"
          "      --seed S            where its chance starts, 0 to 2147483647 (default 1)\n"
          "      --lamps LAMP,...    the lamps it may light, as each effect says below\n"
          "      --speed X           its pace, 0.1 to 10 times its own (default 1)\n"
          "      --dither            mix neighbouring lamps for shades between them\n"
        + effects
        + "\n"
          "  -h, --help              show this help and exit\n"
          "      --version           show the version and exit\n"
          "\n"
          "Nothing is made when the scene would have more than 200000 frames.\n"
          "The scene file appears under its name only once it is complete.\n"
          "Exit status: 0 done, 1 the text, picture or scene cannot be used or the scene\n"
          "cannot be written, 2 a bad command or option.\n";
}

} // namespace nightglow::compose
