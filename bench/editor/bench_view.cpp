// The frame strip on big scenes and the pace Play reaches: showing the strip with 1,000 and
// 100,000 frames next to showing it with one, a wheel step along it, and frames a second of
// Play at 50 against the 50 asked for.
#include "bench/ratio.h"
#include "editor/frame_strip.h"
#include "editor/main_window.h"
#include "tests/support/pass_probe.h"
#include "tests/support/random_frames.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

namespace {

using namespace nightglow;
using nightglow::editor::TForm1;

class FixedOpen : public platform::Dialogs {
public:
    QString path;
    std::optional<QString> OpenFile(QWidget*, const QString&) override { return path; }
    std::optional<QString> SaveFile(QWidget*, const QString&) override { return std::nullopt; }
    void ErrorBox(QWidget*, const QString&, const QString& text) override { qFatal("%s", qPrintable(text)); }
    void InformationBox(QWidget*, const QString&) override {}
    void OpenDocument(const QString&) override {}
};

// Scenes of distinct random frames, written once a run.
QString Scene(int frames)
{
    static QTemporaryDir dir;
    static std::map<int, QString> made;
    if (auto found = made.find(frames); found != made.end())
        return found->second;
    const QString path = dir.filePath(QStringLiteral("scene-%1.ngq").arg(frames));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    std::string line = test_support::RandomLine(1);
    for (int i = 0; i < frames; ++i) {
        std::rotate(line.begin(), line.begin() + 20, line.end()); // one column on: every frame differs
        line[static_cast<std::size_t>(i % 820)] = static_cast<char>('A' + i % 9);
        file.write(line.data(), static_cast<qint64>(line.size()));
        file.write("\r\n");
    }
    return made[frames] = path;
}

// A store of the benchmark's own, fresh for every window: no placement, no view settings of
// an earlier run, and the user's own store untouched.
void UseFreshStore()
{
    static QTemporaryDir dir;
    static int made = 0;
    qputenv("NIGHTGLOW_REGISTRY", dir.filePath(QStringLiteral("registry-%1.reg").arg(++made)).toLocal8Bit());
}

struct Window {
    explicit Window(int frames)
    {
        dialogs.path = Scene(frames);
        platform::SetDialogs(&dialogs);
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            qFatal("the window never became active");
        form.Open1Click();
        QCoreApplication::processEvents();
    }
    ~Window() { platform::SetDialogs(nullptr); }

    // Wall time from View > Frame Strip until the strip has painted.
    double ShowStripUs()
    {
        QElapsedTimer clock;
        clock.start();
        form.FrameStrip1->trigger();
        form.Strip->repaint();
        QCoreApplication::processEvents();
        const double us = static_cast<double>(clock.nsecsElapsed()) / 1e3;
        form.FrameStrip1->trigger();
        QCoreApplication::processEvents();
        return us;
    }

    struct FreshStore {
        FreshStore() { UseFreshStore(); }
    } store; // before the window reads its settings
    FixedOpen dialogs;
    TForm1 form;
};

void BM_ShowStrip(benchmark::State& state)
{
    Window one(1);
    Window window(static_cast<int>(state.range(0)));
    double subject = 0, floor = 0;
    for (auto _ : state) {
        floor += one.ShowStripUs();
        subject += window.ShowStripUs();
    }
    const auto n = static_cast<double>(state.iterations());
    bench::ReportRatio(state, subject / n, floor / n);
}
BENCHMARK(BM_ShowStrip)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// One wheel notch along the strip with the thumbnails it brings into view, next to a repaint
// of the strip where it is.
void BM_StripWheelStep(benchmark::State& state)
{
    Window window(100000);
    window.form.FrameStrip1->trigger();
    QCoreApplication::processEvents();
    QWidget* viewport = window.form.Strip->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    double subject = 0, floor = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        window.form.Strip->viewport()->repaint();
        floor += static_cast<double>(clock.nsecsElapsed()) / 1e3;
        clock.start();
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        viewport->repaint();
        subject += static_cast<double>(clock.nsecsElapsed()) / 1e3;
    }
    const auto n = static_cast<double>(state.iterations());
    bench::ReportRatio(state, subject / n, floor / n);
    state.counters["thumbnails_cached"] = window.form.Strip->Model()->CachedThumbnails();
}
BENCHMARK(BM_StripWheelStep)->Unit(benchmark::kMicrosecond)->Iterations(300);

// Frames a second that Play at 50 reaches over 100 frames (two seconds), against the 50.
void BM_PacedPlay(benchmark::State& state)
{
    Window window(5);
    window.form.PlayPaceBox->setValue(50);
    constexpr int kFrames = 100;
    double fps = 0;
    for (auto _ : state) {
        test_support::PassProbe probe; // counts the frames by the label's turns
        int frames = 0;
        QString last;
        QElapsedTimer clock;
        probe.onPass = [&](int) {
            if (window.form.Label1->text() != last) {
                last = window.form.Label1->text();
                if (++frames == 1)
                    clock.start();
                if (frames == kFrames + 1)
                    window.form.SpeedButton6Click();
            }
        };
        probe.Start();
        window.form.SpeedButton5Click();
        probe.Stop();
        fps = kFrames / (static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    bench::ReportRatio(state, fps, 50.0);
    state.counters["fps"] = fps;
}
BENCHMARK(BM_PacedPlay)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
