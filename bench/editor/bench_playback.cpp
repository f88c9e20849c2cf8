// Passes per second of the playback loop with a five-frame scene, headless, next to a bare
// message pump on the same machine. One benchmark iteration is one pass.
#include "bench/ratio.h"
#include "core/frame_codec.h"
#include "core/grid.h"
#include "editor/main_window.h"
#include "tests/support/pass_probe.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace nightglow;
using nightglow::editor::TForm1;
using nightglow::test_support::PassProbe;

// Answers every open dialog with one path.
class FixedOpen : public nightglow::platform::Dialogs {
public:
    explicit FixedOpen(QString path) : path_(std::move(path)) {}
    std::optional<QString> OpenFile(QWidget*, const QString&) override { return path_; }
    std::optional<QString> SaveFile(QWidget*, const QString&) override { return std::nullopt; }
    void ErrorBox(QWidget*, const QString&, const QString& text) override { qFatal("%s", qPrintable(text)); }
    void InformationBox(QWidget*, const QString&) override {}
    void OpenDocument(const QString&) override {}

private:
    QString path_;
};

struct Window {
    Window()
    {
        QFile scene(dir.filePath(QStringLiteral("five.ngq")));
        scene.open(QIODevice::WriteOnly);
        for (char letter : {'B', 'C', 'D', 'E', 'F'})
            scene.write(QByteArray(820, letter) + "\r\n");
        scene.close();
        dialogs = std::make_unique<FixedOpen>(scene.fileName());
        nightglow::platform::SetDialogs(dialogs.get());
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            qFatal("the window never became active");
        form.Open1Click();
    }
    ~Window() { nightglow::platform::SetDialogs(nullptr); }

    QTemporaryDir dir;
    std::unique_ptr<FixedOpen> dialogs;
    TForm1 form;
};

// A pass of playback against its floor: decoding a frame on a canvas of the grid image's size
// plus one bare pump call with the same window on screen, both timed in this run first.
void BM_PlaybackPass(benchmark::State& state)
{
    Window window;
    constexpr int kFloorRounds = 2000;
    bench::Stopwatch pump, decoding;
    pump.Time(kFloorRounds, [] {
        for (int i = 0; i < kFloorRounds; ++i)
            QCoreApplication::processEvents();
    });
    Canvas canvas(window.form.Image2->canvas().Width(), window.form.Image2->canvas().Height());
    std::vector<std::string> frames;
    for (char letter : {'B', 'C', 'D', 'E', 'F'})
        frames.emplace_back(kGridCells, letter);
    TColor carried = clBlack;
    decoding.Time(kFloorRounds, [&] {
        for (int i = 0; i < kFloorRounds; ++i)
            restore_picture(canvas, frames[static_cast<std::size_t>(i) % frames.size()], DecodeSettings{}, carried);
    });

    PassProbe probe;
    probe.onPass = [&](int) {
        if (!state.KeepRunning())
            window.form.SpeedButton6Click();
    };
    probe.Start();
    const double start = bench::CpuSeconds();
    window.form.SpeedButton5Click();
    const double passUs = (bench::CpuSeconds() - start) * 1e6 / static_cast<double>(state.iterations());
    probe.Stop();
    bench::ReportRatio(state, passUs, decoding.MicrosecondsPerUnit() + pump.MicrosecondsPerUnit());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlaybackPass)->Unit(benchmark::kMicrosecond);

void BM_BareProcessEvents(benchmark::State& state)
{
    Window window; // the same window on screen, idle
    for (auto _ : state)
        QCoreApplication::processEvents();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareProcessEvents)->Unit(benchmark::kMicrosecond);

} // namespace
