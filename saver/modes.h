#pragma once

#include <string_view>

namespace nightglow::saver {

// What the program was started for, by its first command-line parameter.
enum class Mode {
    SetPassword, // "/A"
    Preview,     // "/P"
    Configure,   // "/C"
    Play,        // anything else, no parameter included
};

// Upper-cased in ASCII only and compared whole, so "/c:1234" plays.
Mode SelectMode(std::string_view firstParameter);

// Reads argv before QApplication exists: Qt takes some options out of the list.
Mode SelectMode(int argc, const char* const* argv);

} // namespace nightglow::saver
