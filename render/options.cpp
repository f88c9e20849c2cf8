/*
 * Turns the command line into checked Options, holds the usage and help texts, and splits a
 * numbered output name into a prefix, one rebuilt conversion and a suffix. ParseOptions first
 * walks the arguments and collects their values, then checks those that depend on each other,
 * since options may come in any order. The name is parsed before the output kind is settled,
 * because the kind is resolved from the text after the number.
 */
#include "render/options.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace nightglow::render {

namespace {

constexpr int kMaxFrame = 1'000'000'000;
} // namespace

// Walks the name once. Plain characters go to wherever `part` points: the prefix until a
// conversion is met, the suffix after it. 'frame-%04d.png' gives the prefix 'frame-', the
// conversion '%04d' and the suffix '.png'.
std::optional<NamePattern> NamePattern::Parse(const std::string& name)
{
    NamePattern pattern;
    bool found = false;
    std::string* part = &pattern.prefix_;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%') {
            part->push_back(name[i]);
            continue;
        }
        // Pairs are taken out first, so a per cent sign that gets past here has to start a
        // conversion. One that ends the name fails below for want of a letter.
        if (i + 1 < name.size() && name[i + 1] == '%') {
            part->push_back('%');
            ++i;
            continue;
        }
        // %[flags][width][.precision]d, with d, i or u: the integer conversions only.
        auto bad = [&] {
            return UsageError("the output name '" + name
                              + "' may hold one number conversion such as %d or %04d, and %% for a per cent sign");
        };
        if (found)
            throw bad();
        std::size_t j = i + 1;
        std::string flags;
        // strchr also finds the NUL that ends its list, so a NUL inside the name is ruled out by
        // hand. A repeated flag is kept once, which bounds the rebuilt text to four flags.
        while (j < name.size() && std::strchr("0-+ ", name[j]) && name[j] != '\0') {
            if (flags.find(name[j]) == std::string::npos)
                flags.push_back(name[j]);
            ++j;
        }
        std::string width;
        while (j < name.size() && std::isdigit(static_cast<unsigned char>(name[j])))
            width.push_back(name[j++]);
        std::string precision;
        if (j < name.size() && name[j] == '.') {
            ++j;
            while (j < name.size() && std::isdigit(static_cast<unsigned char>(name[j])))
                precision.push_back(name[j++]);
            if (precision.empty())
                precision.push_back('0'); // "%.d" is "%.0d"
        }
        // Two digits at most keep width and precision to 99, which Format's buffer relies on. A
        // length modifier, as in '%ld', stops here too, because 'l' is not one of the three
        // letters.
        if (j >= name.size() || !std::strchr("diu", name[j]) || name[j] == '\0' || width.size() > 2
            || precision.size() > 2)
            throw bad();
        // The letter becomes 'd' whichever was given, because Format passes an int: '%5.3u' is
        // rebuilt as '%5.3d'.
        pattern.conversion_ = "%" + flags + width + (precision.empty() ? "" : "." + precision) + "d";
        found = true;
        part = &pattern.suffix_;
        // Leaves i on the conversion letter; the loop's own step then moves on to the first
        // character of the suffix.
        i = j;
    }
    if (!found)
        return std::nullopt;
    return pattern;
}

// Meant for a name in which Parse found no conversion: every per cent sign is then half of a pair,
// and the second half is skipped. 'a%%%%b' becomes 'a%%b'.
std::string NamePattern::Literal(const std::string& name)
{
    std::string literal;
    for (std::size_t i = 0; i < name.size(); ++i) {
        literal.push_back(name[i]);
        if (name[i] == '%' && i + 1 < name.size() && name[i + 1] == '%')
            ++i;
    }
    return literal;
}

std::string NamePattern::Format(int number) const
{
    // The longest number is a sign and 99 digits, 100 characters, so 128 bytes hold it with its
    // NUL.
    char digits[128];
    std::snprintf(digits, sizeof digits, conversion_.c_str(), number);
    return prefix_ + digits + suffix_;
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    // Kept apart from first and last until the walk is over, so that --frame beside --frames is
    // noticed in either order.
    std::optional<int> frame;
    bool haveRange = false;
    bool haveOutput = false;

    // Tells the walk whether the argument was taken. The export options are asked last, and only
    // if they do not take it either is the answer false.
    const auto option = [&](int& i, std::string_view arg) {
        const auto value = [&](std::string_view name) { return OptionValue(argc, argv, i, name); };
        if (arg == "--quiet" || arg == "-q") {
            options.quiet = true;
        } else if (auto v = value("-o"); v || (v = value("--output"))) {
            if (v->empty())
                throw UsageError("the output name is empty");
            options.output = *v;
            haveOutput = true;
        } else if (auto v = value("--frame")) {
            frame = NumberInRange(*v, 1, kMaxFrame, "frame number");
        } else if (auto v = value("--frames")) {
            const FrameRange range = ParseFrameRange(*v, kMaxFrame);
            options.first = range.first;
            options.last = range.last;
            haveRange = true;
        } else if (auto v = value("--look")) {
            if (*v == "saver")
                options.look = Look::saver;
            else if (*v == "editor")
                options.look = Look::editor;
            else if (*v == "pixels")
                options.look = Look::pixels;
            else
                throw UsageError("invalid look '" + *v + "' (saver, editor or pixels)");
            // Records that a look was asked for, which the value alone cannot show when it is the
            // default, saver.
            options.exporting.lookGiven = true;
        } else if (auto v = value("--fps")) {
            options.fps = NumberInRange(*v, 1, 100, "frame rate");
        } else if (auto v = value("--scale")) {
            options.scale = NumberInRange(*v, 1, 8, "scale");
        } else if (auto v = value("--loop")) {
            options.loop = NumberInRange(*v, 0, 65535, "loop count");
        } else if (!TakeExportOption(argc, argv, i, arg, options)) {
            return false;
        }
        return true;
    };
    // When the walk returns false the options go back as they are: the checks below, which would
    // demand a scene and an output, are skipped.
    if (!WalkCommandLine(argc, argv, options, OneSceneFile(options.scene), option))
        return options;

    if (options.scene.empty())
        throw UsageError("no scene file given");
    if (!haveOutput)
        throw UsageError("no output given (-o NAME.gif or -o NAME.png)");
    if (frame && haveRange)
        throw UsageError("--frame and --frames cannot be used together");
    if (frame)
        options.first = options.last = *frame;

    options.pattern = NamePattern::Parse(options.output);
    const std::string& ending = options.pattern ? options.pattern->Suffix() : options.output;
    ResolveOutputKind(options, ending);
    if (options.pattern && options.kind == OutputKind::gif)
        throw UsageError("a numbered output name is for PNG pictures; a GIF holds every frame in one file");
    // Done after Parse, not before: '50%%d.png' would shrink to '50%d.png' and then be read as a
    // conversion. With a pattern the name stays as given, and Format builds the file names.
    if (!options.pattern)
        options.output = NamePattern::Literal(options.output);
    // Two empty optionals compare equal, so giving no range passes; 4 to 4 passes as well, and 2
    // to 5 throws.
    if (options.kind == OutputKind::png && !options.pattern && options.first != options.last)
        throw UsageError(
            "a PNG picture holds one frame: choose it with --frame N, or number the name (frame-%04d.png)");
    CheckExportChoices(options);
    return options;
}

// Holds a bare '%04d', so print it as data: as a printf format it would fetch an argument nobody
// passed.
const char* UsageText()
{
    return "Usage: nightglow-render SCENE.ngq -o SHOW.gif [--look saver|editor] [--fps N] [--scale K]\n"
           "                        [--frames A-B] [--loop N] [--quiet]\n"
           "       nightglow-render SCENE.ngq -o SHOW.fseq [--fps N] [--compress none|zstd] [--media FILE]\n"
           "                        [WIRING OPTION]... [--brightness P] [--gamma G] [--frames A-B]\n"
           "       nightglow-render SCENE.ngq -o SHOW.gif --look pixels [WIRING OPTION]... [--fps N]\n"
           "       nightglow-render SCENE.ngq -o FRAME.png [--frame N] [--look saver|editor] [--scale K]\n"
           "       nightglow-render SCENE.ngq -o 'frame-%04d.png' [--frames A-B] [--look ...] [--scale K]\n"
           "Try 'nightglow-render --help' for more information.\n";
}

std::string HelpText()
{
    return std::string("Usage: nightglow-render SCENE.ngq -o OUTPUT [OPTION]...\n"
           "Turns a Nightglow scene into an animated GIF or into PNG pictures, or into a\n"
           "sequence file (FSEQ) for show players.\n"
           "SCENE.ngq is a scene file, or - to read the scene from standard input.\n"
           "\n"
           "  -o, --output NAME   NAME.gif: an animated GIF of the frames, in order;\n"
           "                      NAME.png: one picture (see --frame);\n"
           "                      a name with a number in it, such as 'frame-%04d.png':\n"
           "                      one PNG per frame, named by its frame number (%% is a per cent sign);\n"
           "                      NAME.fseq: a sequence file for show players (see below)\n"
           "      --frame N       the frame of a single PNG (1-based, default 1)\n"
           "      --frames A-B    only frames A to B, inclusive (1-based)\n"
           "      --look LOOK     saver (default): the lights as the saver shows them, black\n"
           "                      on black, 501 x 249 pixels; editor: the editor's grid image\n"
           "                      with its silver rings and edge, 523 x 274 pixels; pixels:\n"
           "                      one pixel a light of the matrix (see below)\n"
           "      --fps N         frames per second of the show, 1 to 100 (default 50, the pace\n"
           "                      the editor and the saver play at); identical frames in a\n"
           "                      row become one GIF frame shown as long; no GIF frame is\n"
           "                      shown under 2/100 s, so above 50 frames are dropped\n"
           "                      evenly and the show keeps its length\n"
           "      --scale K       every pixel becomes K x K pixels, 1 to 8 (default 1)\n"
           "      --loop N        how often the GIF repeats, 0 = forever (default 0)\n")
           + ExportHelp() +
           "  -q, --quiet         no progress line\n"
           "  -h, --help          show this help and exit\n"
           "      --version       show the version and exit\n"
           "\n"
           "The output appears under its name only once it is complete; it is never the scene.\n"
           "Exit status: 0 done, 1 the scene cannot be read, is empty or the output cannot be\n"
           "written, or a show does not fit its board, 2 a bad option or range, or an output\n"
           "that is the scene file.\n";
}

} // namespace nightglow::render
