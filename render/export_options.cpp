/*
 * Reads the export choices from the command line, settles which kind of output they mean and
 * refuses those the kind cannot use. TakeExportOption stores each value and, for most options,
 * also sets a flag for the option's group, because a stored value equal to the default does not
 * show whether the user typed it. CheckExportChoices holds those flags against the output's kind,
 * so ResolveOutputKind has to run before it, and both after the last option is taken.
 */
#include "render/export_options.h"

#include "core/program_options.h"
#include "render/options.h"

#include <cctype>

namespace nightglow::render {

namespace {

// Only the text is lowered, so the ending must be passed in lower case: "SHOW.GIF" matches ".gif",
// but no text would match ".GIF".
bool EndsWithNoCase(std::string_view text, std::string_view end)
{
    // Without this check the subtraction below would wrap around for a text shorter than the
    // ending and index far outside it.
    if (text.size() < end.size())
        return false;
    // The cast matters where char is signed: std::tolower is undefined for negative values, which
    // bytes of a UTF-8 name can be.
    for (std::size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i])
            return false;
    return true;
}

} // namespace

// False means the argument is none of these options and is left for the caller to try elsewhere; a
// known option with a bad value throws instead. The index is taken by reference because an
// option's value may be an argument of its own.
bool TakeExportOption(int argc, char** argv, int& i, std::string_view arg, Options& options)
{
    ExportChoices& choices = options.exporting;
    if (live::TakeLightsOption(argc, argv, i, arg, choices.lights)) {
        // The lights parser takes wiring and mapping options alike, but they are allowed for
        // different outputs, so they are told apart here. The prefix test looks only at the
        // option's name and so holds however the value is attached.
        const bool mapping = arg.starts_with("--brightness") || arg.starts_with("--gamma");
        (mapping ? choices.mappingGiven : choices.lightsGiven) = true;
        return true;
    }
    // Each name below is tried in turn, and the first that yields a value ends the search.
    const auto value = [&](std::string_view name) { return OptionValue(argc, argv, i, name); };
    if (auto v = value("--compress")) {
        if (*v == "none")
            choices.compression = FseqCompression::none;
        else if (*v == "zstd")
            choices.compression = FseqCompression::zstd;
        else
            throw UsageError("invalid compression '" + *v + "' (none or zstd)");
        choices.fseqGiven = true;
    } else if (auto v = value("--media")) {
        // An empty name would look the same as no --media at all, since that is how the field
        // starts.
        if (v->empty())
            throw UsageError("the media file's name is empty");
        choices.media = *v;
        choices.fseqGiven = true;
    } else if (auto v = value("--colour-order")) {
        // Looked up into a local first, so the stored order changes only for a valid name.
        const auto order = ColourOrderNamed(*v);
        if (!order)
            throw UsageError("invalid colour order '" + *v
                             + "' (the letters r, g and b in any order: grb, rgb, brg, …)");
        choices.colourOrder = *order;
        choices.codeGiven = true;
    } else if (auto v = value("--board")) {
        // Stored before it is checked, which is fine as the throw ends the parse. Once parsing
        // succeeds, a board that is set means the user named one, and the export relies on that to
        // decide whether the size limit applies.
        choices.board = BoardNamed(*v);
        if (!choices.board)
            throw UsageError("invalid board '" + *v + "' (uno, nano or mega)");
        choices.codeGiven = true;
    } else if (auto v = value("--player")) {
        if (*v != "avr")
            throw UsageError("invalid player '" + *v + "' (avr)");
        choices.avrPlayer = true;
        choices.codeGiven = true;
    } else if (auto v = value("--format")) {
        // Checked here so that ResolveOutputKind meets only these four words or an empty string.
        // No group flag is set, because this option picks the kind and is not judged against it.
        if (*v != "gif" && *v != "png" && *v != "fseq" && *v != "h")
            throw UsageError("invalid format '" + *v + "' (gif, png, fseq or h)");
        choices.format = *v;
    } else {
        return false;
    }
    return true;
}

void ResolveOutputKind(Options& options, const std::string& ending)
{
    // A given --format wins over the name: "--format h" with an output called "show.txt" makes a C
    // header. The ending is looked at only when the format is empty.
    const std::string& format = options.exporting.format;
    if (format == "gif" || (format.empty() && EndsWithNoCase(ending, ".gif")))
        options.kind = OutputKind::gif;
    else if (format == "png" || (format.empty() && EndsWithNoCase(ending, ".png")))
        options.kind = OutputKind::png;
    else if (format == "fseq" || (format.empty() && EndsWithNoCase(ending, ".fseq")))
        options.kind = OutputKind::fseq;
    else if (format == "h" || (format.empty() && EndsWithNoCase(ending, ".h")))
        options.kind = OutputKind::cHeader;
    else
        throw UsageError("the output name must end in .gif, .png, .fseq or .h, or --format name the format ('"
                         + options.output + "')");
}

void CheckExportChoices(const Options& options)
{
    const ExportChoices& choices = options.exporting;
    // Runs for every kind of output, even one that does not use the wiring.
    live::CheckMatrix(choices.lights.layout);
    const bool fseq = options.kind == OutputKind::fseq;
    const bool code = options.kind == OutputKind::cHeader;
    const bool pixels = options.look == Look::pixels;
    if ((fseq || code) && options.pattern)
        throw UsageError("a numbered output name is for PNG pictures; a sequence file or a header holds every frame");
    // Tests the flag and not the look itself, so whatever look is in force without --look cannot
    // cause a refusal.
    if ((fseq || code) && choices.lookGiven)
        throw UsageError("--look is for GIF and PNG pictures, not sequence files or code");
    // The wiring matters wherever lights are picked out of the grid, which includes pictures of
    // one pixel a light.
    if (choices.lightsGiven && !fseq && !code && !pixels)
        throw UsageError("the wiring options are for --look pixels, sequence files (.fseq) and code (.h)");
    // Narrower than the wiring rule above: the pixel pictures are made without a brightness and
    // gamma mapping, so these options would otherwise be dropped silently.
    if (choices.mappingGiven && !fseq && !code)
        throw UsageError("--brightness and --gamma are for sequence files (.fseq) and code (.h); one light a pixel "
                         "keeps the lamps' own colours, for the player to dim");
    if (choices.fseqGiven && !fseq)
        throw UsageError("--compress and --media are for sequence files (.fseq)");
    if (choices.codeGiven && !code)
        throw UsageError("--colour-order, --board and --player are for code (-o NAME.h)");
    // Called for its exception alone, with the step itself discarded: 40 fps passes with 25 ms,
    // while 30 is refused because 1000 / 30 is not whole.
    if (fseq)
        FseqStepMs(options.fps); // a pace it cannot step is refused before anything is read
}

std::string ExportHelp()
{
    // The leading std::string is what lets + join the pieces, as two bare literals cannot be
    // added. The defaults, frame rates, pins and flash sizes in the text are typed by hand and
    // must be changed along with the code they describe.
    return std::string("\n"
                       "Shows for players and matrices take the wiring of nightglow-send, with the same\n"
                       "options and defaults:\n")
        + live::LightsOptionsHelp()
        + "      --look pixels   a GIF or PNG of one pixel a light: pixel (x, y) is the lamp's\n"
          "                      colour of the matrix's light (x, y), the part of the grid\n"
          "                      --size, --panels, --rotate and --offset cut; no brightness\n"
          "                      or gamma\n"
          "  Sequence files (-o NAME.fseq, or --format fseq): FSEQ 2.0, each frame the lights'\n"
          "  bytes in wiring order as nightglow-send sends them (brightness 50 and gamma 2.2\n"
          "  unless told; players that dim and correct by themselves want --brightness 100\n"
          "  --gamma 1). A frame lasts 1000 / fps milliseconds, a whole number: --fps 4, 5, 8,\n"
          "  10, 20, 25, 40, 50 (the default) or 100.\n"
          "      --compress C    none (the default, which every player reads) or zstd, in\n"
          "                      blocks of frames a player can seek to\n"
          "      --media FILE    the song a player plays with the show (the 'mf' header)\n"
          "  Code for microcontrollers (-o NAME.h, or --format h): a C header for avr-gcc,\n"
          "  arm-none-eabi-gcc and any C or C++ compiler, every name starting with NAME_: each\n"
          "  stored frame's lamps packed two lights a byte in wiring order with its duration in\n"
          "  ms (a run of identical frames is stored once), a palette of the lamps' bytes after\n"
          "  brightness and gamma, and NAME_frame(i, out), which unpacks frame i\n"
          "      --colour-order O  the order a light's bytes are sent in: grb (the default, as\n"
          "                      WS2812 strips take them), rgb, brg, or any order of r, g and b\n"
          "      --player avr    also NAME-player.c: plays the show in a loop on a WS2812 strip,\n"
          "                      on an ATmega328p at 16 MHz (Arduino Uno, Nano: pin 6, PD6) or an\n"
          "                      ATmega2560 (Arduino Mega: pin 22, PA0)\n"
          "      --board B       uno (32256 bytes of flash; the default with --player), nano\n"
          "                      (30720) or mega (253952): a show that does not fit is refused\n"
          "                      before anything is written, saying how many frames fit\n"
          "      --format F      gif, png, fseq or h, whatever the output's name ends in\n";
}

} // namespace nightglow::render
