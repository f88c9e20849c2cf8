// Painting one light with a click, and storing the picture into its frame with Update, in the
// real window, headless: what a user waits for at every light and every frame. The not-stored
// mark is checked after each, as it is while editing.
#include "editor/main_window.h"
#include "platform/canvas_image.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using nightglow::editor::TForm1;

// Answers Open with one path and fails on any error box.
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

    // A left click lights cell (20, 10) in the current colour, a right click turns it black:
    // alternating, every click changes the light.
    void Click(long i)
    {
        QTest::mouseClick(form.Image2, i % 2 ? Qt::RightButton : Qt::LeftButton, {}, QPoint(10 + 12 * 20 + 5, 10 + 12 * 10 + 5));
    }

    QTemporaryDir dir;
    std::unique_ptr<FixedOpen> dialogs;
    TForm1 form;
};

void BM_PaintLight(benchmark::State& state)
{
    Window window;
    long i = 0;
    for (auto _ : state)
        window.Click(i++);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaintLight)->Unit(benchmark::kMicrosecond);

void BM_PaintLightAndStoreFrame(benchmark::State& state)
{
    Window window;
    long i = 0;
    for (auto _ : state) {
        window.Click(i++);
        window.form.UpdateClick();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaintLightAndStoreFrame)->Unit(benchmark::kMicrosecond);

} // namespace
