#pragma once

#include <stdexcept>
#include <string>

namespace nightglow {

// The one error type of the system. Its message is the text the user sees in the
// error box (without the full stop the box appends).
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace nightglow
