#include "saver/modes.h"

#include <string>

namespace nightglow::saver {

Mode SelectMode(std::string_view firstParameter)
{
    std::string upper(firstParameter);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (upper == "/A")
        return Mode::SetPassword;
    if (upper == "/P")
        return Mode::Preview;
    if (upper == "/C")
        return Mode::Configure;
    return Mode::Play;
}

Mode SelectMode(int argc, const char* const* argv)
{
    return SelectMode(argc > 1 && argv[1] ? std::string_view(argv[1]) : std::string_view());
}

} // namespace nightglow::saver
