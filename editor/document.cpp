/*
 * Ties the frame list to the picture being drawn and tells the window about changes in either.
 * Showing a frame decodes its line into the picture; EncodePicture goes the other way. The
 * document is the list's listener and passes each change on to its own listeners and then out as a
 * signal. Changes to the picture, the frame number or the lines end in CheckPictureStored, which
 * keeps track of whether the picture matches the current frame.
 */
#include "editor/document.h"

#include "core/frame_codec.h"
#include "core/grid.h"
#include "core/looks.h"
#include "editor/drawing_tools.h"
#include "platform/canvas_image.h"

namespace nightglow::editor {

Document::Document(platform::TImage& gridImage)
    : gridImage_(gridImage), tools_(std::make_unique<DrawingTools>())
{
    frames_.SetListener(this);
}

Document::~Document()
{
    // Detached first, so the list cannot call back while the document is being destroyed.
    frames_.SetListener(nullptr);
}

Canvas& Document::Picture()
{
    return gridImage_.canvas();
}

bool Document::HasPicture() const
{
    return gridImage_.hasCanvas();
}

// To be called after drawing on Picture(), which by itself notifies nobody.
void Document::PictureChanged()
{
    gridImage_.changed();
    emit pictureChanged();
    CheckPictureStored();
}

TColor Document::Outline() const
{
    return gridImage_.canvas().Pen.Color;
}

void Document::SetCurrentColour(TColor colour)
{
    currentColour_ = colour;
    emit currentColourChanged(colour);
}

void Document::SetOutline(TColor colour)
{
    Picture().Pen.Color = colour;
}

std::string Document::EncodePicture()
{
    return Format_Line(Picture(), carried_);
}

void Document::restore_picture(std::string_view line)
{
    nightglow::restore_picture(Picture(), line, kEditorLook.decoding, carried_);
    // Keeps the line as stored beside the letters the picture gives for it, since the two may
    // differ in spelling. Both must be set before PictureChanged, whose check compares with them.
    drawnLine_.assign(line);
    // A copy, so this encoding cannot alter carried_; EncodePicture passes the member itself.
    TColor scratch = carried_;
    drawnLetters_ = Format_Line(Picture(), scratch);
    PictureChanged();
}

void Document::SetFrameNumber(int number)
{
    frameNumber_ = number;
    emit frameNumberChanged(number);
    CheckPictureStored();
}

void Document::ShowFrame(int number)
{
    restore_picture(frames_.Get(number - 1));
}

void Document::GoToFrame(int number)
{
    SetFrameNumber(number);
    if (frames_.Count() == 0)
        return;
    ShowFrame(FrameNumber());
}

// Indices from 0. Without a selection callback the current frame stands in, or nothing when its
// number is outside the list.
std::vector<int> Document::SelectedFrames() const
{
    if (selection)
        return selection();
    const int current = FrameNumber() - 1;
    if (current < 0 || current >= frames_.Count())
        return {};
    return {current};
}

void Document::LoadScene(const std::string& path)
{
    frames_.LoadFromFile(path);
    if (frames_.Count() > 0)
        GoToFrame(1);
}

void Document::MarkSaved(const std::string& path)
{
    fileName_ = path;
    savedRevision_ = frames_.Revision();
    emit saved();
}

void Document::LinesInserted(int first, int count)
{
    // Listeners come before the signal, so slots find them already up to date.
    for (FrameListListener* listener : listeners_)
        listener->LinesInserted(first, count);
    emit framesChanged();
    CheckPictureStored();
}

void Document::LinesRemoved(int first, int count)
{
    for (FrameListListener* listener : listeners_)
        listener->LinesRemoved(first, count);
    emit framesChanged();
    CheckPictureStored();
}

void Document::LinesChanged(int first, int count)
{
    for (FrameListListener* listener : listeners_)
        listener->LinesChanged(first, count);
    emit framesChanged();
    CheckPictureStored();
}

void Document::LinesReset()
{
    for (FrameListListener* listener : listeners_)
        listener->LinesReset();
    emit framesChanged();
    CheckPictureStored();
}

void Document::CheckPictureStored()
{
    if (!HasPicture()) // not made yet: nothing drawn to lose
        return;
    const int index = frameNumber_ - 1;
    // With no current frame the picture is compared with a line made wholly of the first lamp's
    // letter.
    std::string stored(kGridCells, kLamps.front().letter);
    if (index >= 0 && index < frames_.Count()) {
        const std::string_view line = frames_.Get(index);
        // A picture just restored counts as stored even when its line would be encoded with other
        // letters.
        stored = line == drawnLine_ ? drawnLetters_ : std::string(line);
    }
    TColor scratch = carried_;
    const bool now = Format_Line(Picture(), scratch) == stored;
    // The signal goes out only when the answer changes, not at every stroke.
    if (now == pictureStored_)
        return;
    pictureStored_ = now;
    emit pictureStoredChanged(now);
}

} // namespace nightglow::editor
