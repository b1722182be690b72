// The gradient part: a node part that paints a two-colour gradient over its bounds
// under its children. Each colour is a fill record, its own channels or a scheme role
// read at draw time. A vertical part that tiles a 32-bit image over a 32-bit target
// shows only the tiles, copied straight into the target's pixels. It keeps the node
// part's section ('Node') and adds its tokens.
#pragma once

#include <cstdint>

#include "parts/KFFillAttributes.h"
#include "parts/KFNodePart.h"

class TKFGradientPart : public TKFNodePart {
public:
    static const char kClassName[];

    TKFGradientPart();
    ~TKFGradientPart() override;
    static void Create(TKRCountedPtr<TKFGradientPart>& out);

    const char* GetClassName() override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    // The five fields at once; invalidates.
    void SetGradient(const KFFillAttributes& start, const KFFillAttributes& end, float startValue,
                     float endValue, bool vertical);
    const KFFillAttributes& GetStartFill() const { return fStartFill; }
    const KFFillAttributes& GetEndFill() const { return fEndFill; }
    float GetStartValue() const { return fStartValue; }
    float GetEndValue() const { return fEndValue; }
    bool IsVertical() const { return fVertical != 0; }

    // ---- the stream side: 'SrtF' and 'EndF' where they differ from black and white,
    // then 'SrtT', 'EndT' and 'Vert'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

private:
    void Assign(const KFFillAttributes& start, const KFFillAttributes& end, float startValue,
                float endValue, bool vertical);
    // The tiles of the image straight into the target's pixels; false when the part or
    // the context does not allow it.
    bool DrawTiles(IKRGraphicContext* context, const TKRRect& update);

    KFFillAttributes fStartFill;
    KFFillAttributes fEndFill;
    float fStartValue;
    float fEndValue;
    uint8_t fVertical;
};
