/*
 * Draws one line through the middle of the bounds, as a groove when the part is embossed and as a
 * plain pen line otherwise. A colour found in the record only travels from ReadToken to
 * WriteTokens.
 */
#include "controls/KFLinePart.h"

#include "KRBevels.h"
#include "KRTokenHandlers.h"
#include "core/KFCode.h"
#include "parts/KFSchemeColor.h"

const char TKFLinePart::kClassName[] = "TKFLinePart";

TKFLinePart::TKFLinePart() : fRecordColor(0, 0, 0), fHasRecordColor(0) {}

void TKFLinePart::Create(TKRCountedPtr<TKFLinePart>& out)
{
    TKRCountedPtrOut<TKFLinePart>(&out).AdoptNew(new TKFLinePart);
}

const char* TKFLinePart::GetClassName() { return kClassName; }

void TKFLinePart::DrawContent(IKRGraphicContext* context, const TKRRect&)
{
    TKRSaveColors saved(context);
    TKRRect r;
    GetLocalBounds(r);
    const int32_t w = r.right - r.left;
    const int32_t h = r.bottom - r.top;
    TKRPoint first, second;
    // Only a part higher than wide gets a vertical line; a square one gets a horizontal line.
    // Bounds of 10 by 100 at the origin give a line from (5, 0) to (5, 100).
    if (w < h) {
        first = TKRPoint(r.left + (w >> 1), r.top);
        second = TKRPoint(r.left + (w >> 1), r.bottom);
    } else {
        first = TKRPoint(r.left, r.top + (h >> 1));
        second = TKRPoint(r.right, r.top + (h >> 1));
    }
    if (GetPartInfo().embossed) {
        KRDrawGroove(context, first, second, KFSchemeColor(KFCode("BkCl")),
                     KFSchemeColor(KFCode("BkVL")));
        return;
    }
    context->SetPenColor(KFSchemeColor(KFCode("BkCl")));
    context->DrawLine(first.x, first.y, second.x, second.y);
}

uint32_t TKFLinePart::GetSectionKey() { return KFCode("Line"); }

void TKFLinePart::ReadToken(uint32_t key, TKRiostream& stream)
{
    if (key != KFCode("Colr")) {
        TKFLeafPart::ReadToken(key, stream);
        return;
    }
    KRReadRGBColorToken(stream, fRecordColor);
    // The flag is needed because the initial colour is black, which a record may also name; the
    // colour alone could not tell whether one was read.
    fHasRecordColor = 1;
}

void TKFLinePart::WriteTokens(TKRiostream& stream)
{
    TKFLeafPart::WriteTokens(stream);
    if (fHasRecordColor)
        KRWriteRGBColorToken(stream, KFCode("Colr"), fRecordColor);
}
