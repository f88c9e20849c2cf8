#pragma once

#include <exception>
#include <new>
#include <string>

class QWidget;

namespace nightglow::platform {

// The error box: the message with a full stop appended, captioned with the application title.
void ShowError(QWidget* parent, const std::string& message);

// Runs an event handler; an error that leaves it ends it at the step that raised it and is
// shown in the error box. The program goes on.
template <class Handler>
void Guard(QWidget* parent, Handler&& handler) noexcept
{
    try {
        handler();
    } catch (const std::bad_alloc&) {
        ShowError(parent, "Out of memory"); // what() names the type, which means nothing to a user
    } catch (const std::exception& error) {
        ShowError(parent, error.what());
    }
}

// A slot that runs a window's handler through Guard: connect(button, &QAbstractButton::clicked,
// this, Guarded(this, &TForm1::New1Click)).
template <class Window>
auto Guarded(Window* window, void (Window::*handler)())
{
    return [window, handler] { Guard(window, [&] { (window->*handler)(); }); };
}

} // namespace nightglow::platform
