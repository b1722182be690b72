// A movie played as a sequence of frame images: the controller keeps the current frame,
// answers its play, loop and stop buttons, moves its time slider while playing and
// follows it when dragged; the display is an image part that shows the controller's
// frame. The frames are chosen from the elapsed time, so a slow redraw skips frames
// rather than slowing the movie. The host attaches the movie and the display.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "KRIdleTimer.h"
#include "parts/KFNodePart.h"
#include "sharedimplementation/ImagePart.h"

constexpr KRInterfaceId IID_IKRMovieFrameSource =
    KRMakeInterfaceId(0x3C61A8E2, 0x7F04, 0x4B1D, 0x9A, 0x52, 0x16, 0xE0, 0x4D, 0x7B, 0x33, 0xC8);
constexpr KRInterfaceId IID_IKRMovieSoundTrack =
    KRMakeInterfaceId(0x9E02D4B7, 0x51AF, 0x4C86, 0xB3, 0x0D, 0x72, 0x8A, 0xE1, 0x05, 0x6F, 0x94);

// The movie's frames, from the host.
class IKRMovieFrameSource : public IKRUnknown {
public:
    virtual void GetFrameRate(uint32_t& rate) = 0;
    virtual void GetFrame(TKRCountedPtr<IKRImage>& image, uint32_t index) = 0;

protected:
    ~IKRMovieFrameSource() = default;
};

// A movie's sound, when it has one (the frame source answers it).
class IKRMovieSoundTrack : public IKRUnknown {
public:
    virtual void StartAt(uint32_t frame) = 0;
    // Told the frame where playing stopped.
    virtual void StopAt(uint32_t frame) = 0;

protected:
    ~IKRMovieSoundTrack() = default;
};

class TStandardMovieDisplay;

class TStandardMovieController : public TKFNodePart {
public:
    static const char kClassName[];

    TStandardMovieController();
    ~TStandardMovieController() override;
    static void Create(TKRCountedPtr<TStandardMovieController>& out);

    const char* GetClassName() override;
    // Finds the time slider 'time'.
    void ReadSubParts(TKRiostream& stream) override;
    // 're32' is the time slider's; setting it follows with the frame.
    void GetValue(void* value, uint32_t type) override;
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    using TKFNodePart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    void Disconnect() override;

    // The movie and its frame count; the frame goes back to 0.
    void AttachMovie(IKRMovieFrameSource* movie, uint32_t frameCount);
    // The display, told of its controller; the frame goes back to 0.
    void AttachDisplay(TStandardMovieDisplay* display);
    // The time slider, when the tree was not read from a record.
    void SetTimeSlider(TKFLeafPart* slider) { fTimeSlider = slider; }
    TKFLeafPart* GetTimeSlider() const { return fTimeSlider.Get(); }

    void Play(bool loop);
    void Stop();
    void SetFrame(uint32_t frame, bool drawNow);
    void SyncFrameFromSlider(bool redraw);
    // The timer task's step: false once the movie has ended.
    bool Tick();

    // The timer period in ticks of 16 ms for a rate: 16 / rate, at least 1 (a rate of 0
    // counts as 1).
    static uint32_t PeriodForRate(uint32_t rate);

    uint32_t GetCurrentFrame() const { return fCurrentFrame; }
    uint32_t GetFrameCount() const { return fFrameCount; }
    bool IsPlaying() const { return fPlaying != 0; }
    bool IsLooping() const { return fLooping != 0; }
    uint32_t GetRate() const { return fRate; }
    IKRImage* GetFrameImage() const { return fFrameImage.Get(); }
    const KRIdleTimer* GetTimer() const { return fTimer; }

private:
    void ShowFrame(uint32_t frame, bool redraw, bool drawNow);
    void DropTimer();

    TKRCountedPtr<IKRMovieFrameSource> fMovie;
    uint32_t fFrameCount;
    uint32_t fCurrentFrame;
    TKRCountedPtr<IKRImage> fFrameImage;
    KRIdleTimer* fTimer;
    uint32_t fStartTime;
    uint32_t fStartFrame;
    uint32_t fRate;
    uint8_t fPlaying;
    uint8_t fLooping;
    TStandardMovieDisplay* fDisplay;
    TKRCountedPtr<TKFLeafPart> fTimeSlider;
};

class TStandardMovieDisplay : public TImagePart {
public:
    static const char kClassName[];

    TStandardMovieDisplay();
    ~TStandardMovieDisplay() override;
    static void Create(TKRCountedPtr<TStandardMovieDisplay>& out);

    const char* GetClassName() override;
    // A new frame of the controller goes to the image part first.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // With an image, refits it to the new bounds less the reserved strip.
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;

    void SetController(TStandardMovieController* controller) { fController = controller; }
    TStandardMovieController* GetController() const { return fController; }
    // The height kept free below the picture (the controls'); 0 at start.
    void SetReservedStripHeight(int32_t height) { fReservedStripHeight = height; }
    int32_t GetReservedStripHeight() const { return fReservedStripHeight; }
    uint32_t GetLastFrame() const { return fLastFrame; }

private:
    TStandardMovieController* fController;
    uint32_t fLastFrame;
    int32_t fReservedStripHeight;
};
