// Starts the main window as nightglow-editor does and reports, on standard output, the wall
// clock (nanoseconds since the epoch) at its first activation and the resident memory then.
// Run through measure_startup.sh, which notes the clock before the start.
#include "editor/main_window.h"

#include <QApplication>
#include <QFile>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    nightglow::editor::TForm1 form;
    form.show();
    form.activateWindow();
    while (!form.FirstActivationDone())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const auto now = std::chrono::system_clock::now().time_since_epoch();

    QFile status(QStringLiteral("/proc/self/status"));
    QByteArray rss = "VmRSS: ?";
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                rss = line.simplified();
    std::printf("activated_ns %lld\n%s\n", static_cast<long long>(std::chrono::nanoseconds(now).count()),
                rss.constData());
    return 0;
}
