// The print preview: a sheet of paper scaled to fit the part, the rectangle where the
// image will be printed, and optionally the margins, both dragged with the mouse (moved,
// or resized by an edge or corner, corners keeping the aspect ratio when proportional).
// Geometry crosses its interface in 1/600 inch; inside it is in the part's pixels.
// Image changes are reported as value changed (message 5).
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "parts/KFMouseAction.h"
#include "parts/KFNodePart.h"
#include "sharedimplementation/ImageInterfaces.h"

class TImagePart;

// Hit codes: the edges a drag moves, or the whole rectangle.
enum : int32_t {
    KRPreviewMove = 1,
    KRPreviewTop = 2,
    KRPreviewRight = 4,
    KRPreviewBottom = 8,
    KRPreviewLeft = 16,
};

// A dragged rectangle and the rectangle it must stay in.
struct TKRPreviewTrack {
    TKRRect rect = TKRRect(0, 0, 0, 0);
    int32_t hit = 0;
    uint8_t proportional = 0;
    float aspect = 0.0f;
    TKRRect limit = TKRRect(0, 0, 0, 0);

    // The drag from p to q: a move pushed back inside the limit, or the hit edges at the
    // point clamped into it; a proportional corner keeps width / height at the aspect.
    void Update(const TKRPoint& p, const TKRPoint& q);
};

class TPrintPreviewPart : public TKFNodePart {
public:
    static const char kClassName[];

    TPrintPreviewPart();
    ~TPrintPreviewPart() override;
    static void Create(TKRCountedPtr<TPrintPreviewPart>& out);

    const char* GetClassName() override;
    // Grey around the white page, the image frame while dragging, the margins' frame.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // A click near the margins (when shown) or the image rectangle starts a drag.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;

    // The paper in 1/600 inch, fitted and centred; the margins become the page. A page
    // without area, or a part 8 pixels or less on a side, changes nothing.
    void SetPage(const TKRRect& page);
    // The image rectangle from the page's corner in 1/600 inch; (0, 0, 0, 0) before a page.
    void GetImageRect(TKRRect& out);
    void SetImageRect(const TKRRect& rect);
    // The source scaled to the image rectangle through the resampler, into the image part.
    void RenderImage();

    // The picture to print; its width / height becomes the aspect ratio.
    void SetSourceImage(IKRImage* image);
    // The child that shows the picture (added to the part's children).
    void SetImagePart(TImagePart* part);
    void SetShowMargins(bool show) { fShowMargins = show; }
    void SetProportional(bool proportional) { fProportional = proportional; }
    bool IsProportional() const { return fProportional != 0; }
    bool ShowsMargins() const { return fShowMargins != 0; }

    float GetScale() const { return fScale; }
    float GetAspectRatio() const { return fAspectRatio; }
    const TKRRect& GetPage() const { return fPage; }
    TKRPreviewTrack& GetImageTrack() { return fImageTrack; }
    TKRPreviewTrack& GetMarginTrack() { return fMarginTrack; }
    bool IsDragging() const { return fDragging != 0; }
    TImagePart* GetImagePart() const { return fImagePart; }

    // The tracker's phases.
    void BeginDrag();
    void DragMoved(bool image);
    void EndDrag();

private:
    float fScale;
    float fAspectRatio;
    TKRRect fPage;
    TKRPreviewTrack fImageTrack;
    TKRPreviewTrack fMarginTrack;
    uint8_t fShowMargins;
    uint8_t fDragging;
    uint8_t fProportional;
    TImagePart* fImagePart;
    TKRCountedPtr<IKRImage> fSourceImage;
};

// Follows one drag of the image or margin rectangle.
class TPrintPreviewTracker : public TKFMouseAction {
public:
    TPrintPreviewTracker(TPrintPreviewPart* preview, TKRPreviewTrack* track, bool image,
                         const TKRPoint& point);
    ~TPrintPreviewTracker() override;

    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;

    TKRPreviewTrack* GetTrack() const { return fTrack; }
    bool TracksImage() const { return fImage != 0; }

private:
    TKRCountedPtr<TPrintPreviewPart> fPreview;
    TKRPreviewTrack* fTrack;
    uint8_t fImage;
};
