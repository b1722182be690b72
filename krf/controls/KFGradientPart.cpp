/*
 * Paints either image tiles or a gradient. DrawContent first tries DrawTiles; a true answer ends
 * the drawing, a false one leads to the node part's own drawing with the gradient over it. For
 * tiles the context calls TTileCopy back for the pieces of its clip region, with the parameters
 * DrawTiles filled in for the current cell. Fill records stay as given and become colours only
 * when drawn.
 */
#include "controls/KFGradientPart.h"

#include "KRGradientFill.h"
#include "KRGraphicContext.h"
#include "KRPixelFX.h"
#include "KRTokenValues.h"
#include "KRUIImage.h"
#include "core/KFCode.h"
#include "parts/KFSchemeColor.h"

namespace {

// These serve both the constructor and the writer: a fill equal to its default is not written, so
// changing a value here changes how records without the token are read.
const KFFillAttributes kDefaultStart(0, 0, 0, 0);
const KFFillAttributes kDefaultEnd(65535, 65535, 65535, 0);

// A non-zero role wins over the record's own channels, and looking it up here lets each gradient
// draw follow the present scheme.
TKRColorRGB16 Resolved(const KFFillAttributes& fill)
{
    return fill.role != 0 ? KFSchemeRoleColor(fill.role) : fill.GetColor();
}

// The first cell index whose cell reaches past the coordinate (cells of the size from 0).
int32_t CellOf(int32_t coordinate, int32_t size)
{
    // Division truncates towards zero, so a negative coordinate inside a cell needs one less: -5
    // with size 32 gives 0, then -1, while -64 gives exactly -2. The size must not be zero.
    const int32_t q = coordinate / size;
    return coordinate < 0 && q * size != coordinate ? q - 1 : q;
}

// One tile of the image into the target's pixels: the context walks its clip region
// and hands each piece over, and the piece is kept within the part of the update
// rectangle the tile covers.
struct TTileParams : TKRPixelEffectParams {
    const TKRPixelBufferInfo* source = nullptr;
    TKRRect sourceRect = TKRRect(0, 0, 0, 0);
    TKRRect cell = TKRRect(0, 0, 0, 0);  // part coordinates
    TKRRect limit = TKRRect(0, 0, 0, 0); // the cell within the update, part coordinates
    bool alpha = false;
};

class TTileCopy : public TKRPixelFX {
public:
    bool CopyTile(TKRPixelEffectParams* params)
    {
        // Holds because DrawTiles passes a TTileParams along with this routine.
        auto* tile = static_cast<TTileParams*>(params);
        // The destination is the cell in the target's pixels: it tells the offset.
        TKRRect piece = tile->limit;
        // With the cell's left at 64 and its destination at 164 the shift is 100, so a limit
        // starting at 70 lands at 170.
        piece.Offset(params->destination.left - tile->cell.left,
                     params->destination.top - tile->cell.top);
        if (!piece.Intersect(params->clip, true))
            return true;
        // Only the clip shrinks; the transfer still gets the whole cell and the whole source, so a
        // partly covered tile keeps its pixels in place.
        clipRect = piece;
        // The map is the context's own target, which it draws into.
        auto* target = const_cast<TKRPixelBufferInfo*>(params->targetMap);
        return TransferPixels(target, &params->destination, tile->source, &tile->sourceRect, false,
                              tile->alpha);
    }
};

} // namespace

const char TKFGradientPart::kClassName[] = "TKFGradientPart";

TKFGradientPart::TKFGradientPart() { Assign(kDefaultStart, kDefaultEnd, 0.0f, 0.0f, false); }

TKFGradientPart::~TKFGradientPart() = default;

void TKFGradientPart::Create(TKRCountedPtr<TKFGradientPart>& out)
{
    TKRCountedPtrOut<TKFGradientPart>(&out).AdoptNew(new TKFGradientPart);
}

const char* TKFGradientPart::GetClassName() { return kClassName; }

void TKFGradientPart::Assign(const KFFillAttributes& start, const KFFillAttributes& end,
                             float startValue, float endValue, bool vertical)
{
    fStartFill = start;
    fEndFill = end;
    fStartValue = startValue;
    fEndValue = endValue;
    fVertical = vertical;
}

void TKFGradientPart::SetGradient(const KFFillAttributes& start, const KFFillAttributes& end,
                                  float startValue, float endValue, bool vertical)
{
    Assign(start, end, startValue, endValue, vertical);
    Invalidate();
}

// ---- drawing

bool TKFGradientPart::DrawTiles(IKRGraphicContext* context, const TKRRect& update)
{
    const TKRUIImageDisplay& display = GetImageDisplay();
    TKRUIImage* image = display.GetImage();
    if (!fVertical || !IsTiled() || !image)
        return false;
    const TKRPixelBufferInfo* pixels = image->GetPixelMap();
    const TKRPixelBufferInfo* target = nullptr;
    context->GetTargetPixelMap(target);
    if (!pixels || pixels->depth != 32 || !target || target->depth != 32)
        return false;
    const TKRRect source = image->GetBounds();
    const int32_t w = source.right - source.left;
    const int32_t h = source.bottom - source.top;
    // An image without area has no grid to tile: nothing is drawn.
    if (w <= 0 || h <= 0)
        return true;
    TTileCopy engine;
    engine.pixelRoutine = KRGetPixelRoutine(static_cast<int32_t>(display.GetMode()));
    engine.transparency = display.GetTransparency();
    TTileParams params;
    params.source = pixels;
    params.sourceRect = source;
    params.alpha = image->HasAlpha();
    // The cast to the base's routine type holds only while the routine is called on a TTileCopy,
    // as engine is.
    const KRPixelEffectRoutine copy = static_cast<KRPixelEffectRoutine>(&TTileCopy::CopyTile);
    // The grid starts at the part's 0, 0 and not at the update, so partial redraws line up. An
    // update from 70 to 130 with width 32 takes columns 2, 3 and 4, that is 64 to 160, each cut to
    // the update.
    for (int32_t row = CellOf(update.top, h); row * h < update.bottom; ++row) {
        for (int32_t column = CellOf(update.left, w); column * w < update.right; ++column) {
            params.cell = TKRRect(column * w, row * h, (column + 1) * w, (row + 1) * h);
            params.limit = params.cell;
            if (params.limit.Intersect(update, true))
                context->ApplyPixelEffect(&engine, params.limit, params.cell, copy, &params);
        }
    }
    return true;
}

void TKFGradientPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context || DrawTiles(context, update))
        return;
    TKFNodePart::DrawContent(context, update);
    // The bounds go along with the update, so the colours can run over the whole part even when
    // only a strip is redrawn.
    TKRRect bounds;
    GetLocalBounds(bounds);
    KRDrawGradient(context, update, bounds, Resolved(fStartFill), Resolved(fEndFill), fStartValue,
                   fEndValue, fVertical != 0);
}

// ---- the section: the node part's, then the gradient's tokens

void TKFGradientPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    // Values go straight into the fields without Invalidate, unlike SetGradient.
    switch (key) {
    case KFCode("SrtF"):
        KFReadFillAttributes(stream, fStartFill);
        return;
    case KFCode("EndF"):
        KFReadFillAttributes(stream, fEndFill);
        return;
    case KFCode("SrtT"):
        fStartValue = KRReadTokenFloat(stream);
        return;
    case KFCode("EndT"):
        fEndValue = KRReadTokenFloat(stream);
        return;
    case KFCode("Vert"):
        fVertical = KRReadTokenBool(stream);
        return;
    default:
        TKFNodePart::ReadToken(key, stream);
        return;
    }
}

void TKFGradientPart::WriteTokens(TKRiostream& stream)
{
    TKFNodePart::WriteTokens(stream);
    if (fStartFill != kDefaultStart)
        KFWriteFillAttributes(stream, KFCode("SrtF"), fStartFill);
    if (fEndFill != kDefaultEnd)
        KFWriteFillAttributes(stream, KFCode("EndF"), fEndFill);
    // The remaining three are written even at their defaults.
    KRWriteFloatToken(stream, KFCode("SrtT"), fStartValue);
    KRWriteFloatToken(stream, KFCode("EndT"), fEndValue);
    KRWriteBoolToken(stream, KFCode("Vert"), fVertical != 0);
}
