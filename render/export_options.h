#pragma once

#include "live/lights_options.h"
#include "render/c_header.h"
#include "render/fseq_writer.h"

#include <optional>
#include <string>
#include <string_view>

namespace nightglow::render {

struct Options;

// The command line's choices for the exports (one light a pixel, FSEQ, code), beside the options
// every picture takes.
struct ExportChoices {
    live::LightsOptions lights;
    FseqCompression compression = FseqCompression::none;
    std::string media;
    ColourOrder colourOrder = kGrb;
    std::optional<Board> board;
    bool avrPlayer = false;
    std::string format;        // --format, as given
    bool lightsGiven = false;  // a wiring option
    bool mappingGiven = false; // --brightness or --gamma
    bool fseqGiven = false;    // --compress or --media
    bool codeGiven = false;    // --colour-order, --board or --player
    bool lookGiven = false;
};

// Takes argv[i] (and its value) when it is one of the exports' options.
bool TakeExportOption(int argc, char** argv, int& i, std::string_view arg, Options& options);
// The output's kind from --format or the name's ending; then a UsageError for a choice the
// output cannot take.
void ResolveOutputKind(Options& options, const std::string& ending);
void CheckExportChoices(const Options& options);
// The exports' lines of --help.
std::string ExportHelp();

} // namespace nightglow::render
