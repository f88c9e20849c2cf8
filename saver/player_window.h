#pragma once

#include "core/canvas.h"
#include "core/frame_codec.h"
#include "core/frame_list.h"
#include "core/looks.h"

#include <QRect>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

namespace nightglow::saver {

// The full-screen player: a borderless black window over the primary screen that draws the
// frames of the configured scene, one every speed + 1 passes of its busy loop, until a key.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // The grid sits at (100, 100) of the screen, outlined in black.
    static constexpr DecodeSettings kDecoding = kSaverLook.decoding;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Runs in password-change mode without any window. Linux desktops keep no separate
    // screen-saver password, so there is nothing to change.
    static void SetPassword();

    void FormCreate();
    void FormActivate();
    void FormKeyDown();
    void main_loop();
    void restore_picture(std::string_view line);

    const FrameList& frames() const { return frames_; }
    int frameIndex() const { return frameIndex_; }
    std::int32_t tickCounter() const { return tickCounter_; }
    const Canvas& lights() const { return lights_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Player state, alive as long as the window.
    std::string scenePath_;
    std::int32_t speed_ = 0;
    bool stopFlag_ = false;
    FrameList frames_;
    int frameIndex_ = 0;
    std::int32_t tickCounter_ = 0;

    // What the screen shows from its top-left corner to the lights' far corner; everything
    // beyond is black. Kept so an uncovered part of the screen shows the lights at once. Not
    // the size of the screen: that costs ten times the memory on a large screen and several
    // times as long to repaint once uncovered.
    Canvas lights_;
    bool activated_ = false;
};

// One more in 32-bit two's complement: past 2^31 − 1 the count goes on from −2^31.
constexpr std::int32_t NextTick(std::int32_t tick)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(tick) + 1u);
}

} // namespace nightglow::saver
