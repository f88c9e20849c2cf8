#pragma once

#include "core/canvas.h"
#include "core/colors.h"
#include "core/frame_list.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nightglow::platform {
class TImage;
}

namespace nightglow::editor {

class DrawingTools;

// What the editor edits: the frame list, the picture on the grid image, the colours painting
// and the codec use, the frame number, the frames selected and the file. The window's handlers,
// the commands and the history change it through these members; views follow its signals.
class Document : public QObject, private FrameListListener {
    Q_OBJECT
public:
    // The picture is `gridImage`'s bitmap, made at the image's size the first time it is used.
    explicit Document(platform::TImage& gridImage);
    ~Document() override;

    // --- The frame list ---------------------------------------------------------------------
    FrameList& Frames() { return frames_; }
    const FrameList& Frames() const { return frames_; }
    // A view of the list (the strip's model): told of every change, before framesChanged.
    void AddFramesListener(FrameListListener* listener) { listeners_.push_back(listener); }

    // --- The picture --------------------------------------------------------------------------
    Canvas& Picture();
    bool HasPicture() const;
    void PictureChanged(); // after drawing on the picture: the grid image shows it
    TColor Outline() const;
    void SetOutline(TColor colour); // the picture's pen, which rings every light drawn
    TColor CurrentColour() const { return currentColour_; }
    void SetCurrentColour(TColor colour);
    TColor Carried() const { return carried_; }
    void SetCarried(TColor colour) { carried_ = colour; }

    // The picture as a frame line, with the carried colour.
    std::string EncodePicture();
    // Draws a frame line on the picture with the outline colour and the carried colour.
    void restore_picture(std::string_view line);
    // Whether Add or Update would change nothing: the picture shows the frame of the frame
    // number as stored, or, with no such frame, every light black.
    bool PictureStored() const { return pictureStored_; }

    // --- The frame number -----------------------------------------------------------------------
    int FrameNumber() const { return frameNumber_; }
    void SetFrameNumber(int number);
    void ShowFrame(int number); // frame `number`, 1-based; the list index error if there is none
    // As the navigation commands do: the number first, then the picture when there are frames.
    void GoToFrame(int number);

    // --- Selection and file ---------------------------------------------------------------------
    // The frames the frame commands act on (0-based, any order): those a view selects, else the
    // current frame when it exists.
    std::function<std::vector<int>()> selection; // set by a view that selects frames
    std::vector<int> SelectedFrames() const;
    // Whether the frame commands act on whole held frames (runs of identical lines): set by
    // a view that shows them as one.
    std::function<bool()> wholeHolds;
    bool WholeHolds() const { return wholeHolds && wholeHolds(); }

    // Reads the scene at `path` as Open does once a file is chosen: the list is replaced only
    // once the file is read, and frame 1 is shown when there are frames.
    void LoadScene(const std::string& path);
    const std::string& FileName() const { return fileName_; }
    void ForgetFile() { fileName_.clear(); } // New: Save asks for a file again
    // The frames as they are now are kept in `path` (the file system's bytes).
    void MarkSaved(const std::string& path);
    bool Modified() const { return frames_.Revision() != savedRevision_; }

    // --- Drawing ----------------------------------------------------------------------------
    // The tool the grid's mouse works with and the cells selected (drawing_tools.h).
    DrawingTools& Tools() { return *tools_; }

signals:
    void frameNumberChanged(int number);
    void framesChanged();
    void pictureChanged(); // the grid image shows a changed picture
    void saved(); // the frames as they are now are kept in the file
    void currentColourChanged(TColor colour);
    void pictureStoredChanged(bool stored);

private:
    void LinesInserted(int first, int count) override;
    void LinesRemoved(int first, int count) override;
    void LinesChanged(int first, int count) override;
    void LinesReset() override;
    void CheckPictureStored();

    // State, in the order the program's design lists it.
    FrameList frames_;
    platform::TImage& gridImage_; // holds the picture
    TColor currentColour_ = clBlack;
    TColor carried_ = clBlack; // shared by encoding and decoding
    int frameNumber_ = 0;      // Label1 shows it; empty until first set
    std::string fileName_;
    std::uint64_t savedRevision_ = 0; // the frame list as last opened or saved
    std::vector<FrameListListener*> listeners_;
    std::unique_ptr<DrawingTools> tools_;
    bool pictureStored_ = true;
    // The line last drawn and the letters the picture held then: a line that is short or holds
    // other bytes shows letters of its own, and still counts as stored.
    std::string drawnLine_, drawnLetters_;
};

} // namespace nightglow::editor
