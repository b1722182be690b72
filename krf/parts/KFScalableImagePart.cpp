/*
 * Keeps a scalable image fitted to a node part and draws it as the part's content. The id is what
 * gets stored; LoadImage turns it into an image after the sub-parts are read or when SetImageID
 * changes it. From then on size changes are passed to the image, and the image pointer may be null
 * at any time, so its users test it first.
 */
#include "parts/KFScalableImagePart.h"

#include "KRException.h"
#include "KRTokenValues.h"

const char TKFScalableImagePart::kClassName[] = "TKFScalableImagePart";

TKFScalableImagePart::TKFScalableImagePart() : fImageID(0) {}

TKFScalableImagePart::~TKFScalableImagePart() = default;

void TKFScalableImagePart::Create(TKRCountedPtr<TKFScalableImagePart>& out)
{
    TKRCountedPtrOut<TKFScalableImagePart>(&out).AdoptNew(new TKFScalableImagePart);
}

const char* TKFScalableImagePart::GetClassName() { return kClassName; }

void TKFScalableImagePart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (fImage)
        fImage->Draw(context, update);
}

void TKFScalableImagePart::ReadSubParts(TKRiostream& stream)
{
    TKFNodePart::ReadSubParts(stream);
    // Comes after the node's own reading, so the image is fitted to the bounds the part has by
    // then.
    LoadImage();
}

void TKFScalableImagePart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKRRect before;
    // The node overwrites the bounds, so the old ones are taken first. The image lies in local
    // coordinates, so a move without a change of size leaves it alone.
    GetBoundsInParent(before);
    TKFNodePart::SetBounds(bounds, invalidate, notify);
    TKRRect after;
    GetBoundsInParent(after);
    if (fImage && !before.SameSize(after))
        fImage->ResizeAndInvalidate(before, after, invalidate ? AsPart() : nullptr);
}

void TKFScalableImagePart::SwapOrientation()
{
    TKFNodePart::SwapOrientation();
    if (!fImage)
        return;
    // Read after the node has swapped, so these are the new bounds. The image is laid out for them
    // directly, without invalidating its slices.
    TKRRect local;
    GetLocalBounds(local);
    fImage->SetBounds(local);
}

// ---- the image

void TKFScalableImagePart::SetImageID(int16_t id)
{
    if (id == fImageID)
        return;
    fImageID = id;
    fImage = nullptr;
    LoadImage();
}

void TKFScalableImagePart::ClearImage()
{
    fImageID = 0;
    fImage = nullptr;
}

void TKFScalableImagePart::LoadImage()
{
    if (fImage || fImageID == 0)
        return;
    TKRRect local;
    GetLocalBounds(local);
    TKRCountedPtr<TKFScalableImage> image;
    TKFScalableImage::Create(image);
    if (!image)
        KRThrow(KRErrBadParameter, KFScalableImagePartSourcePath, 98);
    image->LoadFromResource(fImageID);
    // Must follow the load, which sets the image back to its natural bounds.
    image->SetBounds(local);
    // Assigned last: if loading raises, the part holds no image and a later call tries again.
    fImage = image;
}

void TKFScalableImagePart::SetImage(TKFScalableImage* image) { fImage = image; }

void TKFScalableImagePart::GetImage(TKRCountedPtr<TKFScalableImage>& out)
{
    TKRCountedPtrOut<TKFScalableImage>(&out).Assign(fImage.Get());
}

// ---- tokens

uint32_t TKFScalableImagePart::GetSectionKey() { return KFCode("SIPt"); }

void TKFScalableImagePart::ReadToken(uint32_t key, TKRiostream& stream)
{
    if (key != KFCode("Imag")) {
        TKFNodePart::ReadToken(key, stream);
        return;
    }
    fImageID = KRReadTokenShort(stream);
    // Made again from the id once the block and the children are read.
    fImage = nullptr;
}

void TKFScalableImagePart::WriteTokens(TKRiostream& stream)
{
    TKFNodePart::WriteTokens(stream);
    KRWriteShortToken(stream, KFCode("Imag"), fImageID);
}
