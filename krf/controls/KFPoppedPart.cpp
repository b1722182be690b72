/*
 * Draws another part's content inside its own bounds, limited to the rectangle given with
 * SetSource, and draws nothing until a source is set. Mouse clicks are taken here and not passed
 * to the source.
 */
#include "controls/KFPoppedPart.h"

TKFPoppedPart::TKFPoppedPart() : fSource(nullptr), fSourceRect(0, 0, 0, 0) {}

TKFPoppedPart::~TKFPoppedPart() = default;

void TKFPoppedPart::Create(TKRCountedPtr<TKFPoppedPart>& out)
{
    TKRCountedPtrOut<TKFPoppedPart>(&out).AdoptNew(new TKFPoppedPart);
}

void TKFPoppedPart::SetSource(TKFLeafPart* source, const TKRRect& sourceRect)
{
    fSource = source;
    fSourceRect = sourceRect;
}

void TKFPoppedPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!fSource || !context)
        return;
    TKRSaveOriginAndClip saved(context);
    TKRRect clip = update;
    clip.Intersect(fSourceRect, true);
    TKRRect inRoot = clip;
    // The context is clipped in root coordinates, while the source gets the same area in local
    // ones.
    LocalToRootRect(inRoot);
    context->ClipToRect(inRoot);
    // An empty clip leaves nothing of the source to draw.
    if (clip.IsEmpty())
        return;
    fSource->DrawContent(context, clip);
}

void TKFPoppedPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint&, TKRPlatformEvent*)
{
    result = TKFFlagPair(true, true);
}
