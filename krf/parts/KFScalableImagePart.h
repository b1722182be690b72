// A node part whose background is a scalable image from a 'Body' resource, kept fitted
// to the part's bounds; its children draw over it. Window chrome is built on it. The
// image is made from the id once the part has been read (or when the id changes), so a
// record only holds the id. Its section is 'SIPt'.
#pragma once

#include <cstdint>

#include "parts/KFNodePart.h"
#include "parts/KFScalableImage.h"

constexpr const char* KFScalableImagePartSourcePath = "krf/KFScalableImagePart";

class TKFScalableImagePart : public TKFNodePart {
public:
    static const char kClassName[];

    TKFScalableImagePart();
    ~TKFScalableImagePart() override;
    static void Create(TKRCountedPtr<TKFScalableImagePart>& out);

    const char* GetClassName() override;
    // The image under the update rectangle; nothing without one.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The node's, then the image of the id.
    void ReadSubParts(TKRiostream& stream) override;
    // A change of size resizes the image by the same change; its slices are
    // invalidated only with the invalidate flag.
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    void SwapOrientation() override;

    // ---- the stream side: 'Imag'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // A new id drops the image and loads the new one at once.
    void SetImageID(int16_t id);
    int16_t GetImageID() const { return fImageID; }
    // No id and no image.
    void ClearImage();
    // Makes the image of the id, fitted to the local bounds, when there is none and the
    // id is not 0. A missing 'Body' still leaves an (empty) image, so it is not looked
    // for again until the id changes.
    void LoadImage();
    // Replaces the image (null allowed); the id stays.
    void SetImage(TKFScalableImage* image);
    void GetImage(TKRCountedPtr<TKFScalableImage>& out);

private:
    int16_t fImageID;
    TKRCountedPtr<TKFScalableImage> fImage;
};
