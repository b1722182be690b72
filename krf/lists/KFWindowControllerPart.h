// The frame of a windoid: a scalable image part that draws the frame artwork, writes
// the window's name into the artwork's title areas and turns clicks on its functional
// areas (drag area, edges, layer buttons, close box) into window-control requests
// (message 10) for the windoid. The windoid hands it its frame image with message 46,
// which also reports the bounds before and after. It keeps the scalable image part's
// section; 'SScl' says it was written while it held an image.
#pragma once

#include <cstdint>

#include "parts/KFContainerMessages.h"
#include "parts/KFScalableImagePart.h"

// The functions of the frame artwork's slices.
enum : uint16_t {
    KFFrameDragArea = 0x0001,
    KFFrameTopEdge = 0x0002,
    KFFrameLeftEdge = 0x0004,
    KFFrameBottomEdge = 0x0008,
    KFFrameRightEdge = 0x0010,
    KFFrameTitleArea = 0x0020,
    KFFrameLayer2Button = 0x0040,
    KFFrameLayer1Button = 0x0080,
    KFFrameLayer0Button = 0x0100,
    KFFrameCloseBox = 0x0200,
};

// How the name is set in a title area.
constexpr uint32_t KFFrameTitleAlignment = 0x22;
constexpr uint32_t KFFrameTitleFlags = 6;

class TKFWindowControllerPart : public TKFScalableImagePart {
public:
    static const char kClassName[];

    TKFWindowControllerPart();
    static void Create(TKRCountedPtr<TKFWindowControllerPart>& out);
    ~TKFWindowControllerPart() override;

    const char* GetClassName() override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    // ---- IKFPart
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;

    // ---- the responder side: 46
    using TKFScalableImagePart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

    // ---- the stream side: 'SScl'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

    bool WasSavedWithImage() const { return fSavedWithImage != 0; }

private:
    void ChangeFrameImage(KFFrameChangeRecord& record);

    uint8_t fSavedWithImage;
};
