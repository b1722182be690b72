// The offscreen part: a leaf part that owns one offscreen pixel buffer and shows it in
// its bounds, fitted with the buffer's aspect ratio kept and centred, or stretched over
// the whole part. While it has no buffer it paints a grey and white checkerboard. Its
// users reach the buffer through IKFOffscreenPart. Its section is 'Ofsc'; the buffer is
// never written there.
#pragma once

#include <cstdint>

#include "KRCheckerboard.h"
#include "KROffscreen.h"
#include "parts/KFLeafPart.h"

class IKFOffscreenPart : public IKRUnknown {
public:
    virtual IKFPart* GetPart() = 0;
    // Replaces the buffer with a new one (null when it could not be made); the stored
    // buffer.
    virtual TKROffscreen* CreateOffscreen(int32_t width, int32_t height, uint32_t depth) = 0;
    virtual void DisposeOffscreen() = 0;
    // The part keeps ownership.
    virtual TKROffscreen* GetOffscreen() = 0;
    virtual void FillWithCheckerboard() = 0;
    // A screen point into the buffer pixel under it; false, and (0, 0), outside the
    // image. Unchanged and false without a buffer.
    virtual bool ScreenToImagePoint(TKRPoint& point) = 0;
    // Where the buffer is shown, in local coordinates; the inverted rectangle without one.
    virtual void GetImageRect(TKRRect& rect) = 0;

protected:
    ~IKFOffscreenPart() = default;
};

// The checkerboard's two colours: squares of 16 pixels, white at the phase origin.
constexpr uint32_t KFCheckerboardGrey = KRCheckerboardGrey;
constexpr uint32_t KFCheckerboardWhite = KRCheckerboardWhite;

class TKFOffscreenPart : public TKFLeafPart, public IKFOffscreenPart {
public:
    static const char kClassName[];

    TKFOffscreenPart();
    static void Create(TKRCountedPtr<TKFOffscreenPart>& out);
    ~TKFOffscreenPart() override;

    // The offscreen-part identifier answers the IKFOffscreenPart side.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    const char* GetClassName() override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    // ---- IKFOffscreenPart
    IKFPart* GetPart() override { return AsPart(); }
    TKROffscreen* CreateOffscreen(int32_t width, int32_t height, uint32_t depth) override;
    void DisposeOffscreen() override;
    TKROffscreen* GetOffscreen() override { return fOffscreen.Get(); }
    void FillWithCheckerboard() override;
    bool ScreenToImagePoint(TKRPoint& point) override;
    void GetImageRect(TKRRect& rect) override;

    // ---- the stream side: 'KpAR'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    bool KeepsAspectRatio() const { return fKeepAspectRatio != 0; }
    void SetKeepsAspectRatio(bool keep) { fKeepAspectRatio = keep; }

private:
    TKROwnedPtr<TKROffscreen> fOffscreen;
    uint8_t fKeepAspectRatio;
};
