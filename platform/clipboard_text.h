#pragma once

#include <QByteArray>

#include <optional>

namespace nightglow::platform {

// What another program's clipboard gave, read with a bound on its size.
struct ClipboardRead {
    enum class Outcome {
        NotRead,  // not for this reader (no X11, the clipboard is ours, no text offered): ask Qt
        Read,     // bytes holds the text (empty when the owner gave nothing)
        TooLarge, // the text passes the limit; reading stopped there
    };
    Outcome outcome = Outcome::NotRead;
    QByteArray bytes;
    qint64 received = 0; // bytes taken from the owner, for the tests
};

// Reads the X11 clipboard of another program as the first of PREFERRED_TYPE and UTF-8 text
// it offers, stopping as soon as more than LIMIT bytes would have to be taken. Qt's own
// clipboard reads a large transfer to its end before anyone can look at its size.
ClipboardRead ReadOtherProgramsClipboard(const char* preferred_type, qint64 limit);

// The clipboard's text as PREFERRED_TYPE, else as plain text (empty when there is none);
// nothing when it is larger than LIMIT bytes.
std::optional<QByteArray> ClipboardText(const char* preferred_type, qint64 limit);

} // namespace nightglow::platform
