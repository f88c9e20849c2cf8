#pragma once

#include "live/frame_lights.h"
#include "live/lights_feed.h"
#include "live/live_settings.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QLabel;
class QRect;
class QWidget;

namespace nightglow::editor {

class Document;

// Send to Lights: whatever the grid shows goes to the lights of the Live Output settings while
// it is on, from a thread of its own, and a status in the window's status bar says where it goes
// or what is wrong. A view of the document: it only reads the picture.
class LiveOutput : public QObject {
    Q_OBJECT
public:
    // The status shows at `where` in `statusBar` while sending, over what is there.
    LiveOutput(Document& document, QWidget* statusBar, const QRect& where);
    ~LiveOutput() override;

    QWidget* Status = nullptr;     // "LiveStatus": the lamp and the text
    QLabel* StatusLamp = nullptr;  // green while frames get through, red on a problem
    QLabel* StatusText = nullptr;  // where the frames go, or the problem in words

    const live::LiveSettings& Settings() const { return settings_; }
    bool Sending() const { return feed_ != nullptr; }

    // Starts or stops sending; returns whether it sends. Without a target the Live Output dialog
    // asks for one first (a child of `window`).
    bool SetSending(bool on, QWidget* window);
    // Tools > "Live Output…": the dialog; what it accepts is kept and, while sending, used at once.
    void AskSettings(QWidget* window);

private:
    void Start();
    void SendPicture();
    void ShowStatus(const live::LightsFeed::Status& status);

    Document& document_;
    live::LiveSettings settings_;
    live::Target target_;
    std::unique_ptr<live::FrameLights> lights_;
    std::unique_ptr<live::LightsFeed> feed_;
    int feedNumber_ = 0; // a status from an earlier feed is old news
    QTimer pictureTimer_; // one picture an event-loop pass, however often it changes
};

} // namespace nightglow::editor
