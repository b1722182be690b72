/*
 * Fills the update rectangle with one colour and keeps the part's cover mode in step with its
 * transparency. SetTransparency and the 'Trns' token both store the value first and then call
 * FollowTransparency, which reads it and switches the mode only when the fill passes between
 * opaque and translucent. The setters ask for a redraw; reading tokens does not.
 */
#include "controls/KFSolidColorPart.h"

#include "KRGraphicContext.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "parts/KFSchemeColor.h"

namespace {

// Both the fill of a new part and the one WriteTokens leaves out, so a section without 'Fill'
// reads back as white. Changing it would change the colour of parts already written that way.
const KFFillAttributes kWhite(65535, 65535, 65535, 0);

// An opaque part: the window draws nothing of what lies behind it.
constexpr int32_t kOpaque = 2;

} // namespace

const char TKFSolidColorPart::kClassName[] = "TKFSolidColorPart";

TKFSolidColorPart::TKFSolidColorPart() : fFill(kWhite), fTransparency(0.0f)
{
    SetCoverMode(kOpaque);
}

TKFSolidColorPart::~TKFSolidColorPart() = default;

void TKFSolidColorPart::Create(TKRCountedPtr<TKFSolidColorPart>& out)
{
    TKRCountedPtrOut<TKFSolidColorPart>(&out).AdoptNew(new TKFSolidColorPart);
}

KRErr TKFSolidColorPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKFNodePart::QueryInterface(id, slot);
}

// One override answers for both bases, so a reference taken through either side goes into the same
// count.
uint32_t TKFSolidColorPart::AddRef() { return TKFNodePart::AddRef(); }

uint32_t TKFSolidColorPart::Release() { return TKFNodePart::Release(); }

const char* TKFSolidColorPart::GetClassName() { return kClassName; }

void TKFSolidColorPart::SetFillColor(const KFFillAttributes& fill)
{
    fFill = fill;
    Invalidate();
}

void TKFSolidColorPart::SetTransparency(float transparency)
{
    fTransparency = transparency;
    FollowTransparency();
    Invalidate();
}

void TKFSolidColorPart::FollowTransparency()
{
    // A translucent fill is drawn over what lies behind it, which must be drawn first.
    const int32_t mode = fTransparency == 0.0f ? kOpaque : 0;
    // Going from 0.0 to 0.25 changes the mode from 2 to 0 and resets the visible rectangle; going
    // on from 0.25 to 0.5 stops here, and a redraw is enough.
    if (mode == GetCoverMode())
        return;
    SetCoverMode(mode);
    ResetVisibleRect();
}

void TKFSolidColorPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context)
        return;
    context->SetTransparency(fTransparency);
    // A role other than 0 wins over the record's own channels.
    context->FillRectWithColor(update,
                               fFill.role != 0 ? KFSchemeRoleColor(fFill.role) : fFill.GetColor());
    // Back to opaque, so that what is drawn next with this context does not take on the fill's
    // transparency.
    context->SetTransparency(0.0f);
}

// ---- the section: the node part's, then the fill's tokens

void TKFSolidColorPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("Fill"):
        KFReadFillAttributes(stream, fFill);
        return;
    case KFCode("Trns"):
        fTransparency = KRReadTokenFloat(stream);
        // Without this a translucent part read from a stream would keep the opaque mode its
        // constructor set.
        FollowTransparency();
        return;
    default:
        TKFNodePart::ReadToken(key, stream);
        return;
    }
}

void TKFSolidColorPart::WriteTokens(TKRiostream& stream)
{
    TKFNodePart::WriteTokens(stream);
    if (fFill != kWhite)
        KFWriteFillAttributes(stream, KFCode("Fill"), fFill);
    KRWriteFloatToken(stream, KFCode("Trns"), fTransparency);
}
