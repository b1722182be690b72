// A node part that fills its parent and keeps its first child centred in it, at least
// its border away from its edges, growing past the parent when the child with its
// border is larger. The margin around the child is painted in the scheme's background
// colour. Its tokens ('Bord') follow the node part's in the same block.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "parts/KFNodePart.h"

class TKFAutoCenteringPart : public TKFNodePart {
public:
    static const char kClassName[];

    TKFAutoCenteringPart();
    static void Create(TKRCountedPtr<TKFAutoCenteringPart>& out);
    ~TKFAutoCenteringPart() override;

    const char* GetClassName() override;
    // The margin bands that are not empty on their inner side.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Both centre first.
    bool ParentBoundsChanged(const TKRRect& oldParentBounds, const TKRRect& newParentBounds,
                             bool invalidate) override;
    void ResizeChildren(const TKRRect& oldBounds, const TKRRect& newBounds,
                        bool invalidate) override;

    // 'Bord', always.
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

    // The part over its parent's area, the first child in its middle.
    void Recentre();

    uint32_t GetBorder() const { return fBorder; }
    void SetBorder(uint32_t border) { fBorder = border; }
    const TKRColorRGB16& GetMarginColor() const { return fMarginColor; }
    bool InvalidatesMarginsOnly() const { return fInvalidateMarginsOnly != 0; }

private:
    // Top, left, right and bottom, between the part's local bounds and the child's.
    void GetMarginBands(TKRRect bands[4], TKRRect& outer, TKRRect& inner);

    uint8_t fInvalidateMarginsOnly;
    TKRColorRGB16 fMarginColor;
    uint32_t fBorder;
};
