#pragma once

#include "core/canvas.h"
#include "core/grid.h"
#include "saver/lent_placement.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;
class QSocketNotifier;

namespace nightglow::saver {

// A window that another program made and lends us, drawn through xcb directly: no second
// window, no cursor change, no input selected. The lights are kept on the server as one small
// picture per distinct light, scaled once; a frame then costs one copy per light that changed
// instead of sending the whole picture (at 1920 × 1080 about a tenth of the processor time).
class LentXWindow : public QObject {
    Q_OBJECT
public:
    // The named window, or the screen's root window. Null with `error` set when the display
    // cannot be opened or the window cannot be drawn in.
    static std::unique_ptr<LentXWindow> Open(std::optional<std::uint32_t> window, std::string& error);
    ~LentXWindow() override;

    // Shows the lights' canvas; only what changed since the last call unless the window needs
    // all of it again.
    void Show(const Canvas& lights);

    int width() const { return width_; }
    int height() const { return height_; }

signals:
    // The window was destroyed or the display went away: nothing more to draw on.
    void gone();
    // Exposed or resized: the caller shows the lights again.
    void needsRedraw();

private:
    // The pixels of one light's box, and the same scaled up on the server.
    using Light = std::array<TColor, kCellSize * kCellSize>;
    struct Stamp {
        Light light;
        std::uint32_t pixmap;
    };

    LentXWindow(xcb_connection_t* connection, std::uint32_t window);
    bool Prepare(std::string& error);
    void HandleEvents();
    void Resize(int width, int height);
    std::uint32_t Pixel(TColor colour) const;
    std::size_t StampFor(const Light& light);
    void PutImage(std::uint32_t drawable, int x, int y, int width, const std::vector<std::uint32_t>& pixels);
    void ShowScaledDown(const Canvas& lights);
    void FreeStamps();

    xcb_connection_t* connection_;
    std::uint32_t window_;
    std::uint32_t gc_ = 0;
    std::uint8_t depth_ = 0;
    std::uint32_t redMask_ = 0, greenMask_ = 0, blueMask_ = 0;
    std::size_t maxRequestBytes_ = 0;
    int width_ = 0;
    int height_ = 0;
    LentPlacement placement_;
    bool wholeWindowStale_ = true;
    bool gone_ = false;
    std::vector<Stamp> stamps_;
    std::vector<int> shownStamp_; // per cell, the stamp on screen; -1 when none
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace nightglow::saver
