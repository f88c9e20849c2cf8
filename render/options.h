#pragma once

#include "core/program_options.h"
#include "render/export_options.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace nightglow::render {

inline constexpr const char* kProgramName = "nightglow-render";

enum class Look { saver, editor, pixels };
enum class OutputKind { gif, png, fseq, cHeader };

// An output name with one printf-style integer conversion ("frame-%04d.png"). The user's text
// never reaches printf: the conversion is checked character by character and rebuilt.
class NamePattern {
public:
    // Nothing when `name` holds no conversion (a "%%" alone is a literal per cent sign);
    // throws UsageError for any other conversion or for more than one.
    static std::optional<NamePattern> Parse(const std::string& name);
    // The name without a conversion, "%%" turned into "%".
    static std::string Literal(const std::string& name);

    std::string Format(int number) const;
    const std::string& Suffix() const { return suffix_; }

private:
    std::string prefix_;
    std::string conversion_; // rebuilt from checked flags, width and precision, ending in 'd'
    std::string suffix_;
};

struct Options : CommonOptions {
    std::string scene;
    std::string output; // as given
    OutputKind kind = OutputKind::gif;
    std::optional<NamePattern> pattern; // PNG only: one file per frame
    Look look = Look::saver;
    int fps = 50;
    int scale = 1;
    int loop = 0;
    // Inclusive, 1-based; nothing means the whole scene (a single PNG: frame 1).
    std::optional<int> first;
    std::optional<int> last;
    bool quiet = false;
    ExportChoices exporting;
};

using nightglow::UsageError; // status 2, with the usage

Options ParseOptions(int argc, char** argv);

const char* UsageText();
std::string HelpText();

} // namespace nightglow::render
