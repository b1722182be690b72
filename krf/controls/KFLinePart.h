// The line part: a one-pixel line along the middle of the part's longer side, plain or
// embossed, in the scheme's colours. Its record may carry a colour ('Colr'), which the
// line does not draw with but keeps so that a rewritten record still holds it. Its
// section is 'Line'.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "parts/KFLeafPart.h"

class TKFLinePart : public TKFLeafPart {
public:
    static const char kClassName[];

    TKFLinePart();
    static void Create(TKRCountedPtr<TKFLinePart>& out);

    const char* GetClassName() override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    // ---- the stream side: 'Colr', only when one was read
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    bool HasRecordColor() const { return fHasRecordColor != 0; }
    const TKRColorRGB16& GetRecordColor() const { return fRecordColor; }

private:
    TKRColorRGB16 fRecordColor;
    uint8_t fHasRecordColor;
};
