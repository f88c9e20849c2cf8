// Pastes once from the X clipboard and says what came: "too-large RECEIVED" or
// "read RECEIVED SIZE", then the text on standard output with --text.
// Usage: clipboard_probe LIMIT [--text] [--qt]
// --qt reads the way Qt alone does (the whole clipboard, then its size), to measure it.
#include "platform/clipboard_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const qint64 limit = std::strtoll(argv[1], nullptr, 10);
    bool text = false;
    bool qt = false;
    for (int i = 2; i < argc; ++i) {
        text = text || std::strcmp(argv[i], "--text") == 0;
        qt = qt || std::strcmp(argv[i], "--qt") == 0;
    }
    using nightglow::platform::ClipboardRead;
    ClipboardRead read;
    if (qt) {
        const QByteArray bytes = QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain"));
        read = {bytes.size() > limit ? ClipboardRead::Outcome::TooLarge : ClipboardRead::Outcome::Read, bytes,
                bytes.size()};
    } else {
        read = nightglow::platform::ReadOtherProgramsClipboard("application/x-nightglow-scene", limit);
    }
    switch (read.outcome) {
    case ClipboardRead::Outcome::NotRead:
        std::fprintf(stderr, "not-read\n");
        return 1;
    case ClipboardRead::Outcome::TooLarge:
        std::fprintf(stderr, "too-large %lld\n", static_cast<long long>(read.received));
        return 0;
    case ClipboardRead::Outcome::Read:
        std::fprintf(stderr, "read %lld %lld\n", static_cast<long long>(read.received),
                     static_cast<long long>(read.bytes.size()));
        if (text)
            std::fwrite(read.bytes.constData(), 1, static_cast<std::size_t>(read.bytes.size()), stdout);
        return 0;
    }
    return 1;
}
