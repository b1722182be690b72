/*
 * Plays a movie's frames in a display and keeps a time slider in step. Play starts an idle timer;
 * each Tick works out the frame from the time passed, and SetFrame moves the slider and has
 * ShowFrame fetch and show a changed frame. In the other direction, a moved slider reaches
 * HandleMessage, which stops the playing and takes the frame from the slider's value. The display
 * pulls the current image from the controller when it draws. The timer holds a plain pointer to
 * the controller, so it must be dropped before the controller goes.
 */
#include "sharedimplementation/MovieController.h"

#include "core/KFCode.h"

namespace {

constexpr uint32_t kValueChanged = 5;
constexpr uint32_t kValueChanging = 3;
constexpr uint32_t kReal32 = KFCode("re32");

bool TickController(KRIdleTimer*, void* controller)
{
    return static_cast<TStandardMovieController*>(controller)->Tick();
}

} // namespace

const char TStandardMovieController::kClassName[] = "TStandardMovieController";

TStandardMovieController::TStandardMovieController()
    : fFrameCount(0), fCurrentFrame(0), fTimer(nullptr), fStartTime(0), fStartFrame(0), fRate(0),
      fPlaying(0), fLooping(0), fDisplay(nullptr)
{
}

TStandardMovieController::~TStandardMovieController()
{
    // Stop returns early when nothing is playing, so the timer is dropped separately to make sure
    // that none keeps calling a destroyed controller.
    Stop();
    DropTimer();
    fTimeSlider = nullptr;
    fFrameImage = nullptr;
    fMovie = nullptr;
}

void TStandardMovieController::Create(TKRCountedPtr<TStandardMovieController>& out)
{
    TKRCountedPtrOut<TStandardMovieController>(&out).AdoptNew(new TStandardMovieController);
}

const char* TStandardMovieController::GetClassName() { return kClassName; }

void TStandardMovieController::ReadSubParts(TKRiostream& stream)
{
    TKFNodePart::ReadSubParts(stream);
    // The slider is one of the sub parts, so it can be found only after they are read. It may be
    // missing, and its users check for null.
    fTimeSlider = FindPartByIDPtr(static_cast<int32_t>(KFCode("time")), nullptr);
}

void TStandardMovieController::GetValue(void* value, uint32_t type)
{
    if (type != kReal32) {
        TKFNodePart::GetValue(value, type);
        return;
    }
    // A 32-bit real is the slider's position. Without a slider the caller's value is left
    // unchanged.
    if (fTimeSlider)
        fTimeSlider->GetValue(value, type);
}

void TStandardMovieController::SetValue(const void* value, uint32_t type, bool invalidate,
                                        bool notify)
{
    if (type != kReal32) {
        TKFNodePart::SetValue(value, type, invalidate, notify);
        return;
    }
    if (fTimeSlider)
        fTimeSlider->SetValue(value, type, invalidate, notify);
    // Setting the position also stops the playing, through SyncFrameFromSlider.
    SyncFrameFromSlider(invalidate);
}

uint8_t TStandardMovieController::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // A missing sender gets tag 0, which matches none of the controls below, so its message goes
    // to the base class.
    const uint32_t tag = sender ? sender->GetTag() : 0;
    if (code == kValueChanged && tag == KFCode("play")) {
        Play(false);
        return 1;
    }
    if (code == kValueChanged && tag == KFCode("loop")) {
        Play(true);
        return 1;
    }
    if (code == kValueChanged && tag == KFCode("stop")) {
        // Passed on before Stop, so the movie still counts as playing while the next responder
        // handles the message.
        KFPassMessageToNext(this, code, this, data);
        Stop();
        return 1;
    }
    if (code == kValueChanged && tag == KFCode("time")) {
        SyncFrameFromSlider(true);
        KFPassMessageToNext(this, code, this, data);
        return 1;
    }
    // While the slider is still moving, only the frame follows. The next responder hears of it
    // with the final kValueChanged.
    if (code == kValueChanging && tag == KFCode("time")) {
        SyncFrameFromSlider(true);
        return 1;
    }
    return TKFNodePart::HandleMessage(code, sender, data);
}

void TStandardMovieController::Disconnect()
{
    // Must come before fMovie is cleared: without a movie Stop returns at once, and the timer and
    // sound would go on.
    Stop();
    fMovie = nullptr;
    fFrameImage = nullptr;
    fTimeSlider = nullptr;
    TKFNodePart::Disconnect();
}

// ---- attaching

void TStandardMovieController::AttachMovie(IKRMovieFrameSource* movie, uint32_t frameCount)
{
    // Ends the old movie while fMovie still points to it, so that its own sound track is stopped.
    Stop();
    fMovie = movie;
    // No movie means no frames, whatever count was passed; Play, Tick and SetFrame rely on the 0
    // to do nothing.
    fFrameCount = movie ? frameCount : 0;
    fCurrentFrame = 0;
    fFrameImage = nullptr;
    if (fMovie && fFrameCount > 0)
        fMovie->GetFrame(fFrameImage, 0);
}

void TStandardMovieController::AttachDisplay(TStandardMovieDisplay* display)
{
    // The former display is told to forget this controller, so that it no longer asks it for
    // frames.
    if (fDisplay && fDisplay != display)
        fDisplay->SetController(nullptr);
    fDisplay = display;
    if (fDisplay)
        fDisplay->SetController(this);
    ShowFrame(0, true, false);
}

// ---- playing

uint32_t TStandardMovieController::PeriodForRate(uint32_t rate)
{
    // 16 / rate ticks is 0 from 17 frames a second: a task due at every pass of the loop.
    const uint32_t period = 16 / (rate == 0 ? 1 : rate);
    // A rate of 5 gives 16 / 5 = 3 ticks; a rate of 24 gives 0 and so becomes 1.
    return period == 0 ? 1 : period;
}

// Does nothing while already playing, so asking for a loop then does not change fLooping. From the
// last frame it starts again at the first.
void TStandardMovieController::Play(bool loop)
{
    // Without frames there is nothing to play (a last frame of count - 1 would wrap).
    if (!fMovie || fPlaying || fFrameCount == 0)
        return;
    fLooping = loop;
    if (fCurrentFrame >= fFrameCount - 1)
        ShowFrame(0, true, false);
    // Preset to 1 in case the movie does not supply a rate; a supplied 0 is raised to 1 as well.
    fRate = 1;
    fMovie->GetFrameRate(fRate);
    if (fRate == 0)
        fRate = 1;
    fStartTime = KRCurrentMilliseconds();
    fStartFrame = fCurrentFrame;
    DropTimer();
    fTimer = new KRIdleTimer(PeriodForRate(fRate), TickController, this);
    // The sound track is optional. When the movie has one, it starts at the same frame as the
    // picture.
    TKRCountedPtr<IKRMovieSoundTrack> sound;
    if (fMovie->QueryInterface(IID_IKRMovieSoundTrack, &sound) == KRNoErr && sound)
        sound->StartAt(fCurrentFrame);
    fPlaying = 1;
}

bool TStandardMovieController::Tick()
{
    if (fFrameCount == 0)
        return true;
    // In 64 bits: the product passes 2^32 after 2^32 / rate milliseconds.
    const uint64_t elapsed = static_cast<uint32_t>(KRCurrentMilliseconds() - fStartTime);
    // Worked out from the clock and not by counting ticks, so a late tick skips frames instead of
    // slowing the movie. At 24 frames a second, 500 ms after starting at frame 10, it gives 12 +
    // 10 = 22; looping over 20 frames makes that 2.
    uint64_t frame = elapsed * fRate / 1000 + fStartFrame;
    if (fLooping)
        frame %= fFrameCount;
    if (frame < fFrameCount) {
        SetFrame(static_cast<uint32_t>(frame), false);
        return true;
    }
    // The count itself is past the end; SetFrame brings it back to the last frame, where the movie
    // rests.
    SetFrame(fFrameCount, false);
    // The loop deletes a task that answers false.
    fTimer = nullptr;
    // With fTimer already null, Stop ends the sound and clears fPlaying without deleting the task
    // that is still running this call.
    Stop();
    return false;
}

void TStandardMovieController::DropTimer()
{
    if (!fTimer)
        return;
    // Taken out of the idle loop before it is deleted, so the loop keeps no pointer to a deleted
    // task.
    fTimer->Remove();
    delete fTimer;
    fTimer = nullptr;
}

void TStandardMovieController::Stop()
{
    if (!fMovie || !fPlaying)
        return;
    TKRCountedPtr<IKRMovieSoundTrack> sound;
    if (fMovie->QueryInterface(IID_IKRMovieSoundTrack, &sound) == KRNoErr && sound)
        sound->StopAt(fCurrentFrame);
    DropTimer();
    fPlaying = 0;
}

void TStandardMovieController::SetFrame(uint32_t frame, bool drawNow)
{
    if (fFrameCount == 0)
        return;
    if (frame >= fFrameCount)
        frame = fFrameCount - 1;
    if (fTimeSlider) {
        const float position = static_cast<float>(frame) / static_cast<float>(fFrameCount);
        // Passes false for notify: a change message from the slider would come back through
        // HandleMessage and stop the playing.
        fTimeSlider->SetValue(&position, kReal32, true, false);
    }
    // Several ticks can fall on the same frame; it is then neither fetched nor drawn again.
    if (frame != fCurrentFrame)
        ShowFrame(frame, true, drawNow);
}

void TStandardMovieController::SyncFrameFromSlider(bool redraw)
{
    Stop();
    if (fFrameCount == 0 || !fTimeSlider)
        return;
    float value = 0.0f;
    fTimeSlider->GetValue(&value, kReal32);
    // The added 1e-5 finds frame f again from the value f / count stored as a float.
    const float scaled = (value + 0.00001f) * static_cast<float>(fFrameCount);
    uint32_t frame = scaled > 0.0f ? static_cast<uint32_t>(scaled) : 0;
    if (!(scaled < 4294967040.0f))
        frame = fFrameCount;
    // A slider at its end gives the count, one past the last frame: 1.0 with 100 frames scales to
    // about 100.001, so frame 99 is taken.
    if (frame >= fFrameCount)
        frame = fFrameCount - 1;
    if (frame != fCurrentFrame)
        ShowFrame(frame, redraw, false);
}

void TStandardMovieController::ShowFrame(uint32_t frame, bool redraw, bool drawNow)
{
    // Number and image are both set before any drawing, because the display's DrawContent reads
    // them from here. Clearing the image first lets go of the previous frame before the next is
    // fetched.
    fCurrentFrame = frame;
    fFrameImage = nullptr;
    if (fMovie && fFrameCount > 0)
        fMovie->GetFrame(fFrameImage, frame);
    if (!fDisplay || !redraw)
        return;
    fDisplay->Invalidate();
    if (drawNow)
        fDisplay->DrawNow(false, nullptr);
    else
        fDisplay->RedrawNow();
}

// ---- the display

const char TStandardMovieDisplay::kClassName[] = "TStandardMovieDisplay";

TStandardMovieDisplay::TStandardMovieDisplay()
    : fController(nullptr), fLastFrame(0), fReservedStripHeight(0)
{
    SetKeepSize(true);
    SetWantsMouseMoved(true);
}

TStandardMovieDisplay::~TStandardMovieDisplay() = default;

void TStandardMovieDisplay::Create(TKRCountedPtr<TStandardMovieDisplay>& out)
{
    TKRCountedPtrOut<TStandardMovieDisplay>(&out).AdoptNew(new TStandardMovieDisplay);
}

const char* TStandardMovieDisplay::GetClassName() { return kClassName; }

void TStandardMovieDisplay::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    // Also when the frame number is the one last shown but its image is not yet: the
    // first frame after attaching.
    if (fController && (fController->GetCurrentFrame() != fLastFrame ||
                        GetImage() != fController->GetFrameImage())) {
        // Set only when drawing, so several frame changes between two draws cost one change of
        // image.
        SetImage(fController->GetFrameImage(), false, nullptr);
        fLastFrame = fController->GetCurrentFrame();
    }
    TImagePart::DrawContent(context, update);
}

void TStandardMovieDisplay::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    // Fits the image to the new size, less the reserved strip, before the base class takes the
    // bounds. The area starts at 0, 0: bounds from 10, 10 to 330, 250 with a strip of 16 give 320
    // x 224.
    if (GetImage()) {
        TKRRect area(0, 0, bounds.right - bounds.left,
                     bounds.bottom - bounds.top - fReservedStripHeight);
        RefitTo(area);
    }
    TImagePart::SetBounds(bounds, invalidate, notify);
}
