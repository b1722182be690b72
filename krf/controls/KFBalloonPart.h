// The balloon: a node part that frames its children in an etched group frame, with an
// optional title set into a gap of the top edge (28 pixels in when a check box stands in
// front of it, else 10). Registered, and named in its records, as "TKFBallonPart".
// Its section is 'Baln'; children are read after the block only when the record says
// the balloon holds them ('IsNd'), which every balloon writes.
#pragma once

#include <cstdint>

#include "KRDynamicString.h"
#include "parts/KFNodePart.h"

class TKFBalloonPart : public TKFNodePart {
public:
    static const char kClassName[];

    TKFBalloonPart();
    ~TKFBalloonPart() override;
    static void Create(TKRCountedPtr<TKFBalloonPart>& out);

    const char* GetClassName() override;
    // The frame in two passes ('BkVL' a pixel right of and below 'BkCl'), then the
    // title; a disabled balloon fades its title only.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The node part's children after the block, only with 'IsNd'.
    void ReadSubParts(TKRiostream& stream) override;

    // ---- IKFPart
    // A frame that grew or shrank with its top-left kept draws its right and bottom
    // lines again at both places: 2-pixel bands along those edges are invalidated.
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;

    // ---- the stream side: after the node part's tokens 'Chck', 'Titl', 'IsNd'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    const TKRString& GetTitle() const { return fTitle; }
    // Redraws the whole part.
    void SetTitle(const TKRString& title);
    bool HasCheckBoxIndent() const { return fCheckBoxIndent != 0; }
    void SetCheckBoxIndent(bool indent) { fCheckBoxIndent = indent; }
    bool HoldsChildren() const { return fHoldsChildren != 0; }

private:
    TKRDynamicString fTitle;
    uint8_t fCheckBoxIndent;
    uint8_t fHoldsChildren;
};
