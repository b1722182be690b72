/*
 * Fills and outlines a node part from a few stored settings. Setters and token reading change the
 * fields; DrawContent reads them afresh at each draw, in the order fill, sides, shadow, so later
 * layers lie over earlier ones. The drawn colour and its scheme role are separate fields: drawing
 * uses the colour, writing uses the role.
 */
#include "controls/KFFramePart.h"

#include "KRGraphicContext.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFSchemeColor.h"

const char TKFFramePart::kClassName[] = "TKFFramePart";

TKFFramePart::TKFFramePart()
    : fFrameColor(g_KFFramePartDefaultColor), fFrameWidth(1), fFrameKind(KFFrameKindAllSides),
      fShadow(0), fFillRole(0), fColorRole(0)
{
    SetErasesBackground(false);
    SetCoverMode(0);
    SetInvalidatesWhole(true);
}

void TKFFramePart::Create(TKRCountedPtr<TKFFramePart>& out)
{
    TKRCountedPtrOut<TKFFramePart>(&out).AdoptNew(new TKFFramePart);
}

// Both bases bring the IKRUnknown methods, so these overrides send calls from either side to the
// node part and its one count.
KRErr TKFFramePart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKFNodePart::QueryInterface(id, slot);
}

uint32_t TKFFramePart::AddRef() { return TKFNodePart::AddRef(); }

uint32_t TKFFramePart::Release() { return TKFNodePart::Release(); }

const char* TKFFramePart::GetClassName() { return kClassName; }

// Leaves fColorRole alone, so WriteTokens goes on writing the role read earlier, whatever colour
// is set here.
void TKFFramePart::SetFrameColor(const TKRColorRGB16& colour)
{
    fFrameColor = colour;
    Invalidate();
}

void TKFFramePart::SetFrameWidth(int16_t width)
{
    fFrameWidth = width;
    Invalidate();
}

void TKFFramePart::SetFrameKind(int16_t kind)
{
    fFrameKind = kind;
    Invalidate();
}

void TKFFramePart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKRSaveColors saved(context);
    if (fFillRole)
        context->FillRectWithColor(update, KFSchemeRoleColor(fFillRole));
    // With no sides the fill still shows, but the shadow below is skipped too.
    if (fFrameKind == 0)
        return;
    context->SetDefaultPen();
    context->SetPen(KRPenModeCopy, KRPenPatternSolid, static_cast<uint32_t>(fFrameWidth),
                    fFrameColor);
    TKRRect r;
    GetLocalBounds(r);
    if (fFrameKind == KFFrameKindAllSides) {
        context->FrameRect(r);
    } else {
        // The lines run along the last pixels inside the bounds. From the top left corner the pen
        // goes down, right, up and back, one bit per side; a missing side moves the pen without
        // drawing, so the next one starts at its own corner. Kind 5 in a 100 by 50 part at 0, 0
        // draws to (0, 49), moves to (99, 49), draws to (99, 0) and moves home.
        const int32_t right = r.right - 1;
        const int32_t bottom = r.bottom - 1;
        const TKRPoint corners[4] = {
            {r.left, bottom}, {right, bottom}, {right, r.top}, {r.left, r.top}};
        context->MoveTo(r.left, r.top);
        for (int side = 0; side < 4; ++side) {
            if (fFrameKind & (1 << side))
                context->LineTo(corners[side].x, corners[side].y);
            else
                context->MoveTo(corners[side].x, corners[side].y);
        }
    }
    if (fShadow) {
        const int32_t end = fFrameKind == KFFrameKindAllSides ? r.right : r.right - 1;
        // Rising transparency makes the three lines fade downwards, each starting one pixel
        // further right.
        const float fades[3] = {0.7f, 0.8f, 0.9f};
        context->SetPenColor(g_KRBlackColor);
        for (int32_t step = 1; step <= 3; ++step) {
            context->SetTransparency(fades[step - 1]);
            context->DrawLine(r.left + step, r.top + step, end, r.top + step);
        }
        context->SetTransparency(0.0f);
    }
    context->SetDefaultPen();
}

void TKFFramePart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("fShd"):
        fShadow = KRReadTokenShort(stream);
        return;
    case KFCode("fWid"):
        fFrameWidth = KRReadTokenShort(stream);
        return;
    case KFCode("fKin"):
        fFrameKind = KRReadTokenShort(stream);
        return;
    case KFCode("fFil"):
        fFillRole = KRColorRoleFromCode(KRReadTokenKey(stream));
        return;
    case KFCode("fCol"):
        fColorRole = KRColorRoleFromCode(KRReadTokenKey(stream));
        // The role's colour now; a later change of the scheme is not followed.
        if (fColorRole)
            SetFrameColor(KFSchemeRoleColor(fColorRole));
        return;
    default:
        TKFNodePart::ReadToken(key, stream);
        return;
    }
}

void TKFFramePart::WriteTokens(TKRiostream& stream)
{
    TKFNodePart::WriteTokens(stream);
    KRWriteShortToken(stream, KFCode("fWid"), fFrameWidth);
    KRWriteShortToken(stream, KFCode("fKin"), fFrameKind);
    KRWriteShortToken(stream, KFCode("fShd"), fShadow);
    // Role 0 is not written; a new part reading the record starts at 0 anyway.
    if (fFillRole)
        KRWriteKeyToken(stream, KFCode("fFil"), KRColorRoleToCode(fFillRole));
    if (fColorRole)
        KRWriteKeyToken(stream, KFCode("fCol"), KRColorRoleToCode(fColorRole));
}
